// Movie cost: decoding one 800 × 600 picture of an MPEG-1 movie and showing it, as the players do
// every frame: the decoder's next picture, its conversion into a surface in the back buffer's
// format (unscaled for the DS-style player; scaled from 640 × 480 for the MCI-style one), and the
// hand-over of the surface to the headless host. The players' decoder (CMovieDecoder) decodes
// these program streams built in; the Ffmpeg benchmarks do the same through FFmpeg's decoder.
//
//   bench_movie --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "resources/ffmpeg/ffmpeg_movie.h"
#include "resources/movie_decoder.h"
#include "resources/movie_encoder.h"
#include "resources/movie_module.h"

namespace {

constexpr int kPictures = 120;

// The benchmark is built in bench/ under the build folder; the movie module beside the runtime.
void FindMovieModule() {
  static const bool found = [] {
    std::string folder = ExecutablePath();
    for (int up = 0; up < 2 && folder.rfind('/') != std::string::npos; ++up) folder.resize(folder.rfind('/'));
    UseMovieModuleFolder(folder);
    return true;
  }();
  (void)found;
}

// A moving pattern with fine detail, so that the coder has real work in every picture.
std::string MakeMovie(int w, int h) {
  const std::string path = "/tmp/bench_movie_" + std::to_string(getpid()) + "_" + std::to_string(w) + ".mpg";
  CMovieEncoder encoder;
  std::string error;
  if (!encoder.Open(path, w, h, 30, false, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  std::vector<uint8_t> picture(size_t(w) * h * 3);
  for (int n = 0; n < kPictures; ++n) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &picture[(size_t(y) * w + x) * 3];
        const double t = n * 0.08;
        p[0] = uint8_t(128 + 127 * std::sin(x * 0.031 + t));
        p[1] = uint8_t(128 + 127 * std::sin(y * 0.027 - t * 1.3));
        p[2] = uint8_t(((x + n * 3) ^ (y + n)) & 0xFF);
      }
    encoder.AddPicture(picture.data(), w * 3);
  }
  if (!encoder.Finish(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return path;
}

template <class Decoder>
void ShowPicture(benchmark::State& state, int movieWidth, int movieHeight, int format, MoviePixels layout) {
  static HeadlessHost host;
  const std::string path = MakeMovie(movieWidth, movieHeight);
  CDirectDrawSurface surface;
  surface.CreateInFormat(800, 600, CDirectDrawSurface::kCapsSystemMemory, format);
  FindMovieModule();
  Decoder decoder;
  auto reopen = [&] {
    if (decoder.Open(path) != kMovieOpened || !decoder.SetOutput(800, 600, layout)) {
      state.SkipWithError("the movie cannot be opened");
      return false;
    }
    return true;
  };
  if (!reopen()) return;
  for (auto _ : state) {
    if (!decoder.NextPicture()) {
      state.PauseTiming();
      const bool ok = reopen();
      state.ResumeTiming();
      if (!ok) break;
    }
    decoder.KeepPicture();
    decoder.ConvertPicture(surface.Row(0), surface.Pitch());
    PresentFrame frame;
    frame.pixels = surface.Row(0);
    frame.formatCode = format;
    frame.pitch = surface.Pitch();
    frame.width = 800;
    frame.height = 600;
    frame.dirty = HostRect{0, 0, 800, 600};
    host.Present(frame);
  }
  std::remove(path.c_str());
}

template <class Decoder>
void DsPicture800x600(benchmark::State& state) {
  const int format = int(state.range(0));
  ShowPicture<Decoder>(state, 800, 600, format, format == kFormat565 ? MoviePixels::kRgb565 : MoviePixels::kBgrx32);
}
void BM_DsPicture800x600(benchmark::State& state) { DsPicture800x600<CMovieDecoder>(state); }
void BM_FfmpegDsPicture800x600(benchmark::State& state) { DsPicture800x600<CFfmpegMovie>(state); }
BENCHMARK(BM_DsPicture800x600)->Arg(kFormat8888)->Arg(kFormat565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDsPicture800x600)->Arg(kFormat8888)->Arg(kFormat565)->Unit(benchmark::kMillisecond);

void BM_MciPictureScaledFrom640x480(benchmark::State& state) {
  ShowPicture<CMovieDecoder>(state, 640, 480, kFormatDib, MoviePixels::kBgr24);
}
void BM_FfmpegMciPictureScaledFrom640x480(benchmark::State& state) {
  ShowPicture<CFfmpegMovie>(state, 640, 480, kFormatDib, MoviePixels::kBgr24);
}
BENCHMARK(BM_MciPictureScaledFrom640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegMciPictureScaledFrom640x480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
