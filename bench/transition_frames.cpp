// Not a timing: prints a hash of every frame of every transition and effect kind, in all four
// pixel formats, with the vector paths on (with and without the wider vectors) and off, on the
// 800 × 600 screen and on an odd-sized one. Two builds whose outputs are equal draw the same
// bytes in every frame: `bench_transition_frames > a.txt` before a change, again after, and
// compare. An argument runs one kind only (e.g. Whirl).
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/effect_tables.h"
#include "effects/transitions/transition_set.h"
#include "graphics/cpu_features.h"
#include "graphics/surface.h"
#include "platform/clock.h"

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

struct World {
  CEffectTables tables;
  explicit World(int format)
      : screen(Picture(format, kW, kH, 0)), before(Picture(format, kW, kH, 40)), after(Picture(format, kW, kH, 90)),
        wide(Picture(format, 2 * kW, 2 * kH, 10)), character(Picture(format, 200, 400, 70)) {
    tables.BuildComputed(kW, kH);
    env.tasks = &tasks;
    env.receivers = &receivers;
    env.showError = [](const char*) {};
    env.loadPicture = [format](const char* name, int, CDirectDrawSurface& into) {
      const std::string n = name;
      auto p = n == "pattern" ? Picture(format, 800, 60, 5) : Picture(format, kW, kH, static_cast<int>(n.size()));
      into.CreateInFormat(p->Width(), p->Height(), CDirectDrawSurface::kCapsSystemMemory, format);
      into.Blt(0, 0, p->Width(), p->Height(), p.get(), 0, 0, 0);
      into.alpha.CopyRect(0, 0, p->Width(), p->Height(), p->alpha, 0, 0, 0);
      return true;
    };
    env.loadMask = [](const char* name, CGrayMap& into) {
      const int mw = name[0] == 's' ? 301 : kW, mh = name[0] == 's' ? 207 : kH;
      into.Create(mw, mh);
      uint32_t r = 99;
      for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
          r = r * 1103515245u + 12345u;
          into.Row(y)[x] = static_cast<uint8_t>(((x + y) * 255 / (mw + mh) + ((r >> 16) & 15)) & 255);
        }
      return true;
    };
    set = std::make_unique<CTransitionSet>(env, &tables);
    const char table[] = "seq_枚数=3\r\nseq_0=a,300\r\nseq_1=bb,600\r\nseq_2=ccc,1000\r\n";
    set->InstantChange().SetTable(reinterpret_cast<const uint8_t*>(table), sizeof table - 1);
  }
  CTaskManager tasks;
  CMsgReceiverList receivers;
  TransitionEnv env;
  std::unique_ptr<CDirectDrawSurface> screen, before, after, wide, character;
  std::unique_ptr<CTransitionSet> set;
};

using Starter = std::function<CTransition*(World&)>;
struct KindCase { const char* name; Starter start; };

