// What the transition programs share: a screen with its before, after and wider pictures, a
// transition set over them whose pictures and masks come from the program's own makers, and
// the list of kinds, each started on such a world.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/effect_tables.h"
#include "effects/transitions/transition_set.h"
#include "graphics/surface.h"
#include "resources/gray_map.h"

namespace transition_bench {

// A picture of w × h in a format, different for every seed.
using PictureMaker = std::function<std::unique_ptr<CDirectDrawSurface>(int format, int w, int h, int seed)>;
// The grey mask of a name, of the screen's size w × h or of the program's own choosing.
using MaskMaker = std::function<void(const char* name, int w, int h, CGrayMap& into)>;

// Holds what one run of a transition touches, so two worlds share nothing but the tables and
// whatever the makers share. The frame-hash program builds a new world for each combination it
// prints, while the timing program restarts a kind several times on the same one. The seeds 0, 40,
// 90, 10 and 70 differ so that the pictures do too: a frame that took its pixels from the wrong
// source would then show up in the hashes.
struct World {
  // tables: built for w × h, kept for the world's life.
  World(int format, int w, int h, const CEffectTables* tables, const PictureMaker& picture, const MaskMaker& mask)
      : width(w),
        height(h),
        screen(picture(format, w, h, 0)),
        before(picture(format, w, h, 40)),
        after(picture(format, w, h, 90)),
        wide(picture(format, 2 * w, 2 * h, 10)),
        character(picture(format, 200, 400, 70)) {
    // The env keeps the addresses of this object's own members, so a World must stay where it was
    // constructed: after a move or a copy these pointers would still lead to the old object.
    env.tasks = &tasks;
    env.receivers = &receivers;
    // Messages are dropped, as a benchmark has nobody to show them to. Both loaders below return
    // true on every path, so a load never reports failure here.
    env.showError = [](const char*) {};
    // Pattern strips of 10 cells of 80 × 60; every other name is a full-screen picture (the
    // sequence's three differ by the length of their names).
    env.loadPicture = [format, w, h, picture](const char* name, int, CDirectDrawSurface& into) {
      // The makers are captured by copy because the loaders run long after the constructor
      // returns, when the std::function made from the caller's plain function is already gone. The
      // name's length serves as the seed, so "a", "bb" and "ccc" give seeds 1, 2 and 3; a new name
      // of the same length as another would get the same picture.
      const std::string n = name;
      // The strip is 800 wide whatever w is, because the Pattern kind asks for 10 cells of 80 × 60
      // and 10 * 80 = 800. On the 797 × 603 screen it is therefore wider than the screen.
      auto p = n == "pattern" ? picture(format, 800, 60, 5) : picture(format, w, h, static_cast<int>(n.size()));
      // The caller owns the surface it passes in, and p is freed when this function returns, so
      // the contents are copied rather than handed over. The surface must be created first, in p's
      // size and format; the alpha plane then has a copy call of its own after the colours.
      into.CreateInFormat(p->Width(), p->Height(), CDirectDrawSurface::kCapsSystemMemory, format);
      into.Blt(0, 0, p->Width(), p->Height(), p.get(), 0, 0, 0);
      into.alpha.CopyRect(0, 0, p->Width(), p->Height(), p->alpha, 0, 0, 0);
      return true;
    };
    // The name is passed through so that a maker can vary the mask. The frame-hash program makes a
    // 301 × 207 mask for names starting with 's' and a screen-sized one otherwise; the timing
    // program ignores the name. Code that reads the mask must therefore go by its own size, not
    // the screen's.
    env.loadMask = [w, h, mask](const char* name, CGrayMap& into) {
      mask(name, w, h, into);
      return true;
    };
    // Comes after every env field is filled in, since the set is given the env here.
    set = std::make_unique<CTransitionSet>(env, tables);
    // The InstantChange kind is started with "seq", which has to match the prefix of these keys.
    // The first line gives the count, 3, and the entries run from seq_0 to seq_2; the picture
    // names in them come back through loadPicture. The length passed is sizeof table - 1, which
    // leaves out the literal's closing zero byte.
    const char table[] = "seq_枚数=3\r\nseq_0=a,300\r\nseq_1=bb,600\r\nseq_2=ccc,1000\r\n";
    set->InstantChange().SetTable(reinterpret_cast<const uint8_t*>(table), sizeof table - 1);
  }

