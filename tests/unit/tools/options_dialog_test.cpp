// The options dialog through the headless scripted view: the private copy, 更新, 取り消し and
// 初期値, every page's controls and what they store, tooltips, and the font list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "font_config.h"
#include "persist/system_data.h"
#include "platform/headless/scripted_dialog_view.h"
#include "platform/messages.h"
#include "base/byte_codec.h"
#include "resources/script_files.h"
#include "text/font_draw.h"
#include "text/font_families.h"
#include "tools/options_dialog.h"

namespace {

// Gives the serialized record, so two states can be compared as a whole instead of field by field.
std::vector<uint8_t> Bytes(const SystemData& d) {
  std::vector<uint8_t> out(SystemData::kSize);
  d.Serialize(out.data());
  return out;
}

// The header line is followed by one line per speaker: red, green, blue, then the name.
// SetDefaults takes the speakers from here.
CMemoryScriptFiles NameCsv() {
  CMemoryScriptFiles files;
  files.Add("name.csv", "r,g,b,name\r\n255,0,0,ヒナタ,\r\n0,0,255,ミナト,\r\n");
  return files;
}

// A running options dialog over a settings record with defaults and two speakers.
class OptionsDialogTest : public testing::Test {
 protected:
  void SetUp() override { SetDefaults(live, false, &files); }

  // Opens at page, with a colour chooser that answers `colour` (cancel when it is −1) and
  // records what it was asked.
  void Open(int page) {
    OptionsDialogDeps deps;
    deps.files = &files;
    // The order is relied on: tests select and expect rows by number, with IPAGothic as row 1 and
    // VL Gothic as row 2.
    deps.listFamilies = [] { return std::vector<std::string>{"FamilyA", "IPAGothic", "VL Gothic"}; };
    // Gives the same answer for any name, so a stored face that is not in the list leads to row 1.
    deps.matchFamily = [](const std::string&) { return std::string("IPAGothic"); };
    dialog = std::make_unique<COptionsDialog>(live, page, deps);
    // The chooser captures this and reads colour when it is called, so a test can change the
    // answer after the dialog is open.
    view = std::make_unique<ScriptedDialogView>(OptionsDialog(), *dialog, nullptr, [this](COLORREF initial, COLORREF& chosen) {
      askedInitial = initial;
      if (colour < 0) return false;
      chosen = static_cast<COLORREF>(colour);
      return true;
    });
    view->Open();
  }

  // Changes something on every page.
  void ChangeEveryPage() {
    // Each page is shown before its controls are used, because ids repeat between pages: 1035, for
    // one, is on pages 1 and 2.
    ASSERT_TRUE(view->ShowTabPage(1));
    ASSERT_TRUE(view->Click(kFontBold));
    ASSERT_TRUE(view->SelectRows(kFontList, {2}));
    ASSERT_TRUE(view->ShowTabPage(2));
    // Position 10 is stored as 0, since the speed scale runs the other way round from the slider.
    ASSERT_TRUE(view->MoveSlider(kMessageSpeed, 10));
    ASSERT_TRUE(view->Click(kMessageAutoMode));
    // Activating a speaker row calls the chooser, so colour ends up as the second speaker's
    // colour.
    ASSERT_TRUE(view->ActivateRow(kMessageSpeakerList, 1));
    ASSERT_TRUE(view->ShowTabPage(3));
    ASSERT_TRUE(view->TypeText(kWindowRedEdit, "200"));
    ASSERT_TRUE(view->MoveSlider(kWindowOpacity, 30));
    ASSERT_TRUE(view->Click(kWindowShown));
    ASSERT_TRUE(view->ShowTabPage(4));
    ASSERT_TRUE(view->MoveSlider(kSoundBgm, 40));
    ASSERT_TRUE(view->Click(kSoundAllMute));
  }

