#include <cstdio>
#include <string>

#include "resources/ffmpeg/ffmpeg_movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// With snprintf rather than std::to_string, whose digit table would be a unique symbol that keeps
// the module from ever being unloaded.
std::string LibraryVersion(const char* name, unsigned version) {
  char text[64];
  std::snprintf(text, sizeof text, " %u.%u.%u", version >> 16, (version >> 8) & 255, version & 255);
  return name + std::string(text);
}

}  // namespace

std::string FfmpegVersions() {
  return "FFmpeg " + std::string(av_version_info()) + " (" + LibraryVersion("libavformat", avformat_version()) + ", " +
         LibraryVersion("libavcodec", avcodec_version()) + ", " + LibraryVersion("libswscale", swscale_version()) +
         ", " + LibraryVersion("libswresample", swresample_version()) + ")";
}
