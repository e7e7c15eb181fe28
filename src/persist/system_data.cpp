/*
 * Holds the settings record in memory and converts it to and from its fixed byte layout. Loading
 * lays the file's bytes over the record, over defaults if the file is short, and then hands the
 * stored system variables to the variable table; saving collects them from the table before
 * serializing. The speaker table is part of the record, but defaults refill it from a CSV text.
 * Menu commands reach their flags through one shared lookup, so toggling and querying agree on
 * which field a command means.
 */
#include "persist/system_data.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "platform/paths.h"
#include "base/byte_codec.h"
#include "resources/script_files.h"
#include "base/script_messages.h"
#include "state/script_variables.h"

// The order and width of these writes are the file layout, and Deserialize must read in exactly
// the same order. The numbers in the reserved names are byte offsets: the fields before reserved91
// take 4 + 32 + 1 + 35 + 16 + 3 = 91 bytes. Inserting or resizing a field shifts everything after
// it and makes existing files unreadable.
void SystemData::Serialize(uint8_t* out) const {
  std::memset(out, 0, kSize);
  ByteWriter w(out, kSize);
  w.I32(displayMode);
  w.I32s(reserved4, std::size(reserved4));
  w.U8(speakerColoursOn);
  w.Bytes(fontFace, sizeof fontFace);
  w.I32(antiAlias);
  w.I32(bold);
  w.I32(shadow);
  w.I32(outline);
  w.Bytes(reservedColour, 3);
  w.U8(reserved91);
  w.I32(textSpeed);
  w.I32(autoMode);
  w.I32(autoDelay);
  w.I32(autoDelayVoice);
  w.I32(readColourOn);
  w.Bytes(readColour, 3);
  w.U8(reserved115);
  w.I32s(speakerColours, std::size(speakerColours));
  for (const auto& name : speakerNames) w.Bytes(name, sizeof name);
  w.I32(windowShown);
  w.I32s(windowColour, std::size(windowColour));
  w.I32(windowOpacity);
  w.I32(seVolume);
  w.I32(bgmVolume);
  w.I32(voiceVolume);
  w.I32(reserved10708);
  w.I32(seMute);
  w.I32(bgmMute);
  w.I32(voiceMute);
  w.I32(reserved10724);
  w.I32(allMute);
  w.I32(lowerMusicDuringVoice);
  w.I32(voiceReplayLoops);
  w.I32(cursorFollow);
  w.I32(effectsCut);
  w.I32(skipUnread);
  w.Bytes(reserved10752, sizeof reserved10752);
  w.I32(saveSortKey);
  w.I32(saveSortDirection);
  w.I32(reserved10768);
  w.I32s(seenPictures, std::size(seenPictures));
  w.I32s(systemVariables, std::size(systemVariables));
  w.I32(namePlateFlag);
  w.I32(secondFlag);
}

void SystemData::Deserialize(const uint8_t* in, size_t size) {
  // Fields wholly inside the bytes present are read; the others keep their values.
  std::vector<uint8_t> merged(kSize);
  // The current values go in first and the incoming bytes cover them, so the tail of a short image
  // keeps what the record held. With 96 bytes present, the fields up to textSpeed come from the
  // image and those from autoMode on stay. Bytes beyond kSize are ignored.
  Serialize(merged.data());
  std::memcpy(merged.data(), in, size < kSize ? size : kSize);
  ByteReader r(merged.data(), kSize);
  displayMode = r.I32();
  r.I32s(reserved4, std::size(reserved4));
  speakerColoursOn = r.U8();
  r.Text(fontFace, sizeof fontFace);
  antiAlias = r.I32();
  bold = r.I32();
  shadow = r.I32();
  outline = r.I32();
  r.Bytes(reservedColour, 3);
  reserved91 = r.U8();
  textSpeed = r.I32();
  autoMode = r.I32();
  autoDelay = r.I32();
  autoDelayVoice = r.I32();
  readColourOn = r.I32();
  r.Bytes(readColour, 3);
  reserved115 = r.U8();
  r.I32s(speakerColours, std::size(speakerColours));
  // Text rather than Bytes, so that a name filling its whole field still ends terminated, which
  // the strcmp in FindSpeaker relies on.
  for (auto& name : speakerNames) r.Text(name, sizeof name);
  windowShown = r.I32();
  r.I32s(windowColour, std::size(windowColour));
  windowOpacity = r.I32();
  seVolume = r.I32();
  bgmVolume = r.I32();
  voiceVolume = r.I32();
  reserved10708 = r.I32();
  seMute = r.I32();
  bgmMute = r.I32();
  voiceMute = r.I32();
  reserved10724 = r.I32();
  allMute = r.I32();
  lowerMusicDuringVoice = r.I32();
  voiceReplayLoops = r.I32();
  cursorFollow = r.I32();
  effectsCut = r.I32();
  skipUnread = r.I32();
  r.Bytes(reserved10752, sizeof reserved10752);
  saveSortKey = r.I32();
  saveSortDirection = r.I32();
  reserved10768 = r.I32();
  r.I32s(seenPictures, std::size(seenPictures));
  r.I32s(systemVariables, std::size(systemVariables));
  namePlateFlag = r.I32();
  secondFlag = r.I32();
}

