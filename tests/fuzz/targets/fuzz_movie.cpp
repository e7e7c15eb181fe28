// Movie files under "Movie/": any file opens or is refused at one of the opening steps, and an
// opened one decodes and converts its pictures (scaled, in every surface layout) and its sound
// until it ends or a bounded number of pictures has been shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resources/ffmpeg/ffmpeg_movie.h"

namespace {
constexpr int kPictures = 24;
constexpr MoviePixels kLayouts[] = {MoviePixels::kBgr24, MoviePixels::kBgrx32, MoviePixels::kRgb565,
                                    MoviePixels::kRgb555};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder() + "/input.mpg";
  if (!fuzz::WriteWholeFile(path, data, size)) return 0;
  CFfmpegMovie movie;
  if (movie.Open(path) != kMovieOpened) return 0;
  if (movie.Width() <= 0 || movie.Height() <= 0) fuzz::Fail("an opened movie without a picture size");
  // Shown unscaled, or scaled to a small window, as the input's last byte chooses.
  const uint8_t choice = data[size - 1];
  const int width = choice & 1 ? 64 : std::min(movie.Width(), 800);
  const int height = choice & 1 ? 48 : std::min(movie.Height(), 600);
  const int bytesPerPixel = 4;
  if (!movie.SetOutput(width, height, kLayouts[(choice >> 1) & 3])) return 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bytesPerPixel);
  std::vector<int16_t> sound(2 * 2048);
  for (int i = 0; i < kPictures; ++i) {
    movie.KeepPicture();
    movie.ConvertPicture(pixels.data(), width * bytesPerPixel);
    movie.ReadSound(sound.data(), sound.size() / 2);
    if (!movie.NextPicture()) break;
  }
  return 0;
}
