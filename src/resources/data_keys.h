// The keys that scramble the engine's data files. Each is a setting: it starts at the fixed
// default below and can be replaced for the whole process (for instance the archive key from
// the command line, so that games packed with another key open). The engine and krvarc read the
// same settings, so the defaults exist only here.
#pragma once
#include <string>
#include <string_view>

// Index key of the five archives (added byte-wise over the index when opening).
inline constexpr char kDefaultArchiveIndexKey[] = "Ms7";
// Key of the state block of save files (8 characters).
inline constexpr char kDefaultSaveFileKey[] = "mIr4S0lk";
// Key of the name table in the read-flag file (4 characters).
inline constexpr char kDefaultReadFlagNameKey[] = "kDk9";

struct DataKeys {
  std::string archiveIndex = kDefaultArchiveIndexKey;
  std::string saveFile = kDefaultSaveFileKey;
  std::string readFlagName = kDefaultReadFlagNameKey;
};

// The process-wide settings.
DataKeys& GetDataKeys();
const std::string& ArchiveIndexKey();
const std::string& SaveFileKey();
const std::string& ReadFlagNameKey();

// A usable key: printable ASCII (space to '~'), at most 259 characters. The empty key is
// allowed for the archive index and means "not scrambled"; the save-file and read-flag keys must
// not be empty, since their routines cycle through the key by its length.
bool IsValidDataKey(std::string_view key);
