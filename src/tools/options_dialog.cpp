/*
 * Builds the options dialog's four tabbed pages and runs them against an IDialogView. The handlers
 * edit copy_, a private copy of the settings, and only the apply button writes it back to live_;
 * the cancel button, Escape and closing the window leave live_ alone. page_ selects which fill
 * method and which command handler run, so a page's controls are loaded from copy_ when its tab is
 * opened. OnInit has to come first, because the other handlers reach the dialog through the view_
 * it stores.
 */
#include "tools/options_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/messages.h"
#include "resources/dib.h"
#include "base/byte_codec.h"
#include "text/font_draw.h"
#include "text/font_families.h"
#include "tools/dialog_placement.h"
#include "tools/volume_picture.h"

namespace {

// Labels share this one id, since no handler ever looks them up.
constexpr int kStatic = -1;
// Top of the three message sliders. The settings run the other way from the slider, so loading and
// storing both subtract from this value.
constexpr int kMessageSliderMax = 10;
// Top of the volume sliders, which are reversed in the same way as the message sliders: a stored
// 30 is shown at position 70, and position 70 is stored as 30.
constexpr int kVolumeSliderMax = 100;
// Top of the window page's colour and opacity sliders. These are stored as shown, without
// reversal.
constexpr int kColourMax = 255;
constexpr int kSwatchWidth = 60, kSwatchHeight = 28;
constexpr int kWindowSwatchWidth = 120, kWindowSwatchHeight = 56;
constexpr COLORREF kWhite = 0xFFFFFF;

// The sample text, two bytes a character, and where its characters go.
constexpr char kSampleText[] = "文字のサンプル";
// Character i starts at kSampleX + kSampleStep * i, so the seven characters begin at 20, 44, 68
// and so on up to 164. The shadow lies kShadowOffset to the right and below.
constexpr int kSampleX = 20, kSampleStep = 24, kSampleY = 60, kShadowOffset = 2;
// The sample is drawn at the story text's character size.
constexpr int kSampleCell = 21;

// Page 1 to 4 puts the control on that tab; 0 is for the controls outside the tabs, namely the tab
// strip itself and the three buttons at the bottom.
DialogControlSpec Control(int id, DialogControlKind kind, const char* text, int x, int y, int w, int h, int page,
                          const char* tooltip = "") {
  DialogControlSpec c = MakeDialogControl(id, kind, text, x, y, w, h);
  c.page = page;
  c.tooltip = tooltip;
  return c;
}

// The list counterpart of Control, for lists that belong to a page.
DialogControlSpec PlainList(int id, int x, int y, int w, int h, int page, const char* tooltip) {
  DialogControlSpec c = MakePlainList(id, x, y, w, h);
  c.page = page;
  c.tooltip = tooltip;
  return c;
}

void AddFontPage(std::vector<DialogControlSpec>& c) {
  using K = DialogControlKind;
  c.push_back(PlainList(kFontList, 16, 44, 240, 172, 1, "フォントのタイプ設定です。"));
  c.push_back(Control(kFontAntiAlias, K::kCheck, "ｱﾝﾁｴｲﾘｱｽ", 276, 64, 140, 24, 1, "文字のアンチエイリアス設定です。"));
  // Each box's tooltip names what the box itself sets.
  c.push_back(Control(kFontShadow, K::kCheck, "影付き", 276, 94, 140, 24, 1, "文字の影付設定です。"));
  c.push_back(Control(kFontBold, K::kCheck, "太字", 276, 124, 140, 24, 1, "文字の太字設定です。"));
  c.push_back(Control(kFontOutline, K::kCheck, "縁付き", 276, 154, 140, 24, 1, "文字の縁取り設定です。"));
  // The control is 2 larger each way than the bitmap DrawFontSample hands over. The other picture
  // controls keep the same margin, so change a picture's size through its constant and both
  // follow.
  c.push_back(Control(kFontSample, K::kPicture, "", 16, 228, kFontSampleWidth + 2, kFontSampleHeight + 2, 1,
                      "設定フォントの表示領域です。"));
}

void AddMessagePage(std::vector<DialogControlSpec>& c) {
  using K = DialogControlKind;
  c.push_back(Control(kMessageSpeakerColours, K::kCheck, "キャラクター別セリフ色", 16, 42, 260, 24, 2,
                      "キャラクター別セリフ色適用の設定です。"));
  c.push_back(PlainList(kMessageSpeakerList, 16, 68, 290, 128, 2, "キャラクター別セリフ色の設定です。"));
  struct Row {
    int id;
    const char* label;
    const char* tooltip;
  };
  const Row rows[] = {
      {kMessageSpeed, "テキスト表示速度", "テキスト表示速度の設定です。"},
      {kMessageAutoDelay, "自動改頁（音声なし）", "音声なし自動改頁速度の設定です。"},
      {kMessageAutoDelayVoice, "自動改頁（音声あり）", "音声あり自動改頁速度の設定です。"},
  };
  // The rows land at 206, 238 and 270, which leaves y at 302, just above the check box at 306. A
  // fourth row would need the controls below moved down.
  int y = 206;
  for (const Row& r : rows) {
    c.push_back(Control(kStatic, K::kLabel, r.label, 16, y + 3, 160, 20, 2));
    // The left end is labelled slow and the right end fast, while the stored number is smallest at
    // the fast end. That is why FillMessagePage and OnSlider reverse the position.
    c.push_back(Control(kStatic, K::kLabel, "遅", 178, y + 3, 18, 20, 2));
    c.push_back(Control(r.id, K::kSlider, "", 198, y, 180, 26, 2, r.tooltip));
    c.push_back(Control(kStatic, K::kLabel, "速", 384, y + 3, 18, 20, 2));
    y += 32;
  }
  c.push_back(Control(kMessageAutoMode, K::kCheck, "自動改頁", 16, 306, 200, 24, 2, "自動改頁の設定です。"));
  c.push_back(Control(kMessageReadColourOn, K::kCheck, "既読色", 16, 340, 110, 24, 2, "既読色表示の設定です。"));
  c.push_back(Control(kMessageReadColourButton, K::kButton, "既読色の設定", 130, 338, 130, 28, 2,
                      "既読色の設定です。"));
  c.push_back(Control(kMessageReadColourSwatch, K::kPicture, "", 272, 338, kSwatchWidth + 2, kSwatchHeight + 2, 2));
}

void AddWindowPage(std::vector<DialogControlSpec>& c) {
  using K = DialogControlKind;
  c.push_back(Control(kWindowShown, K::kCheck, "ウィンドウ表示", 16, 42, 220, 24, 3,
                      "メッセージウィンドウの表非表示を設定します。"));
  struct Row {
    int slider, edit;
    const char* label;
    const char* sliderTip;
    const char* editTip;
  };
  const Row rows[] = {
      {kWindowRed, kWindowRedEdit, "赤", "ウィンドウの赤の色合を設定します。",
       "ウィンドウの赤の色合を設定します。数値は0～255の間で設定してください。"},
      {kWindowGreen, kWindowGreenEdit, "緑", "ウィンドウの緑の色合を設定します。",
       "ウィンドウの緑の色合を設定します。数値は0～255の間で設定してください。"},
      {kWindowBlue, kWindowBlueEdit, "青", "ウィンドウの青の色合を設定します。",
       "ウィンドウの青の色合を設定します。数値は0～255の間で設定してください。"},
      {kWindowOpacity, kWindowOpacityEdit, "透明度", "ウィンドウの透明度を設定します。",
       "ウィンドウの透明度を設定します。数値は0～255の間で設定してください。"},
  };
  // Four rows at 80, 116, 152 and 188 end at 224, and the swatch starts at 226.
  int y = 80;
  for (const Row& r : rows) {
    c.push_back(Control(kStatic, K::kLabel, r.label, 16, y + 3, 64, 20, 3));
    c.push_back(Control(r.slider, K::kSlider, "", 82, y, 240, 26, 3, r.sliderTip));
    // The edit box's id has to be its slider's id plus one, as FillWindowPage, OnTextChanged and
    // OnSlider step between the two by adding or subtracting 1.
    c.push_back(Control(r.edit, K::kEdit, "", 334, y, 64, 24, 3, r.editTip));
    y += 36;
  }
  c.push_back(Control(kStatic, K::kLabel, "ウィンドウ色", 16, 240, 100, 20, 3));
  c.push_back(Control(kWindowSwatch, K::kPicture, "", 120, 226, kWindowSwatchWidth + 2, kWindowSwatchHeight + 2, 3,
                      "設定されているウィンドウ色です"));
}

void AddSoundPage(std::vector<DialogControlSpec>& c) {
  using K = DialogControlKind;
  struct Row {
    int slider, mute;
    const char* label;
    const char* sliderTip;
    const char* muteTip;
  };
  const Row rows[] = {
      {kSoundBgm, kSoundBgmMute, "BGM", "ＢＧＭのボリューム設定です。", "ＢＧＭのミュート設定です。"},
      {kSoundSe, kSoundSeMute, "SE", "効果音のボリューム設定です。", "効果音のミュート設定です。"},
      {kSoundVoice, kSoundVoiceMute, "VOICE", "音声のボリューム設定です。", "音声のミュート設定です。"},
  };
  // Rows at 52, 92 and 132 end at 172, above the picture at 178.
  int y = 52;
  for (const Row& r : rows) {
    c.push_back(Control(kStatic, K::kLabel, r.label, 16, y + 3, 60, 20, 4));
    c.push_back(Control(r.slider, K::kSlider, "", 78, y, 230, 26, 4, r.sliderTip));
    c.push_back(Control(r.mute, K::kCheck, "ﾐｭｰﾄ", 322, y, 90, 24, 4, r.muteTip));
    y += 40;
  }
  c.push_back(Control(kSoundPicture, K::kPicture, "", 62, 178, kSoundPictureWidth + 2, kSoundPictureHeight + 2, 4));
  c.push_back(Control(kSoundAllMute, K::kCheck, "全ｻｳﾝﾄﾞﾐｭｰﾄ", 16, 232, 260, 24, 4, "サウンド全体のミュート設定です。"));
  c.push_back(Control(kSoundLowerBgm, K::kCheck, "音声再生中はBGMの音量を下げる", 16, 264, 340, 24, 4,
                      "音声が再生中はＢＧＭの音量を下げる。"));
}

// The leading number of an edit box's text; false when it holds no digit yet.
bool LeadingNumber(const std::string& text, long& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  // A lone sign or an empty text stops here, so a user who has only typed "-" so far is not read
  // as having entered 0.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long v = 0;
  // Capping at each digit keeps a long run of digits from overflowing: v is at most 100000 before
  // the next step, so v * 10 + 9 stays at 1000009 or less. The cap is far above the 255 the caller
  // clamps to, so it doesn't alter the result.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 100000L);
  value = negative ? -v : v;
  return true;
}

}  // namespace