int SystemData::FindSpeaker(const char* name) const {
  // An empty name would otherwise find the first unused entry.
  if (!name || name[0] == '\0') return -1;
  for (int i = 0; i < kSpeakers; ++i)
    if (std::strcmp(speakerNames[i], name) == 0) return i;
  return -1;
}

void SystemData::MarkSeen(int pictureIndex) {
  if (pictureIndex >= 0 && pictureIndex < kSeenPictures) seenPictures[pictureIndex] = 1;
}

bool SystemData::Seen(int pictureIndex) const {
  // Only the exact value 1 counts as seen; another number read from a file does not.
  return pictureIndex >= 0 && pictureIndex < kSeenPictures && seenPictures[pictureIndex] == 1;
}

namespace {

// Leading white space, an optional sign, digits; anything after them is ignored.
int LeadingNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Unsigned arithmetic wraps on too many digits, where signed overflow would be undefined. For
  // "-12", v reaches 12 and 0u - v converts to −12.
  uint32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + static_cast<uint32_t>(s[i++] - '0');
  return static_cast<int>(negative ? 0u - v : v);
}

}  // namespace

void LoadSpeakerTable(SystemData& data, const std::string& csv) {
  std::memset(data.speakerNames, 0, sizeof data.speakerNames);
  std::memset(data.speakerColours, 0, sizeof data.speakerColours);
  size_t pos = csv.find('\n');
  if (pos == std::string::npos) return;  // a heading alone
  ++pos;
  int entry = 0;
  while (pos < csv.size() && entry < SystemData::kSpeakers) {
    size_t end = csv.find('\n', pos);
    if (end == std::string::npos) end = csv.size();
    std::string line = csv.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines use up no entry, so the speakers stay consecutive.
    if (line.empty()) continue;
    std::string fields[4];
    size_t start = 0;
    // Splits at plain commas; quotes have no special meaning. A fourth comma ends the name, so
    // "255,128,0,Ann,x" gives "Ann". Fields missing from a short line stay empty and yield 0 or an
    // empty name, yet the line still takes an entry.
    for (int f = 0; f < 4; ++f) {
      const size_t comma = line.find(',', start);
      if (comma == std::string::npos) {
        fields[f] = line.substr(start);
        start = line.size();
        break;
      }
      fields[f] = line.substr(start, comma - start);
      start = comma + 1;
    }
    // Only the low byte is kept, so 256 becomes 0 and −1 becomes 255.
    const int red = LeadingNumber(fields[0]) & 0xFF;
    const int green = LeadingNumber(fields[1]) & 0xFF;
    const int blue = LeadingNumber(fields[2]) & 0xFF;
    // Red sits in the lowest byte: 255, 128, 0 gives 0x0080FF.
    data.speakerColours[entry] = red | green << 8 | blue << 16;
    CopyField(data.speakerNames[entry], SystemData::kSpeakerNameSize, fields[3].c_str());
    ++entry;
  }
}

// With keepHistory, only the fields not assigned below survive: seenPictures, saveSortDirection,
// reserved10752 and reserved10768. The system variables are cleared either way. A new field must
// be assigned here too, or a reset that keeps the history will leave it unchanged.
void SetDefaults(SystemData& data, bool keepHistory, IScriptFiles* files) {
  if (!keepHistory) data = SystemData{};
  static const int32_t kReserved[8] = {446, 324, 24, 18, 50, 300, 600, 200};
  data.displayMode = 0;
  std::memcpy(data.reserved4, kReserved, sizeof kReserved);
  data.speakerColoursOn = 0;
  CopyField(data.fontFace, sizeof data.fontFace, "ＭＳ ゴシック");
  data.antiAlias = 1;
  data.bold = 0;
  data.shadow = 0;
  data.outline = 0;
  data.reservedColour[0] = data.reservedColour[1] = data.reservedColour[2] = 255;
  data.reserved91 = 0;
  data.textSpeed = 1;
  data.autoMode = 0;
  data.autoDelay = 3;
  data.autoDelayVoice = 3;
  data.readColourOn = 0;
  data.readColour[0] = 0;
  data.readColour[1] = 255;
  data.readColour[2] = 255;
  data.reserved115 = 0;
  data.windowShown = 1;
  data.windowColour[0] = data.windowColour[1] = data.windowColour[2] = 0;
  data.windowOpacity = 128;
  data.seVolume = data.bgmVolume = data.voiceVolume = 0;
  data.reserved10708 = 0;
  data.seMute = data.bgmMute = data.voiceMute = 0;
  data.reserved10724 = 0;
  data.allMute = 0;
  data.lowerMusicDuringVoice = 1;
  data.voiceReplayLoops = 0;
  data.cursorFollow = 1;
  data.effectsCut = 0;
  data.skipUnread = 0;
  data.saveSortKey = 0;
  std::memset(data.systemVariables, 0, sizeof data.systemVariables);
  data.namePlateFlag = 1;
  data.secondFlag = 1;

  std::string csv;
  if (files && files->ReadFile("name.csv", csv) == IScriptFiles::kRead) {
    LoadSpeakerTable(data, csv);
  } else {
    // Null files and a failed read both end here. The clearing matters with keepHistory, where the
    // old speaker table would otherwise remain.
    std::memset(data.speakerNames, 0, sizeof data.speakerNames);
    std::memset(data.speakerColours, 0, sizeof data.speakerColours);
    ShowScriptMessage("NAME.csv がありません");
  }
}

