/*
 * Picks the first folder that really holds Script.arc, or an empty string.
 */
#include "app/installed_game.h"

#include "platform/paths.h"

std::string InstalledGameFolder() {
  std::string candidates[2];
  const std::string program = ExecutablePath();
  const size_t slash = program.rfind('/');
  // A program path without a slash leaves this candidate empty, and the loop skips it.
  if (slash != std::string::npos) candidates[0] = JoinPath(program.substr(0, slash), KRV_GAME_FROM_BIN);
  candidates[1] = KRV_GAME_INSTALLED;
  for (const std::string& folder : candidates)
    if (!folder.empty() && FileExists(JoinPath(folder, "Script.arc"))) return CanonicalPath(folder);
  return std::string();
}