// The template is built once, on the first call, and the returned reference stays valid for later
// calls.
const DialogTemplate& OptionsDialog() {
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.id = kOptionsDialog;
    t.caption = "オプション設定";
    t.width = 430;
    t.height = 440;
    // The order of these names matches the page numbers 1 to 4 used by the Add functions and by
    // the switches on page_.
    t.tabPages = {"フォント", "メッセージ", "ウィンドウ", "サウンド"};
    using K = DialogControlKind;
    t.controls.push_back(Control(kOptionsTabs, K::kTabs, "", 8, 8, 414, 26, 0));
    AddFontPage(t.controls);
    AddMessagePage(t.controls);
    AddWindowPage(t.controls);
    AddSoundPage(t.controls);
    t.controls.push_back(Control(kOptionsDefaults, K::kButton, "初期値", 8, 400, 100, 30, 0));
    t.controls.push_back(Control(kOptionsApply, K::kButton, "更新", 214, 400, 100, 30, 0));
    t.controls.push_back(Control(kOptionsCancel, K::kButton, "取り消し", 322, 400, 100, 30, 0));
    return t;
  }();
  return dialog;
}

// page is forced into 1 to 4, so 0 opens the font page and 9 the sound page. copy_ starts as a
// snapshot of live, and later changes to live don't reach it.
COptionsDialog::COptionsDialog(SystemData& live, int page, const OptionsDialogDeps& deps)
    : live_(live), copy_(live), page_(std::clamp(page, 1, 4)), deps_(deps),
      voiceReplayAtOpening_(live.voiceReplayLoops) {
  // A caller may supply its own font lookups; the real ones are used only where none was given.
  if (!deps_.listFamilies) deps_.listFamilies = ListJapaneseFamilies;
  if (!deps_.matchFamily) deps_.matchFamily = MatchJapaneseFamily;
}

