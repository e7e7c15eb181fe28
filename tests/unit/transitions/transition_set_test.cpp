/*
 * Checks how a scene transition request becomes a running transition: the kind is looked up by
 * name, the text arguments are read as numbers, and the result says whether something started, was
 * shown at once or was refused. SetFixture holds the environment, the effect tables and three
 * solid surfaces, and builds requests that point at those surfaces. The tests then step the
 * harness clock with FrameAt and watch the Waiter, which must be released when the started
 * transition ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "effects/effect_tables.h"
#include "effects/transitions/transition_set.h"
#include "harness.h"
#include "script/effect_commands.h"
#include "script/parsed_command.h"

using namespace trans_test;

namespace {

constexpr int kW = 64, kH = 48;

struct SetFixture {
  SetFixture()
      : screen(MakeSolid(kFormat8888, kW, kH, {0, 0, 0})),
        before(MakeSolid(kFormat8888, kW, kH, {255, 0, 0})),
        after(MakeSolid(kFormat8888, kW, kH, {0, 0, 255})) {
    tables.BuildComputed(kW, kH);
    set = std::make_unique<CTransitionSet>(h.env, &tables);
  }
  // The request holds raw pointers to surfaces the fixture owns, so it must not be used after its
  // fixture is gone. The number reader stays at the request's default unless a test replaces it.
  SceneTransitionRequest Request(const char* kind, std::vector<std::string> args) {
    SceneTransitionRequest r;
    r.kind = kind;
    r.args = std::move(args);
    r.screen = screen.get();
    r.oldPicture = before.get();
    r.newPicture = after.get();
    return r;
  }

  // Members are destroyed in reverse order, so the set goes first, while the environment and
  // tables it was built from still exist. Keep it declared last.
  Harness h;
  CEffectTables tables;
  std::unique_ptr<CDirectDrawSurface> screen, before, after;
  std::unique_ptr<CTransitionSet> set;
};

}  // namespace

// A longer or shorter name must not match a known one: "Cros" and "Cross2x" both miss. Null and
// empty text give kNormal rather than kUnknown.
TEST(TransitionKind, WholeNamesWithoutCase) {
  struct Case {
    const char* name;
    TransitionKind kind;
  } cases[] = {
      {"Cross", TransitionKind::kCross},     {"cross", TransitionKind::kCross},
      {"CROSS2", TransitionKind::kCross2},   {"Cross2x", TransitionKind::kUnknown},
      {"Cros", TransitionKind::kUnknown},    {"", TransitionKind::kNormal},
      {nullptr, TransitionKind::kNormal},    {"normal", TransitionKind::kNormal},
      {"Scroll2", TransitionKind::kScroll2}, {"scroll", TransitionKind::kScroll},
      {"ZoomR", TransitionKind::kZoomR},     {"zoom", TransitionKind::kZoom},
      {"ImageCross2", TransitionKind::kImageCross2},
      {"instantchange", TransitionKind::kInstantChange},
      {"Waip", TransitionKind::kWaip},       {"Wipe", TransitionKind::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(FindTransitionKind(c.name), c.kind);
  }
  EXPECT_STREQ(TransitionKindName(TransitionKind::kNoiseC), "NoiseC");
}

// Shown at once covers more than "Normal": an unknown name, a Scroll whose two points are equal
// (5,5 and 5,5) and a Pattern whose third argument is 0 end the same way. Only the refused case
// reports an error.
TEST(TransitionSet, StartSceneResults) {
  struct Case {
    const char* kind;
    std::vector<std::string> args;
    SceneTransitionResult result;
  } cases[] = {
      {"Cross", {"300"}, SceneTransitionResult::kStarted},
      {"cross2", {"300"}, SceneTransitionResult::kStarted},
      {"NoiseC", {"300"}, SceneTransitionResult::kStarted},
      {"Waip", {"x", "300"}, SceneTransitionResult::kStarted},
      {"Blind", {"y", "300"}, SceneTransitionResult::kStarted},
      {"Circle", {"Inside", "300"}, SceneTransitionResult::kStarted},
      {"Scroll", {"0", "0", "10", "0", "300"}, SceneTransitionResult::kStarted},
      {"Scroll2", {"0", "0", "10", "0", "300", "0", "5", "5"}, SceneTransitionResult::kStarted},
      {"Pattern", {"300", "pat", "3", "16", "16"}, SceneTransitionResult::kStarted},
      {"Normal", {}, SceneTransitionResult::kShownAtOnce},
      {"", {}, SceneTransitionResult::kShownAtOnce},
      {"Fancy", {"300"}, SceneTransitionResult::kShownAtOnce},
      {"Scroll", {"5", "5", "5", "5", "300"}, SceneTransitionResult::kShownAtOnce},
      {"Pattern", {"300", "pat", "0", "16", "16"}, SceneTransitionResult::kShownAtOnce},
      {"InstantChange", {"nothing", "1"}, SceneTransitionResult::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.args.size());
    // A fresh fixture per case, so that AnyRunning and the error count speak of this case alone.
    SetFixture f;
    Waiter w;
    const SceneTransitionResult result = f.set->StartScene(f.Request(c.kind, c.args), w.link);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(w.StillWaiting(), c.result == SceneTransitionResult::kStarted);
    EXPECT_EQ(f.set->AnyRunning(), c.result == SceneTransitionResult::kStarted);
    if (c.result == SceneTransitionResult::kStarted) {
      CTransition* t = f.set->Find(FindTransitionKind(c.kind));
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->skipAllowed, 1);
      // The 300 ms transitions get at most 20 frames of 33 ms. The limit makes one that never ends
      // fail the expectations below instead of looping forever.
      for (uint32_t ms = 33; ms <= 660 && w.StillWaiting(); ms += 33) f.h.FrameAt(ms);
      EXPECT_FALSE(w.StillWaiting());
      EXPECT_FALSE(f.set->AnyRunning());
    }
    EXPECT_EQ(f.h.errors.size(), c.result == SceneTransitionResult::kRefused ? 1u : 0u);
  }
}

TEST(TransitionSet, ArgumentsReachTheKind) {
  SetFixture f;
  Waiter w;
  // Direction "x" moves 16-pixel columns (20 bands over 64 pixels), anything else rows (19).
  f.set->StartScene(f.Request("Waip", {"x", "400"}), w.link);
  // 400 ms over 20 bands is 20 ms a step; the 19 bands of the rows give 400 / 19 = 21 in whole
  // milliseconds.
  EXPECT_EQ(f.set->Waip().stepTime, 20);
  f.set->StartScene(f.Request("Waip", {"rows", "400"}), w.link);
  EXPECT_EQ(f.set->Waip().stepTime, 21);

  // Numbers go through the executor's reading; a negative duration counts as 0.
  SceneTransitionRequest r = f.Request("Cross", {"speed"});
  // The text "speed" has no digits, so 2560 can only have come through this reader.
  r.number = [](const char* text) { return std::strcmp(text, "speed") == 0 ? 2560 : 0; };
  f.set->StartScene(r, w.link);
  EXPECT_EQ(f.set->Cross().duration, 2560u);
  f.set->StartScene(f.Request("Cross", {"-50"}), w.link);
  // The duration counted as 0 is then raised to 1, the shortest one kept.
  EXPECT_EQ(f.set->Cross().duration, 1u);

  // Circle: "Inside" ends after D, any other mode after 1.5 D.
  for (auto [mode, endMs] : {std::pair{"Inside", 1000u}, std::pair{"Around", 1500u}}) {
    SCOPED_TRACE(mode);
    // The second mode starts at the time the first one reached, so its end is measured from here
    // and not from 0.
    const uint32_t t0 = f.h.Now();
    f.set->StartScene(f.Request("Circle", {mode, "1000"}), w.link);
    f.h.FrameAt(t0 + endMs - 1);
    EXPECT_TRUE(f.set->Circle().IsRunning());
    f.h.FrameAt(t0 + endMs);
    EXPECT_FALSE(f.set->Circle().IsRunning());
  }
}

TEST(TransitionSet, RequestFromCommand) {
  ParsedCommand command;
  ASSERT_EQ(ParseTag("<UpDate Scroll, 0, 0, 400, 300, 1000>", command), 0);
  SceneTransitionRequest r = TransitionRequestFromCommand(command);
  EXPECT_EQ(r.kind, "Scroll");
  EXPECT_EQ(r.args, (std::vector<std::string>{"0", "0", "400", "300", "1000"}));
  // Arguments are counted from 1: number 3 is "400". There are five, so number 6 reads as empty
  // text and as 0.
  EXPECT_EQ(r.Number(3), 400);
  EXPECT_STREQ(r.Arg(6), "");
  EXPECT_EQ(r.Number(6), 0);
}
