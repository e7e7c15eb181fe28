/*
 * Holds the one host pointer, which it does not own, and the answers of a dialogless host.
 */
#include "platform/host.h"

namespace {
IHost* g_host = nullptr;
}

IHost* GetHost() { return g_host; }
void SetHost(IHost* host) { g_host = host; }

int IHost::RunModalDialog(const DialogTemplate&, IDialogLogic&) { return IDCANCEL; }

std::unique_ptr<IModelessDialog> IHost::OpenModelessDialog(const DialogTemplate&, IDialogLogic&) { return nullptr; }