// Stores the view before anything else, since FillPage and the methods under it use view_. The
// frame size has to be read before centring, because CentreOver works out the position from it.
void COptionsDialog::OnInit(IDialogView& view) {
  view_ = &view;
  if (!deps_.owner.Empty()) {
    int width = 0, height = 0, x = 0, y = 0;
    view.GetFrameSize(width, height);
    CentreOver(deps_.owner, width, height, x, y);
    view.SetPosition(x, y);
  }
  view.ShowTab(page_);
  FillPage();
}

// Refills the page from copy_, so edits made earlier on that tab reappear although they haven't
// been applied.
void COptionsDialog::OnTab(int page) {
  page_ = std::clamp(page, 1, 4);
  FillPage();
}

// page_ is kept within 1 to 4 by its two clamps, so the default case stands for page 4.
void COptionsDialog::FillPage() {
  switch (page_) {
    case 1: FillFontPage(); break;
    case 2: FillMessagePage(); break;
    case 3: FillWindowPage(); break;
    default: FillSoundPage(); break;
  }
}

// ---- page 1, font ----

void COptionsDialog::FillFontPage() {
  IDialogView& v = *view_;
  // Kept as a member because OnListSelection uses the selected row as an index into it. The rows
  // must therefore be built in the same order, without skipping a name.
  families_ = deps_.listFamilies();
  v.SetListColumns(kFontList, {{"フォント", 236}});
  std::vector<DialogListRow> rows;
  for (const std::string& name : families_) rows.push_back(DialogListRow{{name}, false, kWhite, 0});
  v.SetListRows(kFontList, rows);
  // The stored face, or the family fontconfig draws it with when that name is not installed.
  auto at = std::find(families_.begin(), families_.end(), std::string(copy_.fontFace));
  // The fallback only chooses which row is highlighted; copy_.fontFace keeps the stored name until
  // the user picks a row. If neither name is in the list, nothing is selected.
  if (at == families_.end()) at = std::find(families_.begin(), families_.end(), deps_.matchFamily(copy_.fontFace));
  if (at != families_.end()) v.SelectListRows(kFontList, {static_cast<int>(at - families_.begin())});
  v.SetChecked(kFontAntiAlias, copy_.antiAlias != 0);
  v.SetChecked(kFontShadow, copy_.shadow != 0);
  v.SetChecked(kFontBold, copy_.bold != 0);
  v.SetChecked(kFontOutline, copy_.outline != 0);
  DrawFontSample();
}

