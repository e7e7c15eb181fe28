// Messages to the player from the script engine and the files it keeps: a message box
// (when a host is installed) with an OK button, and a line in the diagnostics log.
#pragma once

void ShowScriptMessage(const char* text, const char* caption = "ERROR");
