/*
 * Settles which directory a game's own files are read from and written to. ChooseDataDirectory
 * tests the game folder with GameFolderWritable and returns it when that succeeds. Otherwise it
 * builds a path of the player's from GameIdForFolder, makes it, and on its first use fills it
 * through CopyFolderFiles. The choice is not stored here, so every call tests the disk again.
 */
#include "app/data_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "base/log.h"
#include "platform/paths.h"

namespace {

constexpr const char* kOwnFolders[] = {"sys", "save"};

// A lone "/" is kept, since removing it would leave an empty path.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// 64-bit FNV-1a. The result is part of a folder name on disk, so changing it would leave existing
// saves under a name that is no longer looked up. The bytes are taken as unsigned because a
// negative char would set the upper bits in the XOR.
uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Copies the regular files of from/ (not the temporaries of a cut-short write) into to/.
bool CopyFolderFiles(const std::string& from, const std::string& to) {
  DIR* d = opendir(from.c_str());
  // A missing source folder counts as success, and the target folder is then not made.
  if (!d) return true;
  bool ok = MakeDirectory(to);
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name.find(".tmp") != std::string::npos) continue;
    const std::string source = JoinPath(from, name);
    struct stat st{};
    // lstat does not follow links, so a symbolic link is skipped like a folder, as are "." and
    // "..".
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string bytes;
    if (!ReadWholeFile(source, bytes) || !WriteFileAtomically(JoinPath(to, name), bytes.data(), bytes.size())) {
      g_log.Printf("%s cannot be copied to %s", source.c_str(), to.c_str());
      ok = false;
    }
  }
  closedir(d);
  return ok;
}

}  // namespace

std::string GameIdForFolder(const std::string& gameFolder) {
  const std::string absolute = WithoutTrailingSlashes(CanonicalPath(WithoutTrailingSlashes(gameFolder)));
  const size_t slash = absolute.rfind('/');
  std::string name = slash == std::string::npos ? absolute : absolute.substr(slash + 1);
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    if (!plain) c = '_';
  }
  // At most 40 + 1 + 16 = 57 characters come out, well within the usual limit for one path
  // component.
  if (name.size() > 40) name.resize(40);
  // "." and ".." must never name a folder of their own.
  if (name.find_first_not_of('.') == std::string::npos) name = "game";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(absolute)));
  return name + "-" + hash;
}

bool GameFolderWritable(const std::string& gameFolder) {
  if (!DirectoryWritable(gameFolder)) return false;
  for (const char* folder : kOwnFolders) {
    const std::string path = JoinPath(gameFolder, folder);
    // A folder that exists must be writable. One that does not exist is fine unless a plain file
    // already has its name.
    if (DirectoryExists(path) ? !DirectoryWritable(path) : FileExists(path)) return false;
  }
  return true;
}

std::string ChooseDataDirectory(const std::string& gameFolder) {
  const std::string game = WithTrailingSlash(gameFolder);
  if (GameFolderWritable(game)) return game;
  const std::string own = JoinPath(JoinPath(DataHomeDirectory(), "mirasol"), GameIdForFolder(game));
  // Asked before MakeDirectories, which would make the answer false every time and so prevent the
  // first copy.
  const bool firstTime = !DirectoryExists(own);
  if (!MakeDirectories(own) || !DirectoryWritable(own)) {
    g_log.Printf("neither %s nor %s can be written", game.c_str(), own.c_str());
    return game;
  }
  if (firstTime)
    for (const char* folder : kOwnFolders) CopyFolderFiles(JoinPath(game, folder), JoinPath(own, folder));
  g_log.Printf("the game folder cannot be written: its files are kept in %s", own.c_str());
  return WithTrailingSlash(own);
}