// Paints the sample text over the window colour with the settings in copy_ and hands the pixels to
// the view. It runs after each change on the font page, so the sample shows choices that are not
// applied yet.
void COptionsDialog::DrawFontSample() {
  CDIB sample;
  sample.Create(kFontSampleWidth, kFontSampleHeight, 1, 24);
  // Without a bitmap there is nothing to draw on, and the control keeps the picture it had.
  if (!sample.bits) return;
  // Clamped because the stored values are 32-bit and the cast to a byte would wrap: 256 would turn
  // into 0.
  const int r = std::clamp(copy_.windowColour[0], 0, 255), g = std::clamp(copy_.windowColour[1], 0, 255),
            b = std::clamp(copy_.windowColour[2], 0, 255);
  for (int y = 0; y < kFontSampleHeight; ++y)
    for (int x = 0; x < kFontSampleWidth; ++x) {
      uint8_t* p = sample.Pixel(x, y);
      // 24-bit pixels are stored blue first, while windowColour holds red first.
      p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
    }
  // With no font supplied, the sample shows just the background colour.
  if (CFontDraw* font = deps_.font) {
    // Antialiasing and outline are combined into one style value, so the case with both set has to
    // be tested before either alone.
    const int look = copy_.antiAlias && copy_.outline ? CFontDraw::kOutlinedAntiAliased
                     : copy_.antiAlias                ? CFontDraw::kAntiAliased
                     : copy_.outline                  ? CFontDraw::kOutlined
                                                      : CFontDraw::kPlain;
    font->SetWeight(copy_.bold ? 10 : 0);
    // Takes two bytes per step and stops when the first of a pair is zero. The sample text must
    // hold nothing but two-byte characters, or the step would pass over the terminator.
    for (int i = 0; kSampleText[2 * i] != '\0'; ++i) {
      const char character[3] = {kSampleText[2 * i], kSampleText[2 * i + 1], '\0'};
      const int x = kSampleX + kSampleStep * i;
      font->SetSize(kSampleCell, kSampleCell);
      font->SetFace(copy_.fontFace);
      // The shadow is drawn before the character so that the white text covers it where they
      // overlap. It follows the antialias setting but is never outlined.
      if (copy_.shadow) {
        font->SetStyle(copy_.antiAlias ? CFontDraw::kAntiAliased : CFontDraw::kPlain);
        font->SetColor(0, 0, 0);
        font->SetPos(x + kShadowOffset, kSampleY + kShadowOffset);
        font->DrawStringDC(&sample, character);
      }
      // Style, colour and position are set again here because the shadow step may have changed all
      // three.
      font->SetStyle(look);
      font->SetColor(255, 255, 255);
      font->SetPos(x, kSampleY);
      font->DrawStringDC(&sample, character);
    }
  }
  std::vector<uint8_t> bgr(static_cast<size_t>(kFontSampleWidth) * kFontSampleHeight * 3);
  // Rows of a 24-bit DIB are padded to a multiple of four bytes, while bgr is tightly packed.
  // Copying row by row through Pixel leaves the padding out.
  for (int y = 0; y < kFontSampleHeight; ++y)
    std::memcpy(&bgr[static_cast<size_t>(y) * kFontSampleWidth * 3], sample.Pixel(0, y), kFontSampleWidth * 3);
  view_->SetPicture(kFontSample, bgr.data(), kFontSampleWidth, kFontSampleHeight);
}

