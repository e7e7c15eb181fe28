/*
 * Opens archives for the inspecting commands and implements two of them. ListCommand prints what
 * the index says and reads no entry data, so it also shows entries that do not fit. VerifyCommand
 * goes further and reads each entry that is neither shadowed, empty nor marked unreadable,
 * carrying on after a problem so that one run reports them all. Both start with OpenForTool, which
 * gives a missing file and an unusable archive different reasons.
 */
#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <map>
#include <string>
#include <vector>

#include "krvarc.h"
#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/archive_name.h"

bool OpenForTool(CArchive& archive, const std::string& path, const std::string& key, std::string& error) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file passes, while a folder or device is
  // refused here.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot find the archive " + path;
    return false;
  }
  // The key has to be in place before Open, which works on the index.
  archive.SetKey(key.c_str());
  if (!archive.Open(path.c_str())) {
    error = path + " is not an archive (its header or index does not fit the file)";
    return false;
  }
  return true;
}

int ListCommand(const ToolArgs& args) {
  if (args.positional.size() != 1) return Fail("list takes one archive");
  CArchive archive;
  std::string error;
  if (!OpenForTool(archive, args.positional[0], args.key, error)) return Fail(error);
  std::printf("%-32s %10s %10s %10s\n", "name", "size", "stored", "offset");
  for (const ArchiveEntry& e : archive.Entries()) {
    // Emptiness is tested before readable, so an entry with no stored data is labelled empty even
    // when readable is false.
    std::printf("%-32s %10u %10u %10u%s\n", ToUtf8(e.name).c_str(), e.unpackedSize, e.storedSize, e.offset,
                e.storedSize == 0 ? "  (empty)" : (e.readable ? "" : "  (does not fit the archive)"));
  }
  std::printf("%u entries, %s\n", archive.EntryCount(), archive.IsCompressed() ? "compressed" : "stored");
  return 0;
}

int VerifyCommand(const ToolArgs& args) {
  if (args.positional.size() != 1) return Fail("verify takes one archive");
  CArchive archive;
  std::string error;
  const std::string& path = args.positional[0];
  if (!OpenForTool(archive, path, args.key, error)) return Fail(error);
  size_t bad = 0;
  std::vector<uint8_t> buffer;
  const std::vector<ArchiveEntry>& entries = archive.Entries();
  // Of entries that share a name the last one wins the lookup; the earlier ones are shadowed.
  std::map<std::string, size_t> winner;
  // Later indices overwrite earlier ones. With entries "a", "b", "a" the winner of "a" is index 2,
  // so the first is reported as entry 1 shadowed by entry 3.
  for (size_t i = 0; i < entries.size(); ++i) winner[LowerArchiveName(entries[i].name)] = i;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& e = entries[i];
    const std::string name = ToUtf8(e.name);
    std::string problem;
    const size_t shadowedBy = winner[LowerArchiveName(e.name)];
    if (shadowedBy != i) {
      problem = "entry " + std::to_string(i + 1) + " of " + std::to_string(entries.size()) + ": entry " +
                std::to_string(shadowedBy + 1) + " has the same name; this one can never be read";
    } else if (e.storedSize == 0) {
      // Only a note: an empty entry leaves problem blank and does not make the command fail,
      // unless it is shadowed, which is tested first.
      std::printf("%s: empty entry (the engine treats it as missing)\n", name.c_str());
    } else if (!e.readable) {
      problem = "sizes or offset do not fit the archive";
    } else {
      try {
        buffer.resize(e.unpackedSize);
      } catch (const std::bad_alloc&) {
        problem = "too large to read";
      }
      // After a failed resize the buffer does not have the entry's size, so the read is skipped.
      if (problem.empty() && !archive.ReadAt(i, buffer.data(), buffer.size())) {
        problem = archive.IsCompressed() ? "compressed data is damaged or cut short" : "cannot be read";
      }
    }
    if (!problem.empty()) {
      std::printf("%s: %s\n", name.c_str(), problem.c_str());
      ++bad;
    }
  }
  if (bad) {
    // The key hint appears only when every entry has a problem: 3 of 3 brings it, 2 of 3 does not.
    const bool all = bad == entries.size();
    return Fail(path + ": " + std::to_string(bad) + " of " + std::to_string(entries.size()) + " entries damaged" +
                (all ? " (is the key right?)" : ""));
  }
  std::printf("%s: %zu entries, all readable\n", path.c_str(), entries.size());
  return 0;
}