  CMemoryScriptFiles files = NameCsv();
  // Declared before dialog, which works on this record, so the record outlives it.
  SystemData live;
  std::unique_ptr<COptionsDialog> dialog;
  // Declared after dialog, so at the end of a test the view goes before the logic it refers to.
  std::unique_ptr<ScriptedDialogView> view;
  // Signed, so that −1 can mean cancel beside the colour values, which are not negative.
  long colour = 0x00FF00;
  COLORREF askedInitial = 0;
};

TEST_F(OptionsDialogTest, CancelEscapeAndTheCloseBoxLeaveTheLiveSettingsAsTheyWere) {
  // Taken once before the loop: live must still equal it after each round, so a change leaking
  // from one round would also fail the later ones.
  const std::vector<uint8_t> before = Bytes(live);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Open(1);
    ChangeEveryPage();
    if (way == 0) {
      ASSERT_TRUE(view->Click(kOptionsCancel));
    } else if (way == 1) {
      ASSERT_TRUE(view->ReleaseKey(VK_ESCAPE));
    } else {
      dialog->OnClose();
    }
    EXPECT_TRUE(view->Ended());
    // The close box and Escape report the same result as the cancel button.
    EXPECT_EQ(view->Result(), IDCANCEL);
    EXPECT_FALSE(dialog->Applied());
    EXPECT_EQ(Bytes(live), before);
  }
}

TEST_F(OptionsDialogTest, ApplyPutsEveryPageIntoTheLiveSettingsButNotTheDisplayMode) {
  live.displayMode = 1;
  Open(1);
  ChangeEveryPage();
  // The record the dialog edits says full screen too; a change there would not switch the screen.
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_TRUE(dialog->Applied());
  EXPECT_EQ(view->Result(), IDOK);
  EXPECT_EQ(live.bold, 1);
  EXPECT_STREQ(live.fontFace, "VL Gothic");
  // The slider was moved to 10 and the stored value is 10 − 10 = 0. In the same way the music
  // slider at 40 is stored as a volume of 100 − 40 = 60.
  EXPECT_EQ(live.textSpeed, 0);
  EXPECT_EQ(live.autoMode, 1);
  EXPECT_EQ(live.speakerColours[1], 0x00FF00);
  EXPECT_EQ(live.windowColour[0], 200);
  EXPECT_EQ(live.windowOpacity, 30);
  EXPECT_EQ(live.windowShown, 0);
  EXPECT_EQ(live.bgmVolume, 60);
  EXPECT_EQ(live.allMute, 1);
  // The three single mutes were not clicked; ticking the box for all of them set them.
  EXPECT_EQ(live.bgmMute + live.seMute + live.voiceMute, 3);
  EXPECT_EQ(live.displayMode, 1);
}

TEST_F(OptionsDialogTest, DefaultsResetEveryPageButKeepTheHistory) {
  // The seen marks, the sort direction and the reserved field must survive the reset. The fields
  // from bold down to the speaker name are moved off their defaults so that the reset can be seen.
  live.MarkSeen(7);
  live.MarkSeen(2047);
  live.saveSortDirection = 1;
  live.reserved10768 = 5;
  live.bold = 1;
  live.windowOpacity = 10;
  live.bgmVolume = 90;
  live.textSpeed = 8;
  CopyField(live.speakerNames[0], SystemData::kSpeakerNameSize, "別人");
  Open(3);
  ASSERT_TRUE(view->Click(kOptionsDefaults));
  // The shown page is made anew from the defaults.
  EXPECT_EQ(view->SliderPosition(kWindowOpacity), 128);
  EXPECT_EQ(view->Text(kWindowOpacityEdit), "128");
  ASSERT_TRUE(view->ShowTabPage(2));
  // The default speed is 1, shown at 10 − 1 = 9.
  EXPECT_EQ(view->SliderPosition(kMessageSpeed), 9);
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_EQ(live.bold, 0);
  EXPECT_EQ(live.windowOpacity, 128);
  EXPECT_EQ(live.bgmVolume, 0);
  EXPECT_EQ(live.textSpeed, 1);
  // The name comes back from name.csv, not from what the record held before.
  EXPECT_STREQ(live.speakerNames[0], "ヒナタ");
  EXPECT_TRUE(live.Seen(7));
  EXPECT_TRUE(live.Seen(2047));
  EXPECT_EQ(live.saveSortDirection, 1);
  EXPECT_EQ(live.reserved10768, 5);
}

