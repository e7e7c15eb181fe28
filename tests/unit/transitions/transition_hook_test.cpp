#include <gtest/gtest.h>

#include <cstring>

#include "effects/effect_tables.h"
#include "effects/transitions/transition_hook.h"
#include "harness.h"
#include "script/script_engine.h"
#include "script/script_variables.h"

using namespace trans_test;

namespace {

constexpr int kW = 48, kH = 32;

// Variables: "speed" is 400, anything else its leading number.
struct Variables : IScriptVariables {
  int Evaluate(const char* text) override { return std::strcmp(text, "speed") == 0 ? 400 : std::atoi(text); }
  int SetValue(const char*, int) override { return 0; }
  int Arithmetic(ScriptCommandId, const ParsedCommand&) override { return 1; }
  int SlotCount() const override { return 0; }
  const char* SlotName(int) const override { return ""; }
  int SlotValue(int) const override { return 0; }
  void SetSlotValue(int, int) override {}
  void ResetGameVariables() override {}
};

struct HookFixture {
  HookFixture()
      : screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})),
        before(MakeSolid(kFormat8888, kW, kH, {255, 0, 0})),
        after(MakeSolid(kFormat8888, kW, kH, {0, 0, 255})),
        scene(MakeSolid(kFormat8888, kW, kH, {0, 255, 0})) {
    tables.BuildComputed(kW, kH);
    set = std::make_unique<CTransitionSet>(h.env, &tables, kW, kH);
    CTransitionHook::Wiring wiring;
    wiring.screen = [this] { return screen.get(); };
    wiring.waiter = [this] { return &waiter.link; };
    wiring.scenePicture = [this] { return scene.get(); };
    hook = std::make_unique<CTransitionHook>(*set, wiring);
    engine.SetVariables(&variables);
  }
  ParsedCommand Tag(const char* text) {
    ParsedCommand c;
    EXPECT_EQ(ParseTag(text, c), 0);
    return c;
  }

  Harness h;
  CEffectTables tables;
  std::unique_ptr<CDirectDrawSurface> screen, before, after, scene;
  std::unique_ptr<CTransitionSet> set;
  std::unique_ptr<CTransitionHook> hook;
  Variables variables;
  ScriptEngine engine;
  Waiter waiter;
};

}  // namespace

TEST(TransitionHook, UpDateStartsTheKindAndTheGameScreenWaits) {
  HookFixture f;
  EXPECT_TRUE(f.hook->StartTransition(f.engine, f.Tag("<UpDate Cross, speed>"), f.before.get(), f.after.get()));
  EXPECT_EQ(f.set->Cross().duration, 400u);
  EXPECT_TRUE(f.waiter.StillWaiting());
  for (uint32_t ms = 33; ms < 700 && f.waiter.StillWaiting(); ms += 33) f.h.FrameAt(ms);
  EXPECT_FALSE(f.waiter.StillWaiting());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, {0, 0, 255}));

  EXPECT_FALSE(f.hook->StartTransition(f.engine, f.Tag("<UpDate Nothing, 100>"), f.before.get(), f.after.get()));
  EXPECT_FALSE(f.waiter.StillWaiting());
  EXPECT_FALSE(f.hook->StartTransition(f.engine, f.Tag("<UpDate InstantChange, none, 1>"), f.before.get(),
                                       f.after.get()));
  EXPECT_EQ(f.hook->LastResult(), SceneTransitionResult::kRefused);
  EXPECT_FALSE(f.waiter.StillWaiting());
}

TEST(TransitionHook, EffectsPlayOnTheScenePicture) {
  HookFixture f;
  f.hook->StartEffect(f.engine, f.Tag("<Effect Rotate, WatchR, 500>"));
  EXPECT_EQ(f.hook->LastResult(), SceneTransitionResult::kStarted);
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, {0, 255, 0}));  // the scene picture comes first
  EXPECT_TRUE(f.waiter.StillWaiting());
  for (uint32_t ms = 33; ms < 1000 && f.waiter.StillWaiting(); ms += 33) f.h.FrameAt(ms);
  EXPECT_FALSE(f.waiter.StillWaiting());
  EXPECT_TRUE(RegionIs(*f.screen, 0, 0, kW, kH, {0, 255, 0}));
}