void COptionsDialog::FontCommand(int id) {
  IDialogView& v = *view_;
  switch (id) {
    case kFontAntiAlias: copy_.antiAlias = v.Checked(id) ? 1 : 0; break;
    case kFontShadow: copy_.shadow = v.Checked(id) ? 1 : 0; break;
    case kFontBold: copy_.bold = v.Checked(id) ? 1 : 0; break;
    case kFontOutline: copy_.outline = v.Checked(id) ? 1 : 0; break;
    // Other ids return here, which skips a needless redraw of the sample.
    default: return;
  }
  DrawFontSample();
}

// ---- page 2, message ----

DialogListRow COptionsDialog::SpeakerRow(int speaker) const {
  // The mask drops the top byte, which is not part of a COLORREF's red, green and blue.
  const COLORREF colour = static_cast<COLORREF>(copy_.speakerColours[speaker]) & 0xFFFFFF;
  // The second colour is the complement of the first, so the two contrast: 0x0000FF, pure red, is
  // paired with 0xFFFF00. The mask is needed again because ~ also sets the top byte.
  return DialogListRow{{copy_.speakerNames[speaker]}, false, colour, ~colour & 0xFFFFFF};
}

void COptionsDialog::FillMessagePage() {
  IDialogView& v = *view_;
  v.SetChecked(kMessageSpeakerColours, copy_.speakerColoursOn != 0);
  v.SetListColumns(kMessageSpeakerList, {{"キャラクター", 270}});
  std::vector<DialogListRow> rows;
  // Stops at the first empty name, so row numbers equal speaker indexes. With names at 0, 1 and 3,
  // only rows 0 and 1 are shown.
  for (int i = 0; i < SystemData::kSpeakers && copy_.speakerNames[i][0] != '\0'; ++i) rows.push_back(SpeakerRow(i));
  // OnListActivate checks against this count before it uses a row as an index into speakerColours.
  speakerRows_ = static_cast<int>(rows.size());
  v.SetListRows(kMessageSpeakerList, rows);
  const struct {
    int id;
    int32_t value;
  } sliders[] = {{kMessageSpeed, copy_.textSpeed},
                 {kMessageAutoDelay, copy_.autoDelay},
                 {kMessageAutoDelayVoice, copy_.autoDelayVoice}};
  for (const auto& s : sliders) {
    v.SetSliderRange(s.id, 0, kMessageSliderMax);
    // A stored 3 goes to position 7. A value outside 0 to 10 is clamped for display only; copy_
    // keeps it until the slider is moved.
    v.SetSliderPosition(s.id, kMessageSliderMax - std::clamp(static_cast<int>(s.value), 0, kMessageSliderMax));
  }
  v.SetChecked(kMessageAutoMode, copy_.autoMode != 0);
  v.SetChecked(kMessageReadColourOn, copy_.readColourOn != 0);
  // The button and swatch are usable only while the read colour is on. MessageCommand repeats this
  // pair when the check box changes.
  v.SetEnabled(kMessageReadColourButton, copy_.readColourOn != 0);
  v.SetEnabled(kMessageReadColourSwatch, copy_.readColourOn != 0);
  ShowReadColour();
}

