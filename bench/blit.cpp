// Blitter throughput at 800 × 600 per operation and pixel format, each beside the closest
// pixman operation (and memcpy of the same bytes) measured in the same run.
//
//   taskset -c N bench_blit --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true --benchmark_min_time=0.03   (one line)
//
// (the interleaving spreads a slow moment of a shared machine over all rows).
//
// After the run, a table puts every row of ours beside its pixman operation and memcpy of the
// same bytes (medians where repetitions were asked for).
//
// Names: <operation>/<format>; "vector" (the processor flag on, with AVX2/SSSE3 where present),
// "sse2" (flag on, plain SSE2 only) and "scalar" (flag off, the tables) are the paths.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/cpu_features.h"
#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "platform/frame_convert.h"
#include "platform/presented_picture.h"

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
  CDirectDrawSurface dst, src, back, small;  // small: 400 × 300, for the enlarging scale
  CGrayMap mask;
  CGrayMap holes;  // 0 or 255 at random: where the masked scales write and where they do not
  PresentedPicture presented{kW, kH};
  std::vector<uint32_t> rgb32 = std::vector<uint32_t>(static_cast<size_t>(kW) * kH);
  std::vector<uint32_t> argb;  // the source as premultiplied a8r8g8b8 for pixman OVER
  std::vector<uint32_t> argbSmall;  // small with its alpha, the same way
  pixman_image_t* pDst = nullptr;
  pixman_image_t* pSrc = nullptr;
  pixman_image_t* pArgb = nullptr;
  pixman_image_t* pMask = nullptr;
  pixman_image_t* pHoles = nullptr;      // holes as a8
  pixman_image_t* pArgbSmall = nullptr;  // argbSmall, scaled × 2 with nearest sampling
  pixman_image_t* pSolid = nullptr;
  pixman_image_t* pGrey = nullptr;      // opaque grey 40, for ADD of a solid
  pixman_image_t* pHalfGrey = nullptr;  // 50 % grey, for OVER of a solid
  pixman_image_t* pSmall = nullptr;     // small, scaled × 2 with nearest sampling
  pixman_image_t* pTurned = nullptr;    // src, turned by 30 degrees and scaled by 1.2
  pixman_image_t* pRgb32 = nullptr;     // rgb32 as a8r8g8b8

  explicit Scene(int f) : format(f) {
    for (CDirectDrawSurface* s : {&dst, &src, &back}) s->CreateInFormat(kW, kH, CDirectDrawSurface::kCapsSystemMemory, f);
    small.CreateInFormat(kW / 2, kH / 2, CDirectDrawSurface::kCapsSystemMemory, f);
    std::mt19937 rng(1234);
    for (int y = 0; y < kH / 2; ++y)
      for (int x = 0; x < small.Pitch(); ++x) small.Row(y)[x] = static_cast<uint8_t>(rng());
    argbSmall.resize(static_cast<size_t>(kW / 2) * (kH / 2));
    for (int y = 0; y < kH / 2; ++y)
      for (int x = 0; x < kW / 2; ++x) {
        const uint32_t a = static_cast<uint8_t>(rng()), v = rng();
        small.alpha.Row(y)[x] = static_cast<uint8_t>(a);
        auto pm = [a](uint32_t c) { return c * a / 255; };
        argbSmall[static_cast<size_t>(y) * (kW / 2) + x] =
            a << 24 | pm((v >> 16) & 255) << 16 | pm((v >> 8) & 255) << 8 | pm(v & 255);
      }
    for (CDirectDrawSurface* s : {&dst, &src, &back})
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < s->Pitch(); ++x) s->Row(y)[x] = static_cast<uint8_t>(rng());
    mask.Create(kW, kH);
    holes.Create(kW, kH);
    argb.resize(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t a = static_cast<uint8_t>(rng());
        src.alpha.Row(y)[x] = a;
        mask.Row(y)[x] = static_cast<uint8_t>(rng());
        holes.Row(y)[x] = rng() & 1 ? 255 : 0;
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
    pHoles = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(holes.pixels), kW);
    pixman_color_t half = {0, 0, 0, 0x8000};
    pSolid = pixman_image_create_solid_fill(&half);
    pixman_color_t grey = {0x2828, 0x2828, 0x2828, 0xFFFF};
    pGrey = pixman_image_create_solid_fill(&grey);
    pixman_color_t halfGrey = {0x4000, 0x4000, 0x4000, 0x8000};
    pHalfGrey = pixman_image_create_solid_fill(&halfGrey);
    pSmall = pixman_image_create_bits(pf, kW / 2, kH / 2, reinterpret_cast<uint32_t*>(small.memory), small.Pitch());
    pixman_transform_t half2;
    pixman_transform_init_scale(&half2, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(pSmall, &half2);
    pixman_image_set_filter(pSmall, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pArgbSmall = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW / 2, kH / 2, argbSmall.data(), kW / 2 * 4);
    pixman_image_set_transform(pArgbSmall, &half2);
    pixman_image_set_filter(pArgbSmall, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pTurned = pixman_image_create_bits(pf, kW, kH, reinterpret_cast<uint32_t*>(src.memory), src.Pitch());
    pixman_f_transform_t ft;
    pixman_f_transform_init_identity(&ft);
    pixman_f_transform_translate(&ft, nullptr, -kW / 2.0, -kH / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, 0.866025, 0.5);
    pixman_f_transform_scale(&ft, nullptr, 1 / 1.2, 1 / 1.2);
    pixman_f_transform_translate(&ft, nullptr, kW / 2.0, kH / 2.0);
    pixman_transform_t turned;
    pixman_transform_from_pixman_f_transform(&turned, &ft);
    pixman_image_set_transform(pTurned, &turned);
    pixman_image_set_filter(pTurned, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pRgb32 = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, rgb32.data(), kW * 4);
  }
  ~Scene() {
    for (pixman_image_t* i : {pDst, pSrc, pArgb, pMask, pHoles, pArgbSmall, pSolid, pGrey, pHalfGrey, pSmall, pTurned, pRgb32})
      pixman_image_unref(i);
  }
  PresentFrame Frame() const {
    return PresentFrame{src.memory, format, src.Pitch(), kW, kH, HostRect{0, 0, kW, kH}};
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

// Rows of ours beside their reference: ours, reference, formats.
struct Pair {
  std::string ours, reference;
};
const Pair kPairs[] = {
    {"Blt0", "pixman_SRC"},
    {"Blt1", "KeyLoop"},
    {"InnerAlphaBlt_vector", "pixman_OVER_argb"},
    {"InnerAlphaBlt_sse2", "pixman_OVER_argb"},
    {"BlendConst_vector", "pixman_OVER_solid"},
    {"BlendConst_sse2", "pixman_OVER_solid"},
    {"CrossFadeMask_vector", "pixman_OVER_a8"},
    {"CrossFadeMask_sse2", "pixman_OVER_a8"},
    {"FillRect", "pixman_fill"},
    {"Brighten_vector", "pixman_ADD_solid"},
    {"Brighten_scalar", "pixman_ADD_solid"},
    {"BltScaledAdd_vector", "pixman_ADD"},
    {"BltScaledAdd_scalar", "pixman_ADD"},
    {"TintAll_vector", "pixman_OVER_halfsolid"},
    {"TintAll_sse2", "pixman_OVER_halfsolid"},
    {"TintAll_scalar", "pixman_OVER_halfsolid"},
    {"TintRect_vector", "pixman_OVER_halfsolid_rect"},
    {"Invert_vector", "pixman_ADD_solid"},
    {"BltScaled_x2", "pixman_SRC_nearest_x2"},
    {"BltScaledAdd_x2_vector", "pixman_ADD_nearest_x2"},
    {"BltScaledAdd_x2_sse2", "pixman_ADD_nearest_x2"},
    {"BltScaledAdd_x2_scalar", "pixman_ADD_nearest_x2"},
    {"BltScaledAdd_x2_masked_vector", "pixman_ADD_nearest_x2_a8"},
    {"BltScaledAdd_x2_masked_sse2", "pixman_ADD_nearest_x2_a8"},
    {"BltScaledAdd_x2_masked_scalar", "pixman_ADD_nearest_x2_a8"},
    {"BltScaledMasked_x2_vector", "pixman_SRC_nearest_x2_a8"},
    {"BltScaledMasked_x2_sse2", "pixman_SRC_nearest_x2_a8"},
    {"BltScaledMasked_x2_scalar", "pixman_SRC_nearest_x2_a8"},
    {"BltScaledAlpha_1_vector", "pixman_OVER_argb"},
    {"BltScaledAlpha_1_sse2", "pixman_OVER_argb"},
    {"BltScaledAlpha_1_scalar", "pixman_OVER_argb"},
    {"BltScaledAlpha_x2_vector", "pixman_OVER_argb_nearest_x2"},
    {"BltScaledAlpha_x2_sse2", "pixman_OVER_argb_nearest_x2"},
    {"BltScaledAlpha_x2_scalar", "pixman_OVER_argb_nearest_x2"},
    {"BltRotated", "pixman_SRC_affine_nearest"},
    {"Present", "pixman_SRC_to_a8r8g8b8"},
    {"ShotConvert", "pixman_SRC_to_a8r8g8b8"},
};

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
    // Brightening (the Cross2 kind) and the additive blit against pixman's ADD.
    for (int path : {2, 0})
      Register(std::string("Brighten_") + kPathNames[path], f, path, [](Scene& s) { s.dst.Brighten(&s.src, 40); });
    Register("pixman_ADD_solid", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_ADD, s.pGrey, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    for (int path : {2, 0})
      Register(std::string("BltScaledAdd_") + kPathNames[path], f, path,
               [](Scene& s) { s.dst.BltScaledAdd(0, 0, kW, kH, &s.src, nullptr); });
    Register("pixman_ADD", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_ADD, s.pSrc, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    // The message window's and the backlog's darkening against OVER of a 50 % solid.
    for (int path : {2, 1, 0})
      Register(std::string("TintAll_") + kPathNames[path], f, path, [](Scene& s) { s.dst.TintAll(128, 0, 0, 0); });
    Register("pixman_OVER_halfsolid", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pHalfGrey, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("TintRect_vector", f, 2, [](Scene& s) { s.dst.TintRect(27, 431, 746, 150, 128, 0, 0, 0); });
    Register("pixman_OVER_halfsolid_rect", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pHalfGrey, nullptr, s.pDst, 0, 0, 0, 0, 27, 431, 746, 150);
    });
    Register("Invert_vector", f, 2, [](Scene& s) { s.dst.Invert(); });
    // Nearest scaling of a 400 × 300 picture to the screen; turning by 30 degrees (85 / 1024 of a
    // turn) at 1.2 times.
    Register("BltScaled_x2", f, 2, [](Scene& s) { s.dst.BltScaled(0, 0, kW, kH, &s.small); });
    Register("pixman_SRC_nearest_x2", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_SRC, s.pSmall, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    // The scaled forms of the additive blit (snow flakes), the masked copy and the alpha blit
    // (zoomed pictures), at × 2 from the 400 × 300 picture; the masks write every other pixel at
    // random. pixman's closest: ADD, SRC through an a8 mask and OVER of a premultiplied source,
    // all with nearest sampling at × 2.
    for (int path : {2, 1, 0}) {
      const std::string p = kPathNames[path];
      Register("BltScaledAdd_x2_" + p, f, path, [](Scene& s) { s.dst.BltScaledAdd(0, 0, kW, kH, &s.small, nullptr); });
      Register("BltScaledAdd_x2_masked_" + p, f, path,
               [](Scene& s) { s.dst.BltScaledAdd(0, 0, kW, kH, &s.small, &s.holes); });
      Register("BltScaledMasked_x2_" + p, f, path, [](Scene& s) { s.dst.BltScaledMasked(0, 0, kW, kH, &s.small, &s.holes); });
      Register("BltScaledAlpha_1_" + p, f, path, [](Scene& s) { s.dst.BltScaledAlpha(0, 0, &s.src, 1024); });
      Register("BltScaledAlpha_x2_" + p, f, path, [](Scene& s) { s.dst.BltScaledAlpha(0, 0, &s.small, 2048); });
    }
    Register("pixman_ADD_nearest_x2", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_ADD, s.pSmall, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("pixman_ADD_nearest_x2_a8", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_ADD, s.pSmall, s.pHoles, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("pixman_SRC_nearest_x2_a8", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_SRC, s.pSmall, s.pHoles, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("pixman_OVER_argb_nearest_x2", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_OVER, s.pArgbSmall, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    Register("BltRotated", f, 2, [](Scene& s) { s.dst.BltRotated(0, 0, kW, kH, &s.src, 85, 1229); });
    Register("pixman_SRC_affine_nearest", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_SRC, s.pTurned, nullptr, s.pDst, 0, 0, 0, 0, 0, 0, kW, kH);
    });
    // Presenting a whole frame to the host (kept in its own format), and the conversion to
    // 0xFFRRGGBB that a screenshot asks for, against pixman's conversion to a8r8g8b8.
    Register("Present", f, 2, [](Scene& s) { s.presented.Store(s.Frame()); });
    Register("ShotConvert", f, 2, [](Scene& s) { CopyFrameToRgb32(s.Frame(), s.rgb32.data(), kW, kH); });
    Register("pixman_SRC_to_a8r8g8b8", f, 2, [](Scene& s) {
      pixman_image_composite32(PIXMAN_OP_SRC, s.pSrc, nullptr, s.pRgb32, 0, 0, 0, 0, 0, 0, kW, kH);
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

// Keeps the time per call of every run (the median where there are repetitions) and prints
// the runs as usual.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> micros;  // "name/format" -> µs per call

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      if (r.iterations == 0) continue;
      std::string name = r.benchmark_name();  // "name/format/real_time[_median]"
      name = name.substr(0, name.find("/real_time"));
      const double us = r.GetAdjustedRealTime();  // every run is in microseconds
      if (r.run_type == Run::RT_Aggregate || !micros.count(name)) micros[name] = us;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSideBySide(const Collector& c) {
  const int formats[] = {kFormatDib, kFormat555, kFormat565, kFormat888, kFormat8888};
  auto get = [&](const std::string& name, int f) {
    auto it = c.micros.find(name + "/" + std::to_string(f));
    return it == c.micros.end() ? -1.0 : it->second;
  };
  std::printf("\nSide by side: ours / reference in us (ratio); ours / memcpy of the same bytes (ratio)\n");
  std::printf("| ours | reference |");
  for (int f : formats) std::printf(" %d |", f);
  std::printf("\n|---|---|---|---|---|---|---|\n");
  for (const Pair& p : kPairs) {
    bool any = false;
    for (int f : formats) any |= get(p.ours, f) >= 0 && get(p.reference, f) >= 0;
    if (!any) continue;
    std::printf("| %s | %s |", p.ours.c_str(), p.reference.c_str());
    for (int f : formats) {
      const double o = get(p.ours, f), r = get(p.reference, f), m = get("memcpy", f);
      if (o < 0 || r < 0) { std::printf(" - |"); continue; }
      std::printf(" %.0f / %.0f (%.2f)", o, r, o / r);
      if (m > 0) std::printf("; memcpy %.2f", o / m);
      std::printf(" |");
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSideBySide(collector);
  benchmark::Shutdown();
  return 0;
}