  int width, height;
  // Whoever drives a transition has to run this by hand: in each frame both programs advance the
  // virtual clock by 33 ms, call Run(0), then Run(1), then EndFrame.
  CTaskManager tasks;
  CMsgReceiverList receivers;
  TransitionEnv env;
  // Starters hand these out as raw pointers, so none of them may be replaced while a transition is
  // running.
  std::unique_ptr<CDirectDrawSurface> screen, before, after, wide, character;
  // Declared last so that it is destroyed first, while the tasks, receivers, env and pictures that
  // its transitions were given still exist.
  std::unique_ptr<CTransitionSet> set;
};

using Starter = std::function<CTransition*(World&)>;

// One row of the list. The same transition class may appear in several rows that differ only in
// the arguments of Start.
struct KindCase {
  // Compared whole and case-sensitively with the frame-hash program's argument, and used as the
  // first part of the timing benchmark's name, as in "Whirl/565", so it must be unique.
  const char* name;
  // Starts the transition and returns it for the caller to poll with IsRunning. The pointer
  // belongs to the world's set and is valid only as long as that world.
  Starter start;
  bool timed;  // also one of the timing program's kinds (the others only vary a kind's arguments)
};

// Every kind in a fixed order.
inline const std::vector<KindCase>& Kinds() {
  // Being local to the function, the list is built on the first call; that matters because the
  // timing program already walks it while its own globals are being initialised. The frame-hash
  // program prints in this order and with these names, so reordering or renaming rows changes its
  // output even if every pixel is the same. In the mask kinds "m" and "s" select the two mask
  // sizes of that program.
  static const std::vector<KindCase> kinds = {
      {"Cross", [](World& w) { w.set->Cross().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Cross(); }, true},
      {"Cross2", [](World& w) { w.set->Cross2().Start(w.screen.get(), w.after.get(), 1000); return &w.set->Cross2(); }, true},
      {"NoiseC", [](World& w) { w.set->Noise().Start(w.screen.get(), w.before.get(), w.after.get(), 1000); return &w.set->Noise(); }, true},
      {"Waip_x", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), true, true, 1000); return &w.set->Waip(); }, true},
      {"Waip_rows", [](World& w) { w.set->Waip().Start(w.screen.get(), w.before.get(), w.after.get(), false, true, 1000); return &w.set->Waip(); }, true},
      {"Blind_x", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), true, false, 1000); return &w.set->Blind(); }, true},
      {"Blind_rows", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), false, false, 1000); return &w.set->Blind(); }, true},
      {"Blind_x_fast", [](World& w) { w.set->Blind().Start(w.screen.get(), w.before.get(), w.after.get(), true, false, 200); return &w.set->Blind(); }, false},
      {"Circle_inside", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), true, 1000); return &w.set->Circle(); }, true},
      {"Circle_angular", [](World& w) { w.set->Circle().Start(w.screen.get(), w.before.get(), w.after.get(), false, 1000); return &w.set->Circle(); }, true},
      {"Pattern", [](World& w) { w.set->Pattern().Start(1000, "pattern", 10, 80, 60, w.screen.get(), w.after.get()); return &w.set->Pattern(); }, true},
      {"InstantChange", [](World& w) { w.set->InstantChange().Start(w.screen.get(), "seq", 1); return &w.set->InstantChange(); }, true},
      {"Scroll", [](World& w) { w.set->Scroll().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get()); return &w.set->Scroll(); }, true},
      {"Scroll2", [](World& w) { w.set->Scroll2().Start(1000, 0, 0, 800, 600, w.screen.get(), w.wide.get(), 300, 100, w.character.get()); return &w.set->Scroll2(); }, true},
      {"AlphaC", [](World& w) { w.set->AlphaC().Start(1000, "m", 0, 2048, true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }, true},
      {"AlphaC_small_shrink", [](World& w) { w.set->AlphaC().Start(1000, "s", 4096, 0, false, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }, false},
      {"AlphaC_small_spin", [](World& w) { w.set->AlphaC().Start(700, "s", 300, 5000, true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->AlphaC(); }, false},
      {"ImageCross", [](World& w) { w.set->ImageCross().Start(1000, "m", w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross(); }, true},
      {"ImageBlind_soft", [](World& w) { w.set->ImageBlind().Start(1000, "m", true, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageBlind(); }, true},
      {"ImageBlind_hard", [](World& w) { w.set->ImageBlind().Start(1000, "s", false, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageBlind(); }, false},
      {"ImageCross2_right", [](World& w) { w.set->ImageCross2().Start(1000, "m", 2, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }, true},
      {"ImageCross2_top", [](World& w) { w.set->ImageCross2().Start(1000, "m", 1, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }, true},
      {"ImageCross2_left_s", [](World& w) { w.set->ImageCross2().Start(1000, "s", 0, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }, false},
      {"ImageCross2_bottom", [](World& w) { w.set->ImageCross2().Start(1000, "m", 3, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ImageCross2(); }, false},
      {"Raster", [](World& w) { w.set->Raster().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Raster(); }, true},
      {"Water", [](World& w) { w.set->Water().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Water(); }, true},
      {"Whirl", [](World& w) { w.set->Whirl().Start(1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Whirl(); }, true},
      {"Whirl_long", [](World& w) { w.set->Whirl().Start(3000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Whirl(); }, false},
      {"Zoom", [](World& w) { w.set->Zoom().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Zoom(); }, true},
      {"Zoom_shrink", [](World& w) { w.set->Zoom().Start(3000, 700, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->Zoom(); }, false},
      {"ZoomR", [](World& w) { w.set->ZoomR().Start(0, 1024, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ZoomR(); }, true},
      {"ZoomR_big", [](World& w) { w.set->ZoomR().Start(5000, 1500, 1000, w.screen.get(), w.before.get(), w.after.get()); return &w.set->ZoomR(); }, false},
      {"Effect_Water", [](World& w) { w.set->Water().StartEffect(1000, 128, w.screen.get(), w.after.get()); return &w.set->Water(); }, true},
      {"Effect_Rotate", [](World& w) { w.set->Rotate().Start(1000, false, w.screen.get(), w.after.get()); return &w.set->Rotate(); }, true},
      {"Effect_RotateR", [](World& w) { w.set->Rotate().Start(1000, true, w.screen.get(), w.after.get()); return &w.set->Rotate(); }, false},
      {"Effect_Shake", [](World& w) { w.set->Shake().Start(CShakeEffect::kBoth, 1, w.screen.get(), w.after.get()); return &w.set->Shake(); }, true},
      {"Effect_Blur", [](World& w) { w.set->Blur().Start(true, 1024, 2048, 128, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }, true},
      {"Effect_Blur_shrink", [](World& w) { w.set->Blur().Start(false, 2048, 300, 200, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }, false},
      {"Effect_Blur_spin_small", [](World& w) { w.set->Blur().Start(true, 100, 1500, 60, 1000, w.screen.get(), w.after.get()); return &w.set->Blur(); }, false},
      {"Effect_Blur2", [](World& w) { w.set->Blur2().Start(true, 128, 100, w.screen.get(), w.after.get()); return &w.set->Blur2(); }, true},
      {"Effect_Blur2_down", [](World& w) { w.set->Blur2().Start(false, 77, 100, w.screen.get(), w.after.get()); return &w.set->Blur2(); }, false},
  };
  // Returned by reference on purpose: the timing program's registered benchmarks keep the address
  // of each row and use it later, when they run.
  return kinds;
}

}  // namespace transition_bench
