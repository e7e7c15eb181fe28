// Not a timing: prints a hash of every frame of every transition and effect kind, in all four
// pixel formats, with the vector paths on (with and without the wider vectors) and off, on the
// 800 × 600 screen and on an odd-sized one. Two builds whose outputs are equal draw the same
// bytes in every frame: `bench_transition_frames > a.txt` before a change, again after, and
// compare. An argument runs one kind only (e.g. Whirl).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/cpu_features.h"
#include "platform/clock.h"
#include "transition_world.h"

namespace {
int kW = 800, kH = 600;

uint64_t Hash(const CDirectDrawSurface& s) {
  uint64_t h = 1469598103934665603ull;
  const int n = s.Width() * BytesPerPixel(s.FormatCode());
  for (int y = 0; y < s.Height(); ++y) {
    const uint8_t* r = s.Row(y);
    for (int i = 0; i < n; ++i) { h ^= r[i]; h *= 1099511628211ull; }
  }
  return h;
}

std::unique_ptr<CDirectDrawSurface> Picture(int format, int w, int h, int seed) {
  auto s = std::make_unique<CDirectDrawSurface>();
  s->CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format);
  uint32_t r = 12345u + seed * 7919u;
  const int n = w * BytesPerPixel(format);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < n; ++i) {
      r = r * 1103515245u + 12345u;
      s->Row(y)[i] = static_cast<uint8_t>(r >> 16);
      if (format == 8888 && i % 4 == 3) s->Row(y)[i] = 0;
      if (format == 555 && i % 2 == 1) s->Row(y)[i] &= 0x7f;
    }
  s->alpha.Fill(0);
  s->alpha.FillRect(w / 4, h / 4, w / 2, h / 2, 160);
  return s;
}

void Mask(const char* name, int w, int h, CGrayMap& into) {
  const int mw = name[0] == 's' ? 301 : w, mh = name[0] == 's' ? 207 : h;
  into.Create(mw, mh);
  uint32_t r = 99;
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      r = r * 1103515245u + 12345u;
      into.Row(y)[x] = static_cast<uint8_t>(((x + y) * 255 / (mw + mh) + ((r >> 16) & 15)) & 255);
    }
}
}  // namespace

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : nullptr;
  for (auto size : {std::pair{800, 600}, std::pair{797, 603}}) {
    kW = size.first; kH = size.second;
    for (const transition_bench::KindCase& k : transition_bench::Kinds()) {
      if (only && std::strcmp(only, k.name) != 0) continue;
      for (int format : {555, 565, 888, 8888})
        for (int mmx : {1, 0})
          for (int wide : {1, 0}) {
            if (!mmx && !wide) continue;
            UseVirtualClock(5000);
            CEffectTables tables;
            tables.BuildComputed(kW, kH);
            transition_bench::World world(format, kW, kH, &tables, Picture, Mask);
            SetNoiseState(1);
            SetMmxEnabled(mmx);
            SetWideVectorsEnabled(wide);
            CTransition* t = k.start(world);
            SetMmxEnabled(mmx);
            SetWideVectorsEnabled(wide);
            std::printf("%dx%d %s/%d mmx%d wide%d start %016llx\n", kW, kH, k.name, format, mmx, wide, (unsigned long long)Hash(*world.screen));
            int n = 0;
            while (t->IsRunning() && n < 400) {
              AdvanceVirtualClock(33);
              world.tasks.Run(0);
              world.tasks.Run(1);
              world.tasks.EndFrame();
              std::printf("%dx%d %s/%d mmx%d wide%d %d %016llx\n", kW, kH, k.name, format, mmx, wide, n, (unsigned long long)Hash(*world.screen));
              ++n;
            }
            UseRealClock();
          }
    }
  }
  SetMmxEnabled(true);
  SetWideVectorsEnabled(true);
}
