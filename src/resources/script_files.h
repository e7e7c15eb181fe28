// Where scripts and tables come from: the script archive, or a folder of loose files while a
// game is being written. Files are read whole.
#pragma once
#include <map>
#include <string>
#include <vector>

class CArchive;

class IScriptFiles {
 public:
  enum Result { kRead = 0, kNotFound = 1, kNoMemory = 2, kReadFailed = 3 };
  virtual ~IScriptFiles() = default;
  virtual int ReadFile(const char* name, std::string& out) = 0;
  // The entries in archive order (a folder has none: read flags are not kept for it).
  virtual int EntryCount() const = 0;
  virtual std::string EntryName(int index) const = 0;
  // True for loose files (no read flags, stop number 0).
  virtual bool IsLooseFiles() const { return false; }
};

class CArchiveScriptFiles : public IScriptFiles {
 public:
  explicit CArchiveScriptFiles(CArchive& archive) : archive_(archive) {}
  int ReadFile(const char* name, std::string& out) override;
  int EntryCount() const override;
  std::string EntryName(int index) const override;

 private:
  CArchive& archive_;
};

// Loose files in one folder. Names holding a path separator or ".." are refused, so that a
// script cannot reach outside the folder.
class CFolderScriptFiles : public IScriptFiles {
 public:
  explicit CFolderScriptFiles(std::string folder) : folder_(std::move(folder)) {}
  int ReadFile(const char* name, std::string& out) override;
  int EntryCount() const override { return 0; }
  std::string EntryName(int) const override { return {}; }
  bool IsLooseFiles() const override { return true; }

 private:
  std::string folder_;
};

// Files held in memory in a fixed order, like an archive (tools and tests build them).
class CMemoryScriptFiles : public IScriptFiles {
 public:
  void Add(const std::string& name, std::string content);
  int ReadFile(const char* name, std::string& out) override;
  int EntryCount() const override { return static_cast<int>(order_.size()); }
  std::string EntryName(int index) const override;

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::string> files_;  // lowered name -> content
};
