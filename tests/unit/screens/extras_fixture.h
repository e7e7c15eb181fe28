// A small world for the extras screens: a picture archive made by the test, a back buffer, the
// screens' cross-fade and pan, fake variables and seen flags, and recorders of the menu, the
// music and the scene replays.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/task.h"
#include "effects/transitions/fades.h"
#include "effects/transitions/scroll.h"
#include "graphics/surface.h"
#include "resources/archive.h"
#include "screens/extra_menu.h"
#include "screens/extra_tables.h"
#include "screens/mode_bgm.h"
#include "screens/mode_cg.h"
#include "screens/mode_scene.h"
#include "fake_variables.h"
#include "test_archive.h"

namespace extras_fixture {

struct Colour {
  int r, g, b;
  bool operator==(const Colour&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Colour& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Page pictures: page k of the gallery (or recollection) in one flat colour.
inline Colour GalleryPageColour(int page) { return {40 + page, 80, 120}; }
inline Colour ScenePageColour(int page) { return {120, 40 + page, 80}; }
constexpr Colour kLocked{200, 0, 200}, kBackLit{250, 0, 0}, kPreviousLit{250, 250, 0}, kNextLit{0, 250, 250};
constexpr Colour kMenuBackground{20, 30, 40}, kRoomBackground{30, 40, 50};

using fixture::FakeVariables;

class ExtrasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Frame();
  void RunFor(uint32_t ms);
  void Send(UINT message, int x, int y);
  void Click(int x, int y);
  void RightClick(int x, int y);
  Colour At(int x, int y) const;
  // The centre of thumbnail place p.
  static int PlaceX(int p) { return CThumbnailPages::kColumnX[p % 5] + 64; }
  static int PlaceY(int p) { return CThumbnailPages::kRowY[p / 5] + 48; }
  // count gallery entries of one picture each, "pic<i>"; none seen.
  void GalleryEntries(int count);

  CTaskManager tasks;
  CMsgReceiverList receivers;
  CDirectDrawSurface screen, before, after;
  TransitionEnv env;
  std::unique_ptr<CCrossTransition> cross;
  std::unique_ptr<CScrollTransition> scroll;
  FakeVariables variables;
  ExtraTables tables;
  CArchive pictures;
  ExtrasDeps deps;
  CExtraMenu menu;
  CModeCg cg;
  CModeBgm bgm;
  CModeScene scene;
  CWaitLink title;

  std::set<std::string> seen;
  std::map<int, bool> commands;
  std::map<int, std::string> menuTexts;
  std::vector<std::string> music;
  std::vector<std::pair<int, int>> sceneModes;
  std::vector<std::pair<std::string, int>> replays;
  bool replayStarts = true;

 private:
  fixture::TestArchive archive_;
};

}  // namespace extras_fixture