TEST_F(OptionsDialogTest, TypedWindowValuesAreClampedAndMoveTheirSliders) {
  Open(3);
  const struct {
    int edit;
    const char* typed;
    const char* shown;
    int value;
  } cases[] = {
      {kWindowRedEdit, "300", "255", 255}, {kWindowGreenEdit, "-5", "0", 0},   {kWindowBlueEdit, "77", "77", 77},
      {kWindowOpacityEdit, "99999999", "255", 255}, {kWindowRedEdit, "", "", 255},  // an emptied box keeps the value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(view->TypeText(c.edit, c.typed));
    EXPECT_EQ(view->Text(c.edit), c.shown);
    // Each edit box on this page has an id one above that of its slider, so edit − 1 is the
    // slider.
    EXPECT_EQ(view->SliderPosition(c.edit - 1), c.value);
  }
  // The other direction: moving the slider rewrites the box, and the 12 replaces the 0 that −5 was
  // clamped to.
  ASSERT_TRUE(view->MoveSlider(kWindowGreen, 12));
  EXPECT_EQ(view->Text(kWindowGreenEdit), "12");
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_EQ(live.windowColour[0], 255);
  EXPECT_EQ(live.windowColour[1], 12);
  EXPECT_EQ(live.windowColour[2], 77);
  EXPECT_EQ(live.windowOpacity, 255);
}

TEST_F(OptionsDialogTest, AllMuteTicksTheThreeAndUntickingOneUnticksIt) {
  Open(4);
  ASSERT_TRUE(view->Click(kSoundAllMute));
  for (int mute : {kSoundBgmMute, kSoundSeMute, kSoundVoiceMute}) EXPECT_TRUE(view->Checked(mute)) << mute;
  // Unticking one box clears the box for all but leaves the other two ticked.
  ASSERT_TRUE(view->Click(kSoundBgmMute));
  EXPECT_FALSE(view->Checked(kSoundAllMute));
  EXPECT_TRUE(view->Checked(kSoundSeMute));
  // With two of the three still ticked, this click ticks the box for all again, so the next one
  // can turn everything off.
  ASSERT_TRUE(view->Click(kSoundAllMute));
  ASSERT_TRUE(view->Click(kSoundAllMute));  // off again: the three follow
  for (int mute : {kSoundBgmMute, kSoundSeMute, kSoundVoiceMute}) EXPECT_FALSE(view->Checked(mute)) << mute;
  // One mute alone is stored as itself and does not set allMute.
  ASSERT_TRUE(view->Click(kSoundVoiceMute));
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_EQ(live.allMute, 0);
  EXPECT_EQ(live.voiceMute, 1);
  EXPECT_EQ(live.bgmMute + live.seMute, 0);
}

TEST_F(OptionsDialogTest, SlidersShowAndStoreTheReversedScales) {
  // Speeds and delays are shown as 10 minus the stored value, so 3 appears at 7, 0 at 10 and 10 at
  // 0. Volumes are shown as 100 minus it, so 25 appears at 75.
  live.textSpeed = 3;
  live.autoDelay = 0;
  live.autoDelayVoice = 10;
  live.seVolume = 25;
  Open(2);
  EXPECT_EQ(view->SliderPosition(kMessageSpeed), 7);
  EXPECT_EQ(view->SliderPosition(kMessageAutoDelay), 10);
  EXPECT_EQ(view->SliderPosition(kMessageAutoDelayVoice), 0);
  ASSERT_TRUE(view->MoveSlider(kMessageAutoDelayVoice, 4));
  ASSERT_TRUE(view->ShowTabPage(4));
  EXPECT_EQ(view->SliderPosition(kSoundSe), 75);
  ASSERT_TRUE(view->MoveSlider(kSoundVoice, 100));
  ASSERT_TRUE(view->MoveSlider(kSoundSe, 0));
  ASSERT_TRUE(view->Click(kOptionsApply));
  // The same rule on the way back: position 4 stores 6, position 100 stores a volume of 0, and
  // position 0 stores 100.
  EXPECT_EQ(live.autoDelayVoice, 6);
  EXPECT_EQ(live.voiceVolume, 0);
  EXPECT_EQ(live.seVolume, 100);
}

