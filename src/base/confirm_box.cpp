/*
 * Asks an OK/Cancel question through the host and keeps the answer until it is cleared or
 * replaced.
 */
#include "base/confirm_box.h"

#include "platform/host.h"
#include "platform/messages.h"
#include "res/resources.h"

int CConfirmBox::Ask(const char* text) {
  IHost* host = GetHost();
  // Without a host the question counts as cancelled.
  int result = host ? host->MessageBox(text, LoadResourceString(kStringWindowTitle),
                                       MB_OKCANCEL | MB_ICONINFORMATION)
                    : IDCANCEL;
  answer_ = result == IDOK ? kOk : kCancel;
  return 1;
}
