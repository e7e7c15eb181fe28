// Program streams under "Movie/" through the runtime's own decoder (our demuxer, libmpeg2,
// libmpg123): any file opens or is refused at one of the opening steps, and an opened one decodes
// and converts its pictures (unscaled, reduced or enlarged, in every surface layout) and its
// sound until it ends or a bounded number of pictures has been shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resources/mpeg/mpeg_movie.h"

namespace {
constexpr int kPictures = 24;
constexpr MoviePixels kLayouts[] = {MoviePixels::kBgr24, MoviePixels::kBgrx32, MoviePixels::kRgb565,
                                    MoviePixels::kRgb555};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchFolder() + "/input.mpg";
  if (!fuzz::WriteWholeFile(path, data, size)) return 0;
  CMpegMovie movie;
  if (movie.Open(path) != kMovieOpened) return 0;
  if (movie.Width() <= 0 || movie.Height() <= 0) fuzz::Fail("an opened movie without a picture size");
  if (movie.FrameMs() < 1 || movie.FrameMs() > 1000) fuzz::Fail("a picture length out of range");
  // Shown as it is, reduced or enlarged, as the input's last byte chooses.
  const uint8_t choice = data[size - 1];
  const int sizes[][2] = {{std::min(movie.Width(), 800), std::min(movie.Height(), 600)}, {64, 48}, {97, 131}, {33, 20}};
  const int width = sizes[choice & 3][0], height = sizes[choice & 3][1];
  const int bytesPerPixel = 4;
  if (!movie.SetOutput(width, height, kLayouts[(choice >> 2) & 3])) fuzz::Fail("an output size refused");
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bytesPerPixel);
  std::vector<int16_t> sound(2 * 2048);
  uint32_t shown = movie.PictureTimeMs();
  for (int i = 0; i < kPictures; ++i) {
    movie.KeepPicture();
    movie.ConvertPicture(pixels.data(), width * bytesPerPixel);
    movie.ReadSound(sound.data(), sound.size() / 2);
    if (!movie.NextPicture()) break;
    if (movie.PictureTimeMs() < shown) fuzz::Fail("a picture earlier than the one before it");
    shown = movie.PictureTimeMs();
  }
  return 0;
}
