/*
 * Collects the version texts of the media libraries in a fixed order. The movie module is asked
 * through ProgramMovieModule, and a FreeType that cannot be started still yields an entry.
 */
#include "resources/library_versions.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <mpg123.h>
#include <sndfile.h>
#include <soxr.h>
#include <vorbis/codec.h>

#include "resources/movie_module.h"

extern "C" {
#include <mpeg2.h>
}

namespace {

std::string FreetypeVersion() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "FreeType (cannot be started)";
  FT_Int major = 0, minor = 0, patch = 0;
  // FreeType reports its version through a library object, so one is made just for this question
  // and released afterwards.
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The built-in movie decoder's libraries (the versions they were built against).
std::string MpegVersions() {
  // Each part is one byte of MPEG2_RELEASE: a value of 0x000501 would read 0.5.1.
  const auto part = [](int shift) { return std::to_string((MPEG2_RELEASE >> shift) & 0xFF); };
  return "libmpeg2 " + part(16) + "." + part(8) + "." + part(0) + ", libmpg123 (API " +
         std::to_string(MPG123_API_VERSION) + ")";
}

}  // namespace

std::vector<std::string> MediaLibraryVersions() {
  std::vector<std::string> versions;
  versions.push_back(MpegVersions());
  versions.push_back(ProgramMovieModule().Versions());
  versions.push_back(FreetypeVersion());
  versions.push_back(vorbis_version_string());
  versions.push_back(sf_version_string());
  versions.push_back(soxr_version());
  return versions;
}