std::string SystemDataPath(const std::string& dataDirectory) {
  return JoinPath(JoinPath(dataDirectory, "sys"), "system.dat");
}

int LoadSystemData(SystemData& data, const std::string& dataDirectory, IScriptVariables* variables,
                   IScriptFiles* files) {
  std::string bytes;
  if (!ReadWholeFile(SystemDataPath(dataDirectory), bytes)) {
    SetDefaults(data, false, files);
    return 0;
  }
  LoadSystemDataImage(data, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), variables, files);
  return 1;
}

void LoadSystemDataImage(SystemData& data, const uint8_t* bytes, size_t size, IScriptVariables* variables,
                         IScriptFiles* files) {
  // Defaults must come before Deserialize, which then covers them with the bytes present. A full
  // image replaces every field, so it needs none.
  if (size < SystemData::kSize) SetDefaults(data, false, files);
  data.Deserialize(bytes, size);
  if (variables) {
    const int count = variables->SlotCount();
    for (int i = 0; i < count && i < SystemData::kVariables; ++i)
      if (IsSystemVariableName(variables->SlotName(i))) variables->SetSlotValue(i, data.systemVariables[i]);
  }
}

// Changes data as well as reading it: the system variables are refreshed from the table first.
// Entries of other variables keep what the record held, and null variables leave them all alone.
std::vector<uint8_t> SystemDataImage(SystemData& data, IScriptVariables* variables) {
  if (variables) {
    const int count = variables->SlotCount();
    for (int i = 0; i < count && i < SystemData::kVariables; ++i)
      if (IsSystemVariableName(variables->SlotName(i))) data.systemVariables[i] = variables->SlotValue(i);
  }
  std::vector<uint8_t> bytes(SystemData::kSize);
  data.Serialize(bytes.data());
  return bytes;
}

int SaveSystemData(SystemData& data, const std::string& dataDirectory, IScriptVariables* variables) {
  // The image is built before the disk is touched, so data has the current variable values even
  // when the write fails.
  const std::vector<uint8_t> bytes = SystemDataImage(data, variables);
  const std::string folder = JoinPath(dataDirectory, "sys");
  if (!MakeDirectory(folder)) return 0;
  return WriteFileAtomically(SystemDataPath(dataDirectory), bytes.data(), bytes.size()) ? 1 : 0;
}

namespace {

// Returns a pointer into d, valid as long as d is, or null for a command that has no flag. A new
// toggle needs only a case here to work in both functions below.
int32_t* MenuFlagField(SystemData& d, int command) {
  switch (command) {
    case 40107: return &d.allMute;
    case 40108: return &d.bgmMute;
    case 40038: return &d.seMute;
    case 40043: return &d.voiceMute;
    case 40040: return &d.effectsCut;
    case 40112: return &d.autoMode;
    case 40113: return &d.skipUnread;
    case 40042: return &d.cursorFollow;
    case 40082: return &d.lowerMusicDuringVoice;
    case 40083:
    case 1053: return &d.voiceReplayLoops;
    case 40084: return &d.namePlateFlag;
    case 40085: return &d.secondFlag;
    case 40104: return &d.windowShown;
    default: return nullptr;
  }
}

}  // namespace

// Any non-zero flag turns to 0, and 0 turns to 1. With SE and BGM already muted, 40043 sets
// voiceMute and thereby allMute; sending it again clears both and leaves the other two muted.
int ToggleMenuFlag(SystemData& data, int command) {
  int32_t* flag = MenuFlagField(data, command);
  if (!flag) return -1;
  *flag = *flag ? 0 : 1;
  if (command == 40107) data.seMute = data.bgmMute = data.voiceMute = *flag;
  // "Everything muted" stays true to the three class mutes: off as soon as one is off, on once
  // all three are on, so that the next all-mute command does what its mark promises.
  if (command == 40108 || command == 40038 || command == 40043)
    data.allMute = data.seMute && data.bgmMute && data.voiceMute ? 1 : 0;
  return *flag;
}

int MenuFlag(const SystemData& data, int command) {
  // The cast only lets the lookup be shared; nothing is written through the pointer.
  const int32_t* flag = MenuFlagField(const_cast<SystemData&>(data), command);
  return flag ? (*flag ? 1 : 0) : -1;
}
