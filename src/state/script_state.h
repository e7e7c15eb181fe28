// The running state of the story: what a saved game holds of the interpreter. It is written
// into and read from the fixed 77336-byte state block member by member (never as raw memory).
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/sound_record.h"
#include "state/layer_set.h"
#include "state/message_window_group.h"

struct CallFrame {
  char fileName[260] = {};
  int counter = 0;
};

// One text choice (kind 0) or picture choice (kind 1).
struct ChoiceRecord {
  uint8_t kind = 0;
  uint8_t number = 0;
  char label[32] = {};
  char text[150] = {};
  uint8_t r = 0, g = 0, b = 0;
};

struct WeatherSettings {
  int rainOn = 0, snowOn = 0, leafOn = 0;
  int rainCount = 0, snowCount = 0, leafCount = 0;
  int snowInterval = 32;
  char snowPicture[32] = "yuki.bmp";
  float cameraPosition[3] = {0.0f, 0.0f, -2.0f};
  float cameraDirection[3] = {0.0f, 0.0f, 0.0f};
  float wind[3] = {0.0f, 0.0f, 0.0f};
  float leafThreshold = 0.0f;
  int leafKind = 0;
  char maskName[32] = {};
};

struct ScriptState {
  static constexpr int kStackEntries = 100;
  static constexpr int kMaxDepth = 99;
  static constexpr int kChoices = 5;
  static constexpr int kChannels = 8;
  static constexpr int kSlots = 100;

  // script
  char fileName[32] = {};
  int counter = 0;  // index of the next statement
  char sceneName[32] = {};
  // call stack
  CallFrame callStack[kStackEntries];
  int depth = 0;
  // message windows
  MessageWindowGroup windows;
  // choices
  ChoiceRecord textChoices[kChoices];
  ChoiceRecord pictureChoices[kChoices];
  char choiceMask[32] = {};
  int choiceRunning = 0;
  // sound
  SoundChannelRecord channels[kChannels];
  // scene
  LayerSet pending;
  LayerSet shown;
  ImageSlotRecord slots[kSlots];
  WeatherSettings weather;
  // flags
  int waitIcon = 0;
  int lock = 0;
  int windowDisplay = 0;
  int systemIcon = 0;
  uint32_t syncStart = 0;
  int choiceState = 0;  // 0 none, 1 text choice, 2 picture choice

  // Every member to its start-of-game value.
  void Reset();
};

// The saved block and the offsets that other records rely on.
namespace state_layout {
inline constexpr size_t kSize = 77336;
inline constexpr size_t kFileName = 0;
inline constexpr size_t kScriptPointer = 32;  // four zero bytes
inline constexpr size_t kCounter = 36;
inline constexpr size_t kSceneName = 40;
inline constexpr size_t kCallStack = 72;        // 100 × (260 + 4)
inline constexpr size_t kDepth = 26472;
inline constexpr size_t kFlags = 26476;         // 7 × 4, then reserved to 26540
inline constexpr size_t kChoices = 26540;       // 10 × 216, mask name, running flag
inline constexpr size_t kChoiceRecordSize = 216;
inline constexpr size_t kPendingSet = 28800;
inline constexpr size_t kShownSet = 34800;
inline constexpr size_t kLayerSetSize = 6000;   // 5968 used
inline constexpr size_t kWeather = 40800;       // 200 reserved
inline constexpr size_t kWindows = 41000;       // up to 71196
inline constexpr size_t kChannels = 71196;      // 8 × 40
inline constexpr size_t kChannelRecordSize = 40;
inline constexpr size_t kWindowParts = 71516;   // 8 × 28
inline constexpr size_t kSlotTable = 72516;     // 100 × 48
inline constexpr size_t kSlotRecordSize = 48;
}  // namespace state_layout

// Writes exactly state_layout::kSize bytes into block (which must hold that many).
void SerializeState(const ScriptState& state, uint8_t* block);
// Reads the block back; missing bytes (size below the block size) read as zero. Every string
// field comes back terminated.
void DeserializeState(ScriptState& state, const uint8_t* block, size_t size);
// The slot-table area alone (100 records of 48 bytes) at its place in a block.
void SerializeSlotTable(const ImageSlotRecord* slots, uint8_t* block);
