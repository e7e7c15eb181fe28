// Decoding one full-screen picture of the demo's picture sequences from its archive into a
// surface of each pixel format: what a sequence pays in the frame in which a picture becomes due,
// against the 33 ms of a frame at 30 frames a second.
//
//   build/bench/bench_picture_decode [--benchmark_repetitions=5]      (PICT_ARC=... for another archive)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "resources/archive.h"
#include "resources/data_keys.h"

namespace {

CArchive* DemoPictures() {
  static CArchive archive;
  static bool opened = [] {
    const char* path = std::getenv("PICT_ARC");
    archive.SetKey(ArchiveIndexKey().c_str());
    archive.SetCacheLimit(0);
    return archive.Open(path ? path : KRV_DEMO_PICT_ARC) != 0;
  }();
  return opened ? &archive : nullptr;
}

void BM_DecodeSequencePicture(benchmark::State& state) {
  CArchive* pictures = DemoPictures();
  if (!pictures) {
    state.SkipWithError("no demo Pict.arc (build the game data, or set PICT_ARC)");
    return;
  }
  const int format = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CDirectDrawSurface picture;
    if (picture.LoadInFormat("ic_sun3.bmp", pictures, format) != 0) {
      state.SkipWithError("ic_sun3.bmp cannot be read");
      return;
    }
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
BENCHMARK(BM_DecodeSequencePicture)->Arg(kFormat555)->Arg(kFormat565)->Arg(kFormat888)->Arg(kFormat8888)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
