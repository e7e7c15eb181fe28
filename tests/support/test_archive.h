// An archive of files made by a test: written to a temporary file of its own (removed when the
// object goes) and opened with the empty key.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/archive.h"
#include "resources/archive_writer.h"

namespace fixture {

class TestArchive {
 public:
  TestArchive() = default;
  TestArchive(const TestArchive&) = delete;
  TestArchive& operator=(const TestArchive&) = delete;
  ~TestArchive() { Remove(); }

  // Writes the files under their names as STEM_<pid>_<n>.arc in the test's temporary folder and
  // opens it in archive. A failure is reported to the running test; false then.
  bool Write(const std::string& stem, const std::vector<std::string>& names,
             const std::vector<std::vector<uint8_t>>& files, CArchive& archive) {
    Remove();
    static int serial = 0;
    const std::string folder = ::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir();
    path_ = folder + stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".arc";
    std::string error;
    const bool written = WriteArchiveFile(
        path_, names,
        [&](size_t i, std::vector<uint8_t>& data, std::string&) {
          data = files[i];
          return true;
        },
        ArchiveWriteOptions{}, error);
    EXPECT_TRUE(written) << path_ << ": " << error;
    if (!written) return false;
    archive.SetKey("");
    const bool opened = archive.Open(path_.c_str());
    EXPECT_TRUE(opened) << path_;
    return opened;
  }

  void Remove() {
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::string path_;
};

}  // namespace fixture
