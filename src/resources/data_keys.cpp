/*
 * Holds the process-wide keys in one function-local static, so that a replaced key is what the
 * accessors return from then on.
 */
#include "resources/data_keys.h"

DataKeys& GetDataKeys() {
  static DataKeys keys;
  return keys;
}

const std::string& ArchiveIndexKey() { return GetDataKeys().archiveIndex; }
const std::string& SaveFileKey() { return GetDataKeys().saveFile; }
const std::string& ReadFlagNameKey() { return GetDataKeys().readFlagName; }

bool IsValidDataKey(std::string_view key) {
  if (key.size() > 259) return false;
  for (char c : key) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}