void COptionsDialog::ShowReadColour() {
  ShowSwatch(kMessageReadColourSwatch, copy_.readColour[0], copy_.readColour[1], copy_.readColour[2], kSwatchWidth,
             kSwatchHeight);
}

// Fills a whole picture with one colour, packed blue first. Each part is cut to a byte, so callers
// must pass 0 to 255; ShowWindowColour clamps for that reason.
void COptionsDialog::ShowSwatch(int id, int r, int g, int b, int width, int height) {
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < bgr.size(); i += 3) {
    bgr[i] = static_cast<uint8_t>(b);
    bgr[i + 1] = static_cast<uint8_t>(g);
    bgr[i + 2] = static_cast<uint8_t>(r);
  }
  view_->SetPicture(id, bgr.data(), width, height);
}

// The chooser starts from white each time, not from the current colour, and its sixteen custom
// colours are not kept between calls. On false the callers leave the setting as it was.
bool COptionsDialog::ChooseColour(COLORREF& chosen) {
  COLORREF custom[16];
  std::fill(custom, custom + 16, kWhite);
  return view_->ChooseColour(kWhite, custom, chosen);
}

void COptionsDialog::MessageCommand(int id) {
  IDialogView& v = *view_;
  switch (id) {
    case kMessageSpeakerColours: copy_.speakerColoursOn = v.Checked(id) ? 1 : 0; break;
    case kMessageAutoMode: copy_.autoMode = v.Checked(id) ? 1 : 0; break;
    case kMessageReadColourOn:
      copy_.readColourOn = v.Checked(id) ? 1 : 0;
      v.SetEnabled(kMessageReadColourButton, copy_.readColourOn != 0);
      v.SetEnabled(kMessageReadColourSwatch, copy_.readColourOn != 0);
      break;
    case kMessageReadColourButton: {
      COLORREF chosen = 0;
      if (!ChooseColour(chosen)) break;
      // A COLORREF has red in its lowest byte and blue in its third, so 0x0080FF is split into
      // 255, 128 and 0.
      copy_.readColour[0] = static_cast<uint8_t>(chosen & 0xFF);
      copy_.readColour[1] = static_cast<uint8_t>((chosen >> 8) & 0xFF);
      copy_.readColour[2] = static_cast<uint8_t>((chosen >> 16) & 0xFF);
      ShowReadColour();
      break;
    }
    default: break;
  }
}

// ---- page 3, window ----

int32_t* COptionsDialog::WindowValue(int id) {
  switch (id) {
    case kWindowRed:
    case kWindowRedEdit: return &copy_.windowColour[0];
    case kWindowGreen:
    case kWindowGreenEdit: return &copy_.windowColour[1];
    case kWindowBlue:
    case kWindowBlueEdit: return &copy_.windowColour[2];
    case kWindowOpacity:
    case kWindowOpacityEdit: return &copy_.windowOpacity;
    default: return nullptr;
  }
}

void COptionsDialog::FillWindowPage() {
  IDialogView& v = *view_;
  v.SetChecked(kWindowShown, copy_.windowShown != 0);
  for (int slider : {kWindowRed, kWindowGreen, kWindowBlue, kWindowOpacity}) {
    // The slider and the edit box get the same clamped number, so they agree even if the stored
    // value is out of range.
    const int value = std::clamp(static_cast<int>(*WindowValue(slider)), 0, kColourMax);
    v.SetSliderRange(slider, 0, kColourMax);
    v.SetSliderPosition(slider, value);
    v.SetText(slider + 1, std::to_string(value).c_str());  // each edit box follows its slider's id
  }
  ShowWindowColour();
}

