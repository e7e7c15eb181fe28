// The save manager's fixed parts: hues for sorting by colour, the captions, tooltips and
// columns of dialog 114 in both modes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "persist/save_manager.h"
#include "persist/saved_game.h"
#include "persist/system_data.h"
#include "platform/headless/scripted_dialog_view.h"

namespace {

class EmptyFolder : public ISaveTarget {
 public:
  std::string SaveFolder() const override { return "/nonexistent/krv_no_saves"; }
  void DescribeGame(SlotHeader&) override {}
  int SaveTo(const std::string&, const SlotHeader&) override { return 0; }
  int LoadFrom(const std::string&) override { return kLoadMissing; }
};

}  // namespace

TEST(SaveManager, HueOfColours) {
  struct Case { COLORREF colour; int hue; };
  const Case cases[] = {{MakeColorRef(255, 0, 0), 0},     {MakeColorRef(255, 255, 0), 60}, {MakeColorRef(0, 255, 0), 120},
                        {MakeColorRef(0, 255, 255), 180}, {MakeColorRef(0, 0, 255), 240}, {MakeColorRef(255, 0, 255), 300},
                        {MakeColorRef(255, 0, 128), 330}, {0xFFFFFF, 0},                   {0x808080, 0},
                        {0xB4DCDC, 60}};
  // Equal channels have no hue and give 0. 0xB4DCDC holds red in its low byte: red and green are
  // 0xDC and blue is 0xB4, which is a pale yellow at 60. For (255, 0, 128) the formula gives about
  // -30, which wraps round to 330.
  for (const Case& c : cases) EXPECT_EQ(CSaveManager::Hue(c.colour), c.hue) << std::hex << c.colour;
}

TEST(SaveManager, CaptionsTooltipsAndColumnsOfBothModes) {
  struct Mode { int load; const char* caption; const char* first; const char* apply; bool applyShown; };
  const Mode modes[] = {{0, "セーブするファイルを選択して下さい", "セーブ", "データを保存", true},
                        {1, "ロードするファイルを選択して下さい", "ロード", "データを読込", false}};
  for (const Mode& m : modes) {
    EmptyFolder target;
    SystemData system{};
    CSaveManager manager(target, system, m.load);
    ScriptedDialogView view(SaveManagerDialog(), manager, nullptr, nullptr);
    // The view must be opened before its texts, tooltips and columns are read.
    view.Open();
    DialogSnapshot s = view.Snapshot();
    EXPECT_EQ(s.caption, m.caption);
    EXPECT_EQ(view.Text(kSaveButton), m.first);
    EXPECT_EQ(view.Tooltip(kSaveApply), m.apply);
    for (const DialogSnapshotControl& c : s.controls) {
      if (c.id == kSaveApply) {
        // In load mode the apply button is hidden, although it still has its own tooltip.
        EXPECT_EQ(c.visible, m.applyShown);
      }
    }
    // These controls carry the same tooltips in both modes, so the table stands apart from Mode.
    const struct { int id; const char* tip; } tips[] = {
        {1059, "コメント入力領域"},   {1060, "コメントを決定"},   {1061, "重要度順に並び替え"},
        {1062, "番号順に並び替え"},   {1063, "設定色順に並び替え"}, {1064, "日付順に並び替え"},
        {1067, "データを保存してゲームに戻る"}, {1069, "選択中のデータを削除"}, {1070, "データの色を設定"},
        {1071, "戻る"}};
    for (const auto& t : tips) EXPECT_EQ(view.Tooltip(t.id), t.tip) << t.id;
    const std::vector<DialogListColumn>* columns = view.ListColumns(kSaveList);
    // Stops the test before the pointer is used; the size check then guards the three indexes
    // below.
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->size(), 3u);
    EXPECT_EQ((*columns)[0].title, "NO");
    EXPECT_EQ((*columns)[1].title, "ｾｰﾌﾞ日付");
    EXPECT_EQ((*columns)[2].title, "ｼﾅﾘｵ名");
    // Only the sum is compared, 375 in total, so the split between the columns is not fixed here.
    EXPECT_EQ((*columns)[0].width + (*columns)[1].width + (*columns)[2].width, 50 + 115 + 210);
    // The stored sort (0 = number) is shown.
    EXPECT_TRUE(view.Checked(kSaveSortNumber));
  }
}
