/*
 * Builds an archive from files and folders. PackCommand has a Collector walk the paths into a flat
 * list of inputs, checks the resulting names as a set, and then lets WriteArchiveFile fetch the
 * contents through a callback. The names vector and the collector's inputs run in parallel, so the
 * index given to the callback must mean the same file in both. Names are settled before any
 * contents are loaded, so a name that cannot be stored fails early.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "krvarc.h"
#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"

namespace {

struct Input {
  std::string path;  // on disk
  std::string name;  // in the index, cp932
  bool convert = false;
};

// Trailing slashes are removed first, so "a/b/" gives "b"; a name without a slash is returned
// whole.
std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Only ASCII letters are folded, by hand and free of the locale: "README.TXT" matches ".txt". The
// extensions passed in must be lower case.
bool IsTextName(const std::string& name) {
  auto endsWith = [&](const char* ext) {
    const std::string e = ext;
    if (name.size() < e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i) {
      char c = name[name.size() - e.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != e[i]) return false;
    }
    return true;
  };
  return endsWith(".txt") || endsWith(".csv");
}

// Add and AddFolder call each other to walk a tree, and append to inputs in the order met. output_
// is borrowed and must outlive the collector; null means there is no earlier output to skip.
class Collector {
 public:
  Collector(bool toCp932, const struct stat* output) : toCp932_(toCp932), output_(output) {}

  bool Add(const std::string& path, bool fromFolder, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      error = "cannot find " + path;
      return false;
    }
    // Device and inode identify the file whatever path leads to it. Without this, packing the
    // folder that holds OUT.arc would put the previous archive into the new one.
    if (output_ && st.st_dev == output_->st_dev && st.st_ino == output_->st_ino) return true;  // the old output
    if (S_ISDIR(st.st_mode)) {
      // stat follows symbolic links, so a link back to a parent folder would otherwise recurse
      // without end.
      if (!visited_.insert({st.st_dev, st.st_ino}).second) return true;  // a folder reached twice
      return AddFolder(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
      // A socket or device met inside a folder is passed over, but one named by the user is an
      // error.
      if (fromFolder) return true;
      error = path + " is not a file or folder";
      return false;
    }
    Input input;
    input.path = path;
    const std::string base = BaseName(path);
    if (!ToCp932(base, input.name)) {
      error = "file name has characters that cp932 cannot hold: " + path;
      return false;
    }
    // The limit counts cp932 bytes, not characters: a kana such as U+3042 takes two.
    if (input.name.size() > kArchiveNameField - 1) {
      error = "file name longer than " + std::to_string(kArchiveNameField - 1) + " bytes in cp932: " + path;
      return false;
    }
    input.convert = toCp932_ && IsTextName(base);
    inputs.push_back(std::move(input));
    return true;
  }

  std::vector<Input> inputs;

 private:
  bool AddFolder(const std::string& folder, std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      error = "cannot read the folder " + folder;
      return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
      // This also drops "." and "..", which would lead the walk back to the same folder or up to
      // its parent.
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting gives the same folder the same entry order on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      if (!Add(JoinPath(folder, n), true, error)) return false;
    }
    return true;
  }

  bool toCp932_;
  const struct stat* output_;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

bool LoadInput(const Input& input, std::vector<uint8_t>& data, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(input.path, bytes)) {
    error = "cannot read " + input.path;
    return false;
  }
  if (input.convert) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // a UTF-8 signature is not text
    std::string converted;
    if (!ToCp932(bytes, converted)) {
      error = input.path + " is not UTF-8 text that cp932 can hold";
      return false;
    }
    bytes.swap(converted);
  }
  data.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int PackCommand(const ToolArgs& args) {
  if (args.positional.size() < 2) return Fail("pack: nothing to pack (krvarc pack OUT.arc PATH...)");
  const std::string& out = args.positional[0];
  struct stat outStat;
  // When stat fails outStat is not filled in, so the collector gets a null pointer instead.
  const bool outExists = stat(out.c_str(), &outStat) == 0;
  Collector collector(args.toCp932, outExists ? &outStat : nullptr);
  std::string error;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    if (!collector.Add(args.positional[i], false, error)) return Fail(error);
  }
  std::vector<std::string> names;
  for (const Input& input : collector.inputs) names.push_back(input.name);
  // The error goes through ToUtf8 because the names it may quote are cp932.
  if (!CheckArchiveNames(names, error)) return Fail(ToUtf8(error));

  ArchiveWriteOptions options;
  options.compress = args.compress;
  options.key = args.key;
  size_t empty = 0;
  auto load = [&](size_t i, std::vector<uint8_t>& data, std::string& why) {
    if (!LoadInput(collector.inputs[i], data, why)) return false;
    if (data.empty()) {
      std::fprintf(stderr, "krvarc: warning: %s is empty; the engine treats empty entries as missing\n",
                   collector.inputs[i].path.c_str());
      ++empty;
    }
    return true;
  };
  if (!WriteArchiveFile(out, names, load, options, error)) return Fail(error);
  std::printf("%s: %zu files%s\n", out.c_str(), names.size(), args.compress ? ", compressed" : "");
  return 0;
}