void COptionsDialog::ShowWindowColour() {
  ShowSwatch(kWindowSwatch, std::clamp(copy_.windowColour[0], 0, 255), std::clamp(copy_.windowColour[1], 0, 255),
             std::clamp(copy_.windowColour[2], 0, 255), kWindowSwatchWidth, kWindowSwatchHeight);
}

// The check box is the only control handled here; sliders and edit boxes arrive through OnSlider
// and OnTextChanged.
void COptionsDialog::WindowCommand(int id) {
  if (id == kWindowShown) copy_.windowShown = view_->Checked(id) ? 1 : 0;
}

// ---- page 4, sound ----

void COptionsDialog::FillSoundPage() {
  IDialogView& v = *view_;
  const struct {
    int slider, mute;
    int32_t level, muted;
  } rows[] = {{kSoundBgm, kSoundBgmMute, copy_.bgmVolume, copy_.bgmMute},
              {kSoundSe, kSoundSeMute, copy_.seVolume, copy_.seMute},
              {kSoundVoice, kSoundVoiceMute, copy_.voiceVolume, copy_.voiceMute}};
  for (const auto& r : rows) {
    v.SetSliderRange(r.slider, 0, kVolumeSliderMax);
    // The level is reversed, so a stored 0 puts the slider at 100 and a stored 100 puts it at 0.
    v.SetSliderPosition(r.slider, kVolumeSliderMax - std::clamp(static_cast<int>(r.level), 0, kVolumeSliderMax));
    v.SetChecked(r.mute, r.muted != 0);
  }
  v.SetChecked(kSoundAllMute, copy_.allMute != 0);
  v.SetChecked(kSoundLowerBgm, copy_.lowerMusicDuringVoice != 0);
  const std::vector<uint8_t> picture = DrawVolumePicture(kSoundPictureWidth, kSoundPictureHeight);
  v.SetPicture(kSoundPicture, picture.data(), kSoundPictureWidth, kSoundPictureHeight);
}

void COptionsDialog::SoundCommand(int id) {
  IDialogView& v = *view_;
  const int on = v.Checked(id) ? 1 : 0;
  switch (id) {
    case kSoundBgmMute:
    case kSoundSeMute:
    case kSoundVoiceMute:
      (id == kSoundBgmMute ? copy_.bgmMute : id == kSoundSeMute ? copy_.seMute : copy_.voiceMute) = on;
      // Turning a single mute off also ends the all-mute state, since not everything is muted any
      // more. Turning one on leaves allMute as it is, even when the other two are already on.
      if (!on) {
        v.SetChecked(kSoundAllMute, false);
        copy_.allMute = 0;
      }
      break;
    case kSoundAllMute:
      // The all-mute box sets the three single mutes as well, in both directions. Clearing it
      // unmutes all three, including one that was muted on its own before.
      copy_.allMute = copy_.bgmMute = copy_.seMute = copy_.voiceMute = on;
      for (int mute : {kSoundBgmMute, kSoundSeMute, kSoundVoiceMute}) v.SetChecked(mute, on != 0);
      break;
    case kSoundLowerBgm: copy_.lowerMusicDuringVoice = on; break;
    default: break;
  }
}

// ---- the player's actions ----

void COptionsDialog::OnCommand(int id) {
  switch (id) {
    case kOptionsApply: {
      // The display mode follows the screen, which the dialog does not switch.
      const int32_t displayMode = live_.displayMode;
      // Overwrites the whole structure, which is why the display mode is saved first: copy_ still
      // holds the mode from when the dialog opened.
      live_ = copy_;
      live_.displayMode = displayMode;
      applied_ = true;
      view_->EndDialog(IDOK);
      return;
    }
    case kOptionsCancel: view_->EndDialog(IDCANCEL); return;
    case kOptionsDefaults:
      // Resets copy_ only, so the defaults still need the apply button and can be cancelled. Only
      // the current page is refilled; the others read copy_ when their tabs are opened.
      SetDefaults(copy_, true, deps_.files);
      FillPage();
      return;
    default: break;
  }
  switch (page_) {
    case 1: FontCommand(id); break;
    case 2: MessageCommand(id); break;
    case 3: WindowCommand(id); break;
    default: SoundCommand(id); break;
  }
}

