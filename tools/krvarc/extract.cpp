/*
 * Unpacks chosen entries of an archive into a folder. ExtractCommand first settles the list of
 * entry indices, from the whole index or from the names given, then checks every chosen name, and
 * only then creates the folder and writes. A bad name therefore stops the command before anything
 * reaches the disk, but a read or write failure later leaves the files already extracted.
 */
#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "krvarc.h"
#include "platform/paths.h"
#include "resources/archive.h"

namespace {

// A name from an archive becomes a file name inside the output folder only: nothing that could
// climb out of it or into a subfolder.
bool SafeFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name != ".";
}

// Creates missing parents first by recursion: for "a/b/c" it makes "a", then "a/b", then "a/b/c".
// The slash > 0 test ends the recursion at the root.
bool MakeFolders(const std::string& path) {
  if (path.empty() || DirectoryExists(path)) return true;
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return MakeDirectory(path);
}

}  // namespace

int ExtractCommand(const ToolArgs& args) {
  CArchive archive;
  std::string error;
  if (!OpenForTool(archive, args.positional[0], args.key, error)) return Fail(error);
  const std::string dir = args.outDir.empty() ? "." : args.outDir;

  std::vector<size_t> chosen;
  const std::vector<ArchiveEntry>& entries = archive.Entries();
  if (args.positional.size() == 1) {
    for (size_t i = 0; i < entries.size(); ++i) {
      // Find gives one entry per name, so comparing addresses drops duplicates that lookup does
      // not reach. Entries with no stored data are taken regardless of it.
      if (archive.Find(entries[i].name) == &entries[i] || entries[i].storedSize == 0) chosen.push_back(i);
    }
  } else {
    for (size_t k = 1; k < args.positional.size(); ++k) {
      std::string name;
      if (!ToCp932(args.positional[k], name)) return Fail(args.positional[k] + ": not in the archive");
      const ArchiveEntry* e = archive.Find(name.c_str());
      if (!e) return Fail(args.positional[k] + ": not in the archive");
      chosen.push_back(e->index);
    }
  }
  for (size_t i : chosen) {
    if (!SafeFileName(ToUtf8(entries[i].name))) {
      return Fail("refusing the name \"" + ToUtf8(entries[i].name) + "\": it is not a plain file name");
    }
  }
  if (!MakeFolders(dir)) return Fail("cannot create the folder " + dir);

  std::vector<uint8_t> buffer;
  for (size_t i : chosen) {
    const ArchiveEntry& e = entries[i];
    const std::string name = ToUtf8(e.name);
    buffer.clear();
    if (e.storedSize != 0) {
      try {
        // The size comes from the archive's index and may exceed what memory can hold.
        buffer.resize(e.unpackedSize);
      } catch (const std::bad_alloc&) {
        return Fail(name + ": too large to extract");
      }
      if (!archive.ReadAt(i, buffer.data(), buffer.size())) return Fail(name + ": damaged, cannot be read");
    }
    const std::string path = JoinPath(dir, name);
    if (!WriteFileAtomically(path, buffer.data(), buffer.size())) return Fail("cannot write " + path);
  }
  std::printf("%zu files extracted to %s\n", chosen.size(), dir.c_str());
  return 0;
}
