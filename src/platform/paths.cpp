/*
 * Thin wrappers over the POSIX file calls that report failure through their result (false, 0, an
 * empty value or a fallback path) and throw nothing of their own. JoinPath() and the stat checks
 * are the base the listing and folder functions build on. WriteFileAtomically() and
 * RemoveStaleTemporaries() belong together through the ".tmp" in the temporary's name: the second
 * finds by it what the first could not finish. No state is kept between calls, apart from the
 * process's current directory, which relative paths depend on.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// An empty dir gives the bare name, so the result stays relative instead of landing in the root;
// "/" and "a" give "/a", not "//a".
std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// An empty dir becomes "/", the root, where JoinPath() would leave the name relative.
std::string WithTrailingSlash(const std::string& dir) {
  if (!dir.empty() && dir.back() == '/') return dir;
  return dir + "/";
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileChangeStamp(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return 0;
  const uint64_t nanoseconds = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  // The size is mixed in from bit 40 up, so that a change of length shows even where the time is
  // the same. The final | 1 keeps a real stamp from ever being 0, the value that means failure.
  return (nanoseconds ^ (static_cast<uint64_t>(st.st_size) << 40)) | 1;
}

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      // The entry's name is relative to dir, not to the current directory, so it must be joined
      // before stat can find it.
      if (FileExists(JoinPath(dir, e->d_name))) names.emplace_back(e->d_name);
    }
    closedir(d);
  }
  // readdir promises no order; sorting by bytes makes the list the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  // EEXIST is also what a plain file of that name gives, hence the second check.
  return errno == EEXIST && DirectoryExists(path);
}

bool DirectoryWritable(const std::string& path) {
  // Creating an entry in a folder takes search permission (X_OK) as well as write permission.
  return DirectoryExists(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string CurrentDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string RuntimeDirectory() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir && DirectoryExists(dir)) return dir;
  // Without a runtime directory: a folder of this user's own under /tmp, never a file in /tmp
  // itself, which another user could create first and so hold or block the lock.
  std::string own = "/tmp/mirasol-" + std::to_string(static_cast<unsigned long>(getuid()));
  // A folder left by an earlier run is fine here; whether it can be used is decided by the checks
  // below.
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st{};
  // lstat does not follow links, so a link under this name is refused, as is a folder that belongs
  // to another user.
  if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return std::string();
  // An older folder open to others is narrowed: 0755 & 077 is 055, so it is set to 0700, or given
  // up when that fails.
  if ((st.st_mode & 077) != 0 && chmod(own.c_str(), 0700) != 0) return std::string();
  return own;
}

std::string ConfigDirectory() {
  const char* dir = std::getenv("XDG_CONFIG_HOME");
  if (dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return JoinPath(home && *home ? home : "/tmp", ".config");
}

std::string DataHomeDirectory() {
  const char* dir = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored: they would depend on where the game was started.
  if (dir && *dir == '/') return dir;
  const char* home = std::getenv("HOME");
  return JoinPath(JoinPath(home && *home ? home : "/tmp", ".local"), "share");
}

bool MakeDirectories(const std::string& path) {
  // Starting at 1 skips the leading '/', and running up to size() includes the last part: "/a/b"
  // makes "/a" at i = 2 and "/a/b" at i = 4. An empty path makes nothing and returns false.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      const std::string partial = path.substr(0, i);
      if (!DirectoryExists(partial) && !MakeDirectory(partial)) return false;
    }
  return DirectoryExists(path);
}

std::string CanonicalPath(const std::string& path) {
  // With a null buffer realpath allocates the result itself, so it has to be freed here.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string out = resolved;
  std::free(resolved);
  return out;
}

std::string ExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating zero, so the length has to come from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

std::vector<std::string> OpticalMediaRoots() {
  std::vector<std::string> roots;
  FILE* mounts = std::fopen("/proc/mounts", "r");
  if (!mounts) return roots;
  char line[4096];
  while (std::fgets(line, sizeof line, mounts)) {
    char device[1024], mountPoint[2048], type[64];
    if (std::sscanf(line, "%1023s %2047s %63s", device, mountPoint, type) != 3) continue;
    if (std::strcmp(type, "iso9660") == 0 || std::strcmp(type, "udf") == 0) roots.emplace_back(mountPoint);
  }
  std::fclose(mounts);
  return roots;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  // Room for the whole of a regular file at once, so that the text is not moved as it grows; a
  // file that grows while it is read is still read to its end.
  struct stat info;
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    out.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  // fread returns 0 at the end and on an error alike; only ferror tells them apart. After an error
  // out holds what was read so far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  // The temporary lies beside the target because rename cannot cross file systems.
  std::string temp = path + ".tmpXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  size_t written = 0;
  // write may take fewer bytes than asked for, so the rest is offered again; a signal before any
  // byte was taken (EINTR) is no failure.
  while (written < size) {
    ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The data must be on the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool ok = written == size && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  // mkstemp creates the file as 0600; this lets other users read it.
  if (ok) fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk only with the folder's entry.
  size_t slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

int RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name.find(".tmp") == std::string::npos) continue;
    const std::string path = JoinPath(dir, name);
    struct stat st{};
    // Folders and links with ".tmp" in their names are left alone, and only files really removed
    // are counted.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}
