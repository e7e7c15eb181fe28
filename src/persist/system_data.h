// The system data: every user setting, the speaker table, the seen-picture flags and the
// values of the system-wide variables, kept as "sys/system.dat", a fixed 26972-byte
// little-endian record written field by field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IScriptFiles;
class IScriptVariables;

struct SystemData {
  static constexpr size_t kSize = 26972;
  static constexpr int kSpeakers = 40;
  static constexpr int kSpeakerNameSize = 260;
  static constexpr int kSeenPictures = 2048;
  static constexpr int kVariables = 2000;

  int32_t displayMode = 0;  // 0 window, 1 full screen
  int32_t reserved4[8] = {};
  uint8_t speakerColoursOn = 0;
  char fontFace[35] = {};
  int32_t antiAlias = 0;
  int32_t bold = 0;
  int32_t shadow = 0;
  int32_t outline = 0;
  uint8_t reservedColour[3] = {};
  uint8_t reserved91 = 0;
  int32_t textSpeed = 0;  // 0 fastest … 10
  int32_t autoMode = 0;
  int32_t autoDelay = 0;       // 0–10, without voice
  int32_t autoDelayVoice = 0;  // 0–10, after a voice
  int32_t readColourOn = 0;
  uint8_t readColour[3] = {};
  uint8_t reserved115 = 0;
  int32_t speakerColours[kSpeakers] = {};  // red | green << 8 | blue << 16
  char speakerNames[kSpeakers][kSpeakerNameSize] = {};
  int32_t windowShown = 0;
  int32_t windowColour[3] = {};
  int32_t windowOpacity = 0;
  int32_t seVolume = 0;  // 0 loudest … 100
  int32_t bgmVolume = 0;
  int32_t voiceVolume = 0;
  int32_t reserved10708 = 0;
  int32_t seMute = 0;
  int32_t bgmMute = 0;
  int32_t voiceMute = 0;
  int32_t reserved10724 = 0;
  int32_t allMute = 0;
  int32_t lowerMusicDuringVoice = 0;
  int32_t voiceReplayLoops = 0;
  int32_t cursorFollow = 0;
  int32_t effectsCut = 0;  // the effects switch: 1 cuts transitions and effects (shown at once)
  int32_t skipUnread = 0;
  uint8_t reserved10752[8] = {};
  int32_t saveSortKey = 0;
  int32_t saveSortDirection = 0;
  int32_t reserved10768 = 0;  // the save manager's last slot / the title's started-once word
  int32_t seenPictures[kSeenPictures] = {};
  int32_t systemVariables[kVariables] = {};
  int32_t namePlateFlag = 0;
  int32_t secondFlag = 0;

  void Serialize(uint8_t* out) const;  // exactly kSize bytes
  // Reads what is there (size may be short: the rest is left as it is); strings end terminated.
  void Deserialize(const uint8_t* in, size_t size);

  // Index 0–39 of the first speaker whose name equals name byte for byte, or −1 (always for
  // an empty name).
  int FindSpeaker(const char* name) const;
  // The seen-picture flag of a picture-archive entry; out-of-range indices are ignored.
  void MarkSeen(int pictureIndex);
  bool Seen(int pictureIndex) const;
};

// Fills the speaker table from the text of "name.csv" (heading line skipped; red, green,
// blue, name per line; at most 40 lines). The table is cleared first.
void LoadSpeakerTable(SystemData& data, const std::string& csv);

// Defaults; without keepHistory the whole record is cleared first, and the seen pictures and
// the words at 10764 and 10768 stay cleared. The speaker table comes from "name.csv" of files
// ("NAME.csv がありません" when it is missing; files may be null).
void SetDefaults(SystemData& data, bool keepHistory, IScriptFiles* files);

// "sys/system.dat" under the data directory. Missing → defaults. A short file gives the
// defaults and then the bytes present. The stored values of the "G_" variables go into the
// variable table. 1 when the file was read, 0 when defaults were taken.
int LoadSystemData(SystemData& data, const std::string& dataDirectory, IScriptVariables* variables,
                   IScriptFiles* files);
// The same from a file image already in memory.
void LoadSystemDataImage(SystemData& data, const uint8_t* bytes, size_t size, IScriptVariables* variables,
                         IScriptFiles* files);
// Copies the "G_" variables into the record and writes it (through a temporary file). 1, or 0
// when the file cannot be written (no message).
int SaveSystemData(SystemData& data, const std::string& dataDirectory, IScriptVariables* variables);
// The 26972 bytes SaveSystemData writes, with the "G_" variables copied into the record first.
std::vector<uint8_t> SystemDataImage(SystemData& data, IScriptVariables* variables);

std::string SystemDataPath(const std::string& dataDirectory);

// The flags behind the menu's toggle commands (40107 all sound, 40108 BGM, 40038 SE, 40043
// voice mute, 40040 effects, 40112 automatic page turning, 40113 skip unread, 40042 cursor
// follow, 40082 lower music during voices, 40083 and 1053 looping voice replay, 40084 name
// plates, 40085 the second display flag, 40104 message window shown). ToggleMenuFlag flips
// the flag and returns its new value (40107 also sets the three class mutes to it); both
// return −1 for a command that is not a toggle.
int ToggleMenuFlag(SystemData& data, int command);
int MenuFlag(const SystemData& data, int command);