void COptionsDialog::OnListSelection(int id) {
  if (page_ != 1 || id != kFontList) return;
  const std::vector<int> rows = view_->SelectedListRows(id);
  // An empty selection keeps the current face, and the size check keeps the row within families_.
  if (rows.empty() || rows.front() >= static_cast<int>(families_.size())) return;
  // The size passed is that of the destination array, as family names in the list can have any
  // length.
  CopyField(copy_.fontFace, sizeof copy_.fontFace, families_[rows.front()].c_str());
  DrawFontSample();
}

// Opens the colour chooser for the activated speaker. The row bound matters because row is used
// directly as an index into speakerColours.
void COptionsDialog::OnListActivate(int id, int row) {
  if (page_ != 2 || id != kMessageSpeakerList || row < 0 || row >= speakerRows_) return;
  COLORREF chosen = 0;
  if (!ChooseColour(chosen)) return;
  copy_.speakerColours[row] = static_cast<int32_t>(chosen & 0xFFFFFF);
  // Only the changed row is replaced, so the list doesn't have to be filled again.
  view_->SetListRow(id, row, SpeakerRow(row));
}

// Carries a typed number to the setting, the slider and the swatch. "300" becomes 255 and "-5"
// becomes 0, and the box is rewritten to match.
void COptionsDialog::OnTextChanged(int id) {
  if (page_ != 3) return;
  int32_t* value = WindowValue(id);
  // WindowValue also answers for slider ids, so these are turned away here; otherwise id - 1 below
  // would not name the matching slider.
  if (!value || id == kWindowRed || id == kWindowGreen || id == kWindowBlue || id == kWindowOpacity) return;
  long typed = 0;
  // A box emptied to type a new number keeps the value until a digit comes.
  if (!LeadingNumber(view_->Text(id), typed)) return;
  const int clamped = static_cast<int>(std::clamp(typed, 0L, static_cast<long>(kColourMax)));
  *value = clamped;
  const std::string shown = std::to_string(clamped);
  // The text is replaced only when it differs from the accepted number, so a plain entry such as
  // "128" is left undisturbed while the user types. "007" is rewritten as "7".
  if (view_->Text(id) != shown) view_->SetText(id, shown.c_str());
  view_->SetSliderPosition(id - 1, clamped);
  ShowWindowColour();
}

// Stores a slider move in copy_. Pages 2 and 4 reverse the position, just as their fill methods
// do, and the two sides must stay matched or a value would flip each time its page is reopened.
void COptionsDialog::OnSlider(int id, int position) {
  switch (page_) {
    case 2: {
      // Position 10, the fast end, is stored as 0, and position 0 as 10.
      const int32_t stored = kMessageSliderMax - std::clamp(position, 0, kMessageSliderMax);
      if (id == kMessageSpeed) copy_.textSpeed = stored;
      else if (id == kMessageAutoDelay) copy_.autoDelay = stored;
      else if (id == kMessageAutoDelayVoice) copy_.autoDelayVoice = stored;
      break;
    }
    case 3:
      if (int32_t* value = WindowValue(id); value && (id == kWindowRed || id == kWindowGreen || id == kWindowBlue ||
                                                      id == kWindowOpacity)) {
        *value = std::clamp(position, 0, kColourMax);
        // Brings the edit box into line with its slider. If the view reports this as a text
        // change, OnTextChanged reads the same number back and leaves the text alone, so the two
        // handlers don't chase each other.
        view_->SetText(id + 1, std::to_string(*value).c_str());
        ShowWindowColour();
      }
      break;
    case 4: {
      const int32_t stored = kVolumeSliderMax - std::clamp(position, 0, kVolumeSliderMax);
      if (id == kSoundBgm) copy_.bgmVolume = stored;
      else if (id == kSoundSe) copy_.seVolume = stored;
      else if (id == kSoundVoice) copy_.voiceVolume = stored;
      break;
    }
    default: break;
  }
}

// Escape ends the dialog with the same result as the cancel button, so the edits in copy_ are
// dropped.
void COptionsDialog::OnKey(int virtualKey) {
  if (virtualKey == VK_ESCAPE) view_->EndDialog(IDCANCEL);
}

void COptionsDialog::OnClose() { view_->EndDialog(IDCANCEL); }