TEST_F(OptionsDialogTest, SpeakerRowsStopAtTheFirstEmptyNameAndAreColouredByTheirSpeaker) {
  const struct {
    int names;
    // Index of a name left empty, or −1 for none. With 40 names and a gap at 5 the list has 5
    // rows, although more names follow the gap.
    int gapAt;
    int rows;
  } cases[] = {{2, -1, 2}, {40, -1, 40}, {40, 5, 5}, {0, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    // Clears the names of the case before; otherwise the last case, which sets none, would still
    // find old ones.
    std::memset(live.speakerNames, 0, sizeof live.speakerNames);
    for (int i = 0; i < c.names; ++i) {
      std::string name = "speaker" + std::to_string(i);
      CopyField(live.speakerNames[i], SystemData::kSpeakerNameSize, i == c.gapAt ? "" : name.c_str());
      // A different colour for each speaker, so a row painted with its neighbour's colour is
      // noticed.
      live.speakerColours[i] = 0x102030 + i;
    }
    Open(2);
    DialogSnapshot s = view->Snapshot();
    int lists = 0;
    for (const DialogSnapshotControl& control : s.controls) {
      // The id alone does not settle which control this is, as ids repeat between pages, so the
      // kind is checked too.
      if (control.id != kMessageSpeakerList || control.kind != DialogControlKind::kList) continue;
      ++lists;
      ASSERT_EQ(static_cast<int>(control.rows.size()), c.rows);
      for (int r = 0; r < c.rows; ++r) {
        EXPECT_EQ(control.rows[r].content.background, static_cast<COLORREF>(0x102030 + r));
        // The text has the inverse of the row's colour so that it stands out: 0x102030 gives
        // 0xEFDFCF. The mask drops the top byte, which the inversion fills with ones.
        EXPECT_EQ(control.rows[r].content.textColour, static_cast<COLORREF>(~(0x102030 + r) & 0xFFFFFF));
      }
    }
    // Without this count the loop would pass having checked nothing if the list were absent.
    EXPECT_EQ(lists, 1);
  }
  // Two speakers again (the last case left none).
  CopyField(live.speakerNames[0], SystemData::kSpeakerNameSize, "a");
  CopyField(live.speakerNames[1], SystemData::kSpeakerNameSize, "b");
  live.speakerColours[0] = 0x102030;
  Open(2);
  // A double click asks for a colour, starting from white; a cancelled chooser changes nothing.
  colour = -1;
  ASSERT_TRUE(view->ActivateRow(kMessageSpeakerList, 0));
  // White is offered although the speaker's own colour is 0x102030.
  EXPECT_EQ(askedInitial, 0xFFFFFFu);
  colour = 0x0000FF;
  ASSERT_TRUE(view->ActivateRow(kMessageSpeakerList, 1));
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_EQ(live.speakerColours[0], 0x102030);
  EXPECT_EQ(live.speakerColours[1], 0x0000FF);
}

TEST_F(OptionsDialogTest, ReadColourControlsFollowTheirCheckBox) {
  Open(2);
  EXPECT_FALSE(view->Click(kMessageReadColourButton));  // disabled while the box is clear
  ASSERT_TRUE(view->Click(kMessageReadColourOn));
  // The whole dialog as text. Between the two snapshots only the colour button is clicked, so a
  // difference comes from that choice.
  const std::string before = FormatDialogSnapshot(view->Snapshot());
  colour = MakeColorRef(10, 20, 30);
  ASSERT_TRUE(view->Click(kMessageReadColourButton));
  EXPECT_NE(FormatDialogSnapshot(view->Snapshot()), before);  // the swatch shows the new colour
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_EQ(live.readColourOn, 1);
  EXPECT_EQ(live.readColour[0], 10);
  EXPECT_EQ(live.readColour[1], 20);
  EXPECT_EQ(live.readColour[2], 30);
}

TEST_F(OptionsDialogTest, OpensCentredOverTheMainWindow) {
  OptionsDialogDeps deps;
  deps.listFamilies = [] { return std::vector<std::string>{}; };
  deps.owner = HostRect{100, 50, 901, 701};
  COptionsDialog logic(live, 1, deps);
  ScriptedDialogView v(OptionsDialog(), logic, nullptr, nullptr);
  v.Open();
  // The owner's middle is (100 + 901) / 2 = 500 and (50 + 701) / 2 = 375, both rounded down.
  EXPECT_EQ(v.X(), 500 - OptionsDialog().width / 2);
  EXPECT_EQ(v.Y(), 375 - OptionsDialog().height / 2);
}

TEST_F(OptionsDialogTest, OpensAtTheAskedPageAndSelectsTheStoredOrMatchedFace) {
  for (int page = 1; page <= 4; ++page) {
    // Open makes a new dialog each time, so the tab seen is the one asked for and not one left
    // from the round before.
    Open(page);
    EXPECT_EQ(view->CurrentTab(), page);
  }
  CopyField(live.fontFace, sizeof live.fontFace, "VL Gothic");
  Open(1);
  EXPECT_EQ(view->SelectedListRows(kFontList), std::vector<int>{2});
  // A face that is not installed: the family fontconfig would draw it with.
  CopyField(live.fontFace, sizeof live.fontFace, "ＭＳ ゴシック");
  Open(1);
  EXPECT_EQ(view->SelectedListRows(kFontList), std::vector<int>{1});
  // Applying with row 1 merely shown as the match must leave the stored name alone.
  ASSERT_TRUE(view->Click(kOptionsApply));
  EXPECT_STREQ(live.fontFace, "ＭＳ ゴシック");  // only a choice of the player stores a name
}

TEST_F(OptionsDialogTest, EveryControlHasItsTooltipOnItsPage) {
  const struct {
    int page, id;
    const char* text;
  } tips[] = {
      {1, 1033, "フォントのタイプ設定です。"},
      {1, 1034, "文字のアンチエイリアス設定です。"},
      {1, 1035, "文字の影付設定です。"},
      {1, 1036, "文字の太字設定です。"},
      {1, 1037, "文字の縁取り設定です。"},
      {1, 1053, "設定フォントの表示領域です。"},
      {2, 1040, "キャラクター別セリフ色適用の設定です。"},
      {2, 1035, "キャラクター別セリフ色の設定です。"},
      {2, 1037, "テキスト表示速度の設定です。"},
      {2, 1044, "音声あり自動改頁速度の設定です。"},
      {2, 1038, "音声なし自動改頁速度の設定です。"},
      {2, 1041, "自動改頁の設定です。"},
      {2, 1042, "既読色表示の設定です。"},
      {2, 1036, "既読色の設定です。"},
      {3, 1042, "メッセージウィンドウの表非表示を設定します。"},
      {3, 1043, "ウィンドウの赤の色合を設定します。"},
      {3, 1049, "ウィンドウの緑の色合を設定します。"},
      {3, 1051, "ウィンドウの青の色合を設定します。"},
      {3, 1053, "ウィンドウの透明度を設定します。"},
      {3, 1044, "ウィンドウの赤の色合を設定します。数値は0～255の間で設定してください。"},
      {3, 1050, "ウィンドウの緑の色合を設定します。数値は0～255の間で設定してください。"},
      {3, 1052, "ウィンドウの青の色合を設定します。数値は0～255の間で設定してください。"},
      {3, 1054, "ウィンドウの透明度を設定します。数値は0～255の間で設定してください。"},
      {3, 1055, "設定されているウィンドウ色です"},
      {4, 1045, "ＢＧＭのボリューム設定です。"},
      {4, 1047, "効果音のボリューム設定です。"},
      {4, 1049, "音声のボリューム設定です。"},
      {4, 1046, "ＢＧＭのミュート設定です。"},
      {4, 1048, "効果音のミュート設定です。"},
      {4, 1050, "音声のミュート設定です。"},
      {4, 1051, "サウンド全体のミュート設定です。"},
      {4, 1052, "音声が再生中はＢＧＭの音量を下げる。"},
  };
  Open(1);
  for (const auto& t : tips) {
    SCOPED_TRACE(t.id);
    // The page has to be shown first, since the same id has another tooltip elsewhere: 1035 is the
    // shadow box on page 1 and the speaker colours on page 2.
    view->ShowTab(t.page);
    EXPECT_EQ(view->Tooltip(t.id), t.text);
  }
  // The check boxes' tooltips name what each box sets.
  view->ShowTab(1);
  EXPECT_EQ(view->Text(kFontShadow), "影付き");
  EXPECT_EQ(view->Text(kFontBold), "太字");
}

TEST_F(OptionsDialogTest, TheVolumePictureIsShownAtItsSize) {
  Open(4);
  for (const DialogSnapshotControl& c : view->Snapshot().controls) {
    if (c.id == kSoundPicture) {
      // The picture's text begins with width x height and a colon, which is seven characters here.
      EXPECT_EQ(c.value.substr(0, 7), "260x29:");
    }
  }
}

// The sample: the window colour behind, the text drawn over it in each look; every box changes it.
TEST(OptionsDialogSample, EveryLookBoxRedrawsTheSampleOverTheWindowColour) {
  // Has to be ready before the font object is set up, so that the sample is drawn with this one
  // face whatever else is installed.
  fixture::PrivateFontConfig fonts({fixture::kIpaGothicFile});
  ASSERT_TRUE(fonts.Ready());
  CMemoryScriptFiles files = NameCsv();
  SystemData live;
  SetDefaults(live, false, &files);
  live.windowColour[0] = 10, live.windowColour[1] = 40, live.windowColour[2] = 90;
  // The boxes toggle, so this one starts from a known state.
  live.antiAlias = 0;
  auto sample = [](ScriptedDialogView& v) {
    for (const DialogSnapshotControl& c : v.Snapshot().controls)
      if (c.id == kFontSample && c.kind == DialogControlKind::kPicture) return c.value;
    return std::string();
  };
  // Without a font object the sample is the window colour alone.
  {
    COptionsDialog blank(live, 1, OptionsDialogDeps{});
    ScriptedDialogView v(OptionsDialog(), blank, nullptr, nullptr);
    v.Open();
    std::vector<uint8_t> solid(static_cast<size_t>(kFontSampleWidth) * kFontSampleHeight * 3);
    // Pictures are blue first, so the window colour 10, 40, 90 is laid down as 90, 40, 10.
    for (size_t i = 0; i < solid.size(); i += 3) solid[i] = 90, solid[i + 1] = 40, solid[i + 2] = 10;
    EXPECT_EQ(sample(v), DescribePicture(solid.data(), kFontSampleWidth, kFontSampleHeight));
  }
  CFontDraw font;
  font.Init();
  OptionsDialogDeps deps;
  deps.font = &font;
  COptionsDialog dialog(live, 1, deps);
  ScriptedDialogView view(OptionsDialog(), dialog, nullptr, nullptr);
  view.Open();
  std::vector<std::string> seen = {sample(view)};
  for (int box : {kFontAntiAlias, kFontShadow, kFontBold, kFontOutline}) {
    // The clicks add up, since no box is set back: the fifth picture has all four changes in it.
    ASSERT_TRUE(view.Click(box));
    seen.push_back(sample(view));
  }
  // std::unique drops only neighbouring duplicates, so the pictures are sorted first. It returns
  // the end exactly when all five differ.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// The installed families: Japanese ones only, without vertical-writing "@" families.
TEST(FontFamilies, JapaneseFamiliesWithoutVerticalOnes) {
  char pattern[] = "/tmp/krv_families_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string dir = pattern;
  const std::string fonts = dir + "/fonts";
  ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
  // Two faces with Japanese and one without, linked into a directory of their own so that
  // fontconfig finds nothing else.
  for (const char* file : {fixture::kIpaGothicFile, fixture::kVlGothicFile, fixture::kDejaVuSansFile}) {
    const std::string f = file;
    ASSERT_EQ(symlink(file, (fonts + "/" + f.substr(f.rfind('/') + 1)).c_str()), 0);
  }
  // VL Gothic is seen as a vertical-writing family, as Windows names them.
  const std::string conf = dir + "/fonts.conf";
  // The configuration keeps its cache inside the temporary directory too, and renames one family
  // as the files are scanned.
  std::FILE* out = std::fopen(conf.c_str(), "w");
  ASSERT_TRUE(out);
  std::fprintf(out,
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
               "  <dir>%s</dir>\n  <cachedir>%s/cache</cachedir>\n"
               "  <match target=\"scan\"><test name=\"family\"><string>VL Gothic</string></test>\n"
               "    <edit name=\"family\" mode=\"assign\" binding=\"same\"><string>@VL Gothic</string></edit></match>\n"
               "</fontconfig>\n",
               fonts.c_str(), dir.c_str());
  std::fclose(out);
  const char* old = getenv("FONTCONFIG_FILE");
  // Copied before setenv, which may make the pointer from getenv invalid. After that, old only
  // tells whether the variable was set.
  const std::string previous = old ? old : "";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  // Fontconfig keeps the configuration it has loaded, so a changed variable has no effect until it
  // is initialised again.
  ASSERT_TRUE(FcInitReinitialize());
  const std::vector<std::string> families = ListJapaneseFamilies();
  const std::string matched = MatchJapaneseFamily("ＭＳ ゴシック");
  const std::string exact = MatchJapaneseFamily("IPAGothic");
  // The variable is put back before the second initialisation, which reads it, so later tests in
  // this process get their usual fonts. The results were already taken above.
  if (old) setenv("FONTCONFIG_FILE", previous.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  FcInitReinitialize();
  std::string remove = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(remove.c_str()), 0);

  // One family is left of three: DejaVu Sans has no Japanese, and VL Gothic now carries the "@" of
  // a vertical one.
  EXPECT_EQ(families, std::vector<std::string>{"IPAGothic"});
  // The name asked for is not among the linked fonts, so the match falls to the one family that
  // can be listed.
  EXPECT_EQ(matched, "IPAGothic");
  EXPECT_EQ(exact, "IPAGothic");
}

}  // namespace