const std::vector<KindCase> kinds = {
  {"Cross", [](World& w) { w.set->Cross().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Cross(); }},
  {"Cross2", [](World& w) { w.set->Cross2().Start(w.screen.get(), w.after.get(), 1000); return &w.set->Cross2(); }},
  {"NoiseC", [](World& w) { w.set->Noise().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Noise(); }},
  {"Waip_x", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), true, true, 1000); return &w.set->Waip(); }},
  {"Waip_rows", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), false, true, 1000); return &w.set->Waip(); }},
  {"Blind_x", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), true, false, 1000); return &w.set->Blind(); }},
  {"Blind_rows", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), false, false, 1000); return &w.set->Blind(); }},
  {"Blind_x_fast", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), true, false, 200); return &w.set->Blind(); }},
  {"Circle_inside", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), true, 1000); return &w.set->Circle(); }},
  {"Circle_angular", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), false, 1000); return &w.set->Circle(); }},
  {"Pattern", [](World& w) { w.set->Pattern().Start(1000, "pattern", 10, 80, 60, w.screen.get(), w.after.get()); return &w.set->Pattern(); }},
  {"InstantChange", [](World& w) { w.set->InstantChange().Start(w.screen.get(), "seq", 1); return &w.set->InstantChange(); }},
  {"Scroll", [](World& w) { w.set->Scroll().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get()); return &w.set->Scroll(); }},
  {"Scroll2", [](World& w) { w.set->Scroll2().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get(), 300, 100, w.character.get()); return &w.set->Scroll2(); }},
  {"AlphaC", [](World& w) { w.set->AlphaC().Start(1000, "m", 0, 2048, true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }},
  {"AlphaC_small_shrink", [](World& w) { w.set->AlphaC().Start(1000, "s", 4096, 0, false, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }},
  {"AlphaC_small_spin", [](World& w) { w.set->AlphaC().Start(700, "s", 300, 5000, true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }},
  {"ImageCross", [](World& w) { w.set->ImageCross().Start(1000, "m", w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross(); }},
  {"ImageBlind_soft", [](World& w) { w.set->ImageBlind().Start(1000, "m", true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageBlind(); }},
  {"ImageBlind_hard", [](World& w) { w.set->ImageBlind().Start(1000, "s", false, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageBlind(); }},
  {"ImageCross2_right", [](World& w) { w.set->ImageCross2().Start(1000, "m", 2, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
  {"ImageCross2_top", [](World& w) { w.set->ImageCross2().Start(1000, "m", 1, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
  {"ImageCross2_left_s", [](World& w) { w.set->ImageCross2().Start(1000, "s", 0, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
  {"ImageCross2_bottom", [](World& w) { w.set->ImageCross2().Start(1000, "m", 3, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }},
  {"Raster", [](World& w) { w.set->Raster().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Raster(); }},
  {"Water", [](World& w) { w.set->Water().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Water(); }},
  {"Whirl", [](World& w) { w.set->Whirl().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Whirl(); }},
  {"Whirl_long", [](World& w) { w.set->Whirl().Start(3000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Whirl(); }},
  {"Zoom", [](World& w) { w.set->Zoom().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Zoom(); }},
  {"Zoom_shrink", [](World& w) { w.set->Zoom().Start(3000, 700, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Zoom(); }},
  {"ZoomR", [](World& w) { w.set->ZoomR().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ZoomR(); }},
  {"ZoomR_big", [](World& w) { w.set->ZoomR().Start(5000, 1500, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ZoomR(); }},
  {"Effect_Water", [](World& w) { w.set->Water().StartEffect(1000, 128, w.screen.get(), w.after.get()); return &w.set->Water(); }},
  {"Effect_Rotate", [](World& w) { w.set->Rotate().Start(1000, false, w.screen.get(), w.after.get()); return &w.set->Rotate(); }},
  {"Effect_RotateR", [](World& w) { w.set->Rotate().Start(1000, true, w.screen.get(), w.after.get()); return &w.set->Rotate(); }},
  {"Effect_Shake", [](World& w) { w.set->Shake().Start(CShakeEffect::kBoth, 1, w.screen.get(), w.after.get()); return &w.set->Shake(); }},
  {"Effect_Blur", [](World& w) { w.set->Blur().Start(true, 1024, 2048, 128, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }},
  {"Effect_Blur_shrink", [](World& w) { w.set->Blur().Start(false, 2048, 300, 200, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }},
  {"Effect_Blur_spin_small", [](World& w) { w.set->Blur().Start(true, 100, 1500, 60, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }},
  {"Effect_Blur2", [](World& w) { w.set->Blur2().Start(true, 128, 100, w.screen.get(), w.after.get()); return &w.set->Blur2(); }},
  {"Effect_Blur2_down", [](World& w) { w.set->Blur2().Start(false, 77, 100, w.screen.get(), w.after.get()); return &w.set->Blur2(); }},
};
}  // namespace

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : nullptr;
  for (auto size : {std::pair{800, 600}, std::pair{797, 603}}) {
    kW = size.first; kH = size.second;
    for (const KindCase& k : kinds) {
      if (only && std::strcmp(only, k.name) != 0) continue;
      for (int format : {555, 565, 888, 8888})
        for (int mmx : {1, 0})
          for (int wide : {1, 0}) {
            if (!mmx && !wide) continue;
            UseVirtualClock(5000);
            World world(format);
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
