// The options dialog (dialog 109, "オプション設定"): the reader's settings on four tab pages —
// font, message, window, sound — edited on a private copy of the system data. 更新 puts the
// copy in place of the live settings, 取り消し forgets it, 初期値 resets it to the defaults
// (keeping the history of seen pictures and the save list's sort direction).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "persist/system_data.h"
#include "platform/dialog.h"
#include "platform/host.h"

class CFontDraw;
class IScriptFiles;

// Control ids of dialog 109 and its four pages (pages reuse ids, as their resources do).
enum OptionsControl {
  kOptionsApply = 1029,
  kOptionsCancel = 1030,
  kOptionsDefaults = 1031,
  kOptionsTabs = 1032,
  // page 1, font
  kFontList = 1033,
  kFontAntiAlias = 1034,
  kFontShadow = 1035,
  kFontBold = 1036,
  kFontOutline = 1037,
  kFontSample = 1053,
  // page 2, message
  kMessageSpeakerColours = 1040,
  kMessageSpeakerList = 1035,
  kMessageSpeed = 1037,
  kMessageAutoDelay = 1038,
  kMessageAutoDelayVoice = 1044,
  kMessageAutoMode = 1041,
  kMessageReadColourOn = 1042,
  kMessageReadColourButton = 1036,
  kMessageReadColourSwatch = 1039,
  // page 3, window
  kWindowShown = 1042,
  kWindowRed = 1043,
  kWindowRedEdit = 1044,
  kWindowGreen = 1049,
  kWindowGreenEdit = 1050,
  kWindowBlue = 1051,
  kWindowBlueEdit = 1052,
  kWindowOpacity = 1053,
  kWindowOpacityEdit = 1054,
  kWindowSwatch = 1055,
  // page 4, sound
  kSoundBgm = 1045,
  kSoundBgmMute = 1046,
  kSoundSe = 1047,
  kSoundSeMute = 1048,
  kSoundVoice = 1049,
  kSoundVoiceMute = 1050,
  kSoundAllMute = 1051,
  kSoundLowerBgm = 1052,
  kSoundPicture = 1079,
};

constexpr int kOptionsDialog = 109;
constexpr int kFontSampleWidth = 396, kFontSampleHeight = 110;
constexpr int kSoundPictureWidth = 260, kSoundPictureHeight = 29;

// The template of dialog 109 with its four pages.
const DialogTemplate& OptionsDialog();

struct OptionsDialogDeps {
  IScriptFiles* files = nullptr;  // "name.csv" for 初期値
  CFontDraw* font = nullptr;      // draws the font sample; none leaves the sample empty
  // The installed Japanese families (cp932) and the family a face name resolves to; the
  // installed fonts through fontconfig when not given.
  std::function<std::vector<std::string>()> listFamilies;
  std::function<std::string(const std::string&)> matchFamily;
  // The main window: the dialog opens centred over it (not placed when empty).
  HostRect owner;
};

class COptionsDialog : public IDialogLogic {
 public:
  // page: 1 font, 2 message, 3 window, 4 sound.
  COptionsDialog(SystemData& live, int page, const OptionsDialogDeps& deps);

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnListSelection(int id) override;
  void OnListActivate(int id, int row) override;
  void OnTextChanged(int id) override;
  void OnSlider(int id, int position) override;
  void OnTab(int page) override;
  void OnKey(int virtualKey) override;
  void OnClose() override;

  // True once 更新 has replaced the live settings.
  bool Applied() const { return applied_; }
  // The voice-replay flag as it was when the dialog opened.
  int VoiceReplayAtOpening() const { return voiceReplayAtOpening_; }
  const SystemData& Edited() const { return copy_; }
  int Page() const { return page_; }

 private:
  // Fills the shown page's controls from the copy (the page is made anew).
  void FillPage();
  void FillFontPage();
  void FillMessagePage();
  void FillWindowPage();
  void FillSoundPage();
  void DrawFontSample();
  void ShowSwatch(int id, int r, int g, int b, int width, int height);
  void ShowReadColour();
  void ShowWindowColour();
  DialogListRow SpeakerRow(int speaker) const;
  bool ChooseColour(COLORREF& chosen);
  void FontCommand(int id);
  void MessageCommand(int id);
  void WindowCommand(int id);
  void SoundCommand(int id);
  // The window page's value behind a slider or its edit box.
  int32_t* WindowValue(int id);

  SystemData& live_;
  SystemData copy_;
  int page_;
  OptionsDialogDeps deps_;
  IDialogView* view_ = nullptr;
  std::vector<std::string> families_;
  int speakerRows_ = 0;
  int voiceReplayAtOpening_ = 0;
  bool applied_ = false;
};
