// A private fontconfig configuration for tests that draw with real faces: it knows exactly the
// font files it is given, so that a test never depends on which fonts the machine has. While
// it lives, FONTCONFIG_FILE names it and fontconfig's current configuration is made from it.
#pragma once
#include <fontconfig/fontconfig.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

// The font files of the Debian packages the tests use (scripts/packages.txt installs them).
inline const char kIpaGothicFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline const char kVlGothicFile[] = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
inline const char kDejaVuSansFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class PrivateFontConfig {
 public:
  explicit PrivateFontConfig(const std::vector<std::string>& fontFiles) {
    if (const char* old = getenv("FONTCONFIG_FILE")) previous_ = std::string(old);
    char pattern[] = "/tmp/krv_fonts_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return;
    dir_ = made;
    const std::string fonts = dir_ + "/fonts";
    if (mkdir(fonts.c_str(), 0755) != 0) return;
    for (const std::string& file : fontFiles) {
      const std::string link = fonts + "/" + file.substr(file.rfind('/') + 1);
      if (!FileExists(file) || symlink(file.c_str(), link.c_str()) != 0) return;
    }
    const std::string conf = dir_ + "/fonts.conf";
    std::FILE* f = std::fopen(conf.c_str(), "w");
    if (!f) return;
    std::fprintf(f,
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                 "  <dir>%s</dir>\n  <cachedir>%s/cache</cachedir>\n</fontconfig>\n",
                 fonts.c_str(), dir_.c_str());
    if (std::fclose(f) != 0) return;
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    ready_ = FcInitReinitialize() == FcTrue;
  }

  ~PrivateFontConfig() {
    if (previous_) {
      setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
    FcInitReinitialize();
    if (!dir_.empty())
      nftw(dir_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }

  PrivateFontConfig(const PrivateFontConfig&) = delete;
  PrivateFontConfig& operator=(const PrivateFontConfig&) = delete;

  // False when a font file is missing or fontconfig refused the configuration.
  bool Ready() const { return ready_; }

 private:
  std::string dir_;
  std::optional<std::string> previous_;
  bool ready_ = false;
};

}  // namespace fixture
