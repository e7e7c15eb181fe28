#include "resources/library_versions.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>
#include <soxr.h>
#include <vorbis/codec.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

std::string FfmpegVersion(const char* name, unsigned version) {
  return std::string(name) + " " + std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 255) + "." +
         std::to_string(version & 255);
}

std::string FreetypeVersion() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "FreeType (cannot be started)";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace

std::vector<std::string> MediaLibraryVersions() {
  std::vector<std::string> versions;
  versions.push_back("FFmpeg " + std::string(av_version_info()) + " (" +
                     FfmpegVersion("libavformat", avformat_version()) + ", " +
                     FfmpegVersion("libavcodec", avcodec_version()) + ", " +
                     FfmpegVersion("libswscale", swscale_version()) + ", " +
                     FfmpegVersion("libswresample", swresample_version()) + ")");
  versions.push_back(FreetypeVersion());
  versions.push_back(vorbis_version_string());
  versions.push_back(sf_version_string());
  versions.push_back(soxr_version());
  return versions;
}
