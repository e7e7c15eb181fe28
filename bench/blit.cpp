// Blitter throughput at 800 × 600 per operation and pixel format, each beside the closest
// pixman operation (and memcpy of the same bytes) measured in the same run.
//
//   bench_blit --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// Names: <operation>/<format>; "vector" (the processor flag on, with AVX2/SSSE3 where present),
// "sse2" (flag on, plain SSE2 only) and "scalar" (flag off, the tables) are the paths.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/cpu_features.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace {

constexpr int kW = 800, kH = 600;

pixman_format_code_t PixmanFormat(int format) {
  switch (format) {
    case kFormat555: return PIXMAN_x1r5g5b5;
    case kFormat565: return PIXMAN_r5g6b5;
    case kFormat8888: return PIXMAN_x8r8g8b8;
    default: return PIXMAN_r8g8b8;
  }
}

// Two random pictures with an alpha plane, a mask and their pixman views.
struct Scene {
  int format;
  CDirectDrawSurface dst, src, back;
  CGrayMap mask;
  std::vector<uint32_t> argb;  // the source as premultiplied a8r8g8b8 for pixman OVER
  pixman_image_t* pDst = nullptr;
  pixman_image_t* pSrc = nullptr;
  pixman_image_t* pArgb = nullptr;
  pixman_image_t* pMask = nullptr;
  pixman_image_t* pSolid = nullptr;

  explicit Scene(int f) : format(f) {
    for (CDirectDrawSurface* s : {&dst, &src, &back}) s->CreateInFormat(kW, kH, CDirectDrawSurface::kCapsSystemMemory, f);
    std::mt19937 rng(1234);
    for (CDirectDrawSurface* s : {&dst, &src, &back})
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < s->Pitch(); ++x) s->Row(y)[x] = static_cast<uint8_t>(rng());
    mask.Create(kW, kH);
    argb.resize(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t a = static_cast<uint8_t>(rng());
        src.alpha.Row(y)[x] = a;
        mask.Row(y)[x] = static_cast<uint8_t>(rng());
        const uint32_t v = rng();
        auto pm = [a](uint32_t c) { return c * a / 255; };
        argb[static_cast<size_t>(y) * kW + x] =
            static_cast<uint32_t>(a) << 24 | pm((v >> 16) & 255) << 16 | pm((v >> 8) & 255) << 8 | pm(v & 255);
      }
    const pixman_format_code_t pf = PixmanFormat(f);
    pDst = pixman_image_create_bits(pf, kW, kH, reinterpret_cast<uint32_t*>(dst.memory), dst.Pitch());
    pSrc = pixman_image_create_bits(pf, kW, kH, reinterpret_cast<uint32_t*>(src.memory), src.Pitch());
    pArgb = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, argb.data(), kW * 4);
    pMask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(mask.pixels), kW);
    pixman_color_t half = {0, 0, 0, 0x8000};
    pSolid = pixman_image_create_solid_fill(&half);
  }
  ~Scene() {
    for (pixman_image_t* i : {pDst, pSrc, pArgb, pMask, pSolid}) pixman_image_unref(i);
  }
  size_t Bytes() const { return static_cast<size_t>(dst.Pitch()) * kH; }
};

Scene& SceneFor(int format) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[format];
  if (!s) s = std::make_unique<Scene>(format);
  return *s;
}

// The colour-key copy as a plain per-pixel loop with a format test, for comparison.
void KeyLoop(Scene& s) {
  const int bpp = BytesPerPixel(s.format);
  for (int y = 0; y < kH; ++y) {
    uint8_t* d = s.dst.Row(y);
    const uint8_t* p = s.src.Row(y);
    for (int x = 0; x < kW; ++x, d += bpp, p += bpp) {
      uint32_t v = 0;
      std::memcpy(&v, p, static_cast<size_t>(bpp));
      const bool key = bpp == 2 ? v == (s.format == kFormat555 ? kKey555 : kKey565) : (v & 0xFFFFFF) == kKey24;
      if (!key) std::memcpy(d, p, static_cast<size_t>(bpp));
    }
  }
}

// path: 0 scalar, 1 vector with plain SSE2, 2 vector with AVX2/SSSE3 where present.
template <typename Fn>
void Register(const std::string& name, int format, int path, Fn fn) {
  benchmark::RegisterBenchmark((name + "/" + std::to_string(format)).c_str(),
                               [format, path, fn](benchmark::State& state) {
                                 SetMmxEnabled(path != 0);
                                 SetWideVectorsEnabled(path == 2);
                                 Scene& s = SceneFor(format);
                                 for (auto _ : state) {
                                   fn(s);
                                   benchmark::ClobberMemory();
                                 }
                                 state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.Bytes());
                                 SetMmxEnabled(true);
                                 SetWideVectorsEnabled(true);
                               })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

const char* const kPathNames[] = {"scalar", "sse2", "vector"};

void RegisterAll() {
  for (int f : {kFormatDib, kFormat555, kFormat565, kFormat888, kFormat8888}) {
    Register("memcpy", f, 2, [](Scene& s) { std::memcpy(s.dst.memory, s.src.memory, s.Bytes()); });
    Register("Blt0", f, 2, [](Scene& s) { s.dst.Blt(0, 0, kW, kH, &s.src, 0, 0, 0); });
    Register("pixman_SRC", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_SRC, s.pSrc, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("Blt1", f, 2, [](Scene& s) { s.dst.Blt(0, 0, kW, kH, &s.src, 0, 0, 1); });
    Register("KeyLoop", f, 2, [](Scene& s) { KeyLoop(s); });
    for (int path : {2, 1, 0})
      Register(std::string("InnerAlphaBlt_") + kPathNames[path], f, path,
               [](Scene& s) { s.dst.InnerAlphaBlt(0, 0, kW, kH, &s.src, 0, 0); });
    Register("pixman_OVER_argb", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pArgb, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    for (int path : {2, 1, 0})
      Register(std::string("BlendConst_") + kPathNames[path], f, path,
               [](Scene& s) { s.dst.BlendConst(0, 0, kW, kH, &s.dst, &s.src, 0, 0, 128); });
    Register("pixman_OVER_solid", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pSrc, s.pSolid, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    for (int path : {2, 1, 0})
      Register(std::string("CrossFadeMask_") + kPathNames[path], f, path,
               [](Scene& s) { s.dst.CrossFadeMask(&s.dst, &s.src, &s.mask); });
    Register("pixman_OVER_a8", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pSrc, s.pMask, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("FillRect", f, 2, [](Scene& s) { s.dst.FillRect(0, 0, kW, kH, 10, 20, 30); });
    Register("pixman_fill", f, 2, [](Scene& s) {
      const int bpp = BytesPerPixel(s.format) * 8;
      if (bpp == 24) {  // pixman_fill has no 24-bit path; its rectangle fill does
        pixman_color_t c = {0x1010, 0x2020, 0x3030, 0xFFFF};
        pixman_rectangle16_t r = {0, 0, kW, kH};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, s.pDst, &c, 1, &r);
      } else {
        pixman_fill(reinterpret_cast<uint32_t*>(s.dst.memory), s.dst.Pitch() / 4, bpp, 0, 0, kW, kH, 0x123456);
      }
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
