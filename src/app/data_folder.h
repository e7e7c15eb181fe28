// Where a game keeps its own files (sys/ and save/): beside the archives whenever the game folder
// can be written, otherwise in a folder of the player's under $XDG_DATA_HOME/mirasol/<game id>/,
// so that a system-wide install or a read-only medium still keeps saves and settings.
#pragma once
#include <string>

// A name for the game folder that is safe as one path component and differs between folders:
// the folder's name (letters, digits, '.', '_' and '-' kept, anything else '_') and a hash of its
// absolute path.
std::string GameIdForFolder(const std::string& gameFolder);

// The game folder when it and its sys/ and save/ (those that exist) can be written.
bool GameFolderWritable(const std::string& gameFolder);

// The data directory for the game in gameFolder, ending with '/'. The first time the player's
// own folder is used, the files already in the game folder's sys/ and save/ are copied into it,
// so that saves and settings that came with the game are read from there. When neither place
// can be used, the game folder (the game then says that it cannot keep its files).
std::string ChooseDataDirectory(const std::string& gameFolder);
