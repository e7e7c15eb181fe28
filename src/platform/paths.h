// File-system helpers: '/' joins, existence checks, directory creation, the folders the system
// keeps its locks and configuration in, and safe whole-file writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string JoinPath(const std::string& dir, const std::string& name);
// The directory with exactly one trailing '/'.
std::string WithTrailingSlash(const std::string& dir);
bool FileExists(const std::string& path);
// The file's modification time in nanoseconds and its size folded into one stamp that changes
// whenever the file is rewritten; 0 when the file cannot be had.
uint64_t FileChangeStamp(const std::string& path);
bool DirectoryExists(const std::string& path);
// The names of the regular files in a folder (not its sub-folders, not names starting with "."),
// sorted; empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& dir);
// Creates the directory (one level); true when it exists afterwards.
bool MakeDirectory(const std::string& path);
// True when the directory exists and this process may create files in it.
bool DirectoryWritable(const std::string& path);
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);

// $XDG_RUNTIME_DIR, or /tmp/mirasol-<uid> (made 0700, owned by this user) when it is not set;
// empty when neither can be used.
std::string RuntimeDirectory();
// $XDG_CONFIG_HOME, or ~/.config.
std::string ConfigDirectory();
// $XDG_DATA_HOME, or ~/.local/share.
std::string DataHomeDirectory();
// Creates the directory and every missing parent (0755); true when it exists afterwards.
bool MakeDirectories(const std::string& path);
// The absolute form of an existing path with links resolved; the path itself when it cannot be
// resolved.
std::string CanonicalPath(const std::string& path);
// The path of the running executable; empty when it cannot be found.
std::string ExecutablePath();
// The mount points of the optical media that are mounted now (iso9660 and udf file systems).
std::vector<std::string> OpticalMediaRoots();

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes a temporary file in the same folder and renames it over path, so that a crash never
// leaves a half-written file. False (and the old file untouched) on any failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
// Removes the temporaries ("*.tmp*") that a write cut short left in dir; the number removed.
int RemoveStaleTemporaries(const std::string& dir);
