// The movie module's one exported function: the runtime finds it with dlsym after loading
// libmirasol-movie.so, and makes its decoders through it.
#include <new>
#include <string>
#include <string_view>

#include "resources/ffmpeg/ffmpeg_movie.h"

namespace {

IMovieStream* Create() { return new (std::nothrow) CFfmpegMovie; }

void Destroy(IMovieStream* stream) { delete stream; }

const char* Versions() {
  static const std::string versions = FfmpegVersions();
  return versions.c_str();
}

static_assert(std::string_view(kMovieModuleEntryName) == "mirasol_movie_module_entry");

constexpr MovieModuleEntry kEntry{kMovieModuleAbi, Create, Destroy, Versions};

}  // namespace

extern "C" __attribute__((visibility("default"))) const MovieModuleEntry* mirasol_movie_module_entry() {
  return &kEntry;
}
