/*
 * Logs the text before asking for a host, so it is recorded even when no box can appear.
 */
#include "base/script_messages.h"

#include "base/log.h"
#include "platform/host.h"

void ShowScriptMessage(const char* text, const char* caption) {
  g_log.Write(text);
  if (IHost* host = GetHost()) host->MessageBox(text, caption, MB_OK);
}
