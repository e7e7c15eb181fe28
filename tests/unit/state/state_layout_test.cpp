/*
 * Pins down the byte layout that SerializeState writes and what DeserializeState makes of it.
 * Sample builds one state with recognisable values spread over its members, often at the last
 * index of an array so that a wrong record size shows. The tests read that state at fixed offsets,
 * send it through a round trip, and feed damaged and short blocks to the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "state/script_state.h"

namespace {

// Reads four bytes, lowest first: 04 03 02 01 gives 0x01020304. The top byte is widened to
// unsigned before the shift, since a value of 128 or more shifted by 24 does not fit a signed int.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

ScriptState Sample() {
  ScriptState s;
  s.Reset();
  std::strcpy(s.fileName, "main.txt");
  s.counter = 0x01020304;
  std::strcpy(s.sceneName, "第一話");
  s.depth = 2;
  std::strcpy(s.callStack[1].fileName, "sub.txt");
  s.callStack[1].counter = 77;
  std::strcpy(s.channels[0].fileName, "bgm01.ogg");
  s.channels[0].looping = 1;
  s.channels[7].loop = 1;
  std::strcpy(s.channels[7].fileName, "v.ogg");
  s.slots[0].refCount = 2;
  std::strcpy(s.slots[0].fileName, "指定無し");
  s.slots[0].r = 10;
  s.slots[0].g = 20;
  s.slots[0].b = 30;
  s.slots[0].width = 800;
  s.slots[99].height = 600;
  s.pending.layers[5].priority = -1;
  s.shown.scrollX = -100;
  s.windows.pages[2].cells[191].x = 9;
  s.windows.currentWindow = 2;
  s.weather.cameraPosition[2] = -3.5f;
  // Too large for a signed 32-bit integer, so the full unsigned range has to survive.
  s.syncStart = 0xFFFFFFF0u;
  s.textChoices[4].r = 7;
  return s;
}

TEST(StateLayout, FixedOffsetsHoldTheirMembers) {
  // The 0xAA filling exposes bytes that SerializeState leaves unwritten, which matters for the
  // zero check at the end.
  std::vector<uint8_t> block(state_layout::kSize, 0xAA);
  SerializeState(Sample(), block.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[0])), "main.txt");
  EXPECT_EQ(I32At(block, 32), 0);
  EXPECT_EQ(I32At(block, 36), 0x01020304);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[40])), "第一話");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[71196])), "bgm01.ogg");
  EXPECT_EQ(I32At(block, 71196 + 32), 1);
  EXPECT_EQ(I32At(block, 71196 + 36), 0);
  // Channel records are 40 bytes: a name, then looping at 32 and loop at 36. Channel 7 therefore
  // starts at 71196 + 280 = 71476.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[71196 + 7 * 40])), "v.ogg");
  EXPECT_EQ(I32At(block, 71196 + 7 * 40 + 36), 1);
  EXPECT_EQ(I32At(block, 72516), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[72516 + 4])), "指定無し");
  EXPECT_EQ(block[72516 + 36], 10);
  EXPECT_EQ(block[72516 + 37], 20);
  EXPECT_EQ(block[72516 + 38], 30);
  EXPECT_EQ(I32At(block, 72516 + 40), 800);
  // Slot records are 48 bytes, so this height lies at 72516 + 4752 + 44 = 77312 and ends at 77316,
  // where the zero tail begins.
  EXPECT_EQ(I32At(block, 72516 + 99 * 48 + 44), 600);
  for (size_t i = 72516 + 100 * 48; i < state_layout::kSize; ++i) EXPECT_EQ(block[i], 0) << i;
}

TEST(StateLayout, RoundTripKeepsEveryMember) {
  std::vector<uint8_t> first(state_layout::kSize), second(state_layout::kSize);
  const ScriptState original = Sample();
  SerializeState(original, first.data());
  ScriptState copy;
  DeserializeState(copy, first.data(), first.size());
  SerializeState(copy, second.data());
  // A member that SerializeState skipped would still leave both blocks equal, so the checks below
  // read the copy itself.
  EXPECT_EQ(first, second);
  EXPECT_EQ(copy.callStack[1].counter, 77);
  EXPECT_EQ(copy.pending.layers[5].priority, -1);
  EXPECT_EQ(copy.shown.scrollX, -100);
  EXPECT_EQ(copy.windows.pages[2].cells[191].x, 9);
  EXPECT_EQ(copy.windows.currentWindow, 2);
  EXPECT_FLOAT_EQ(copy.weather.cameraPosition[2], -3.5f);
  EXPECT_EQ(copy.syncStart, 0xFFFFFFF0u);
  EXPECT_EQ(copy.textChoices[4].r, 7);
  // Sample does not assign this member; 46 is a default that has to survive as well.
  EXPECT_EQ(copy.windows.parts[3].x, 46);
}

TEST(StateLayout, DamagedBlocksCannotOverrun) {
  // Fields without terminators come back terminated; counts are kept inside their arrays.
  std::vector<uint8_t> block(state_layout::kSize, 'x');
  ScriptState s;
  DeserializeState(s, block.data(), block.size());
  EXPECT_EQ(std::strlen(s.fileName), 31u);
  EXPECT_EQ(std::strlen(s.callStack[99].fileName), 259u);
  // Four 'x' bytes read as 0x78787878, far beyond any of these arrays, so counts and layer indices
  // must be brought into range.
  EXPECT_LE(s.depth, ScriptState::kMaxDepth);
  EXPECT_LE(s.windows.pages[0].cellCount, MessagePage::kMaxCells);
  for (int i : s.shown.order) EXPECT_TRUE(i >= 0 && i < LayerSet::kLayers);
  // A short block reads as zeros beyond its end.
  ScriptState shortState;
  // Forty bytes end exactly after counter, which occupies 36 to 39; sceneName starts at 40 and
  // must read as empty.
  DeserializeState(shortState, block.data(), 40);
  EXPECT_EQ(shortState.counter, 0x78787878);
  EXPECT_EQ(shortState.sceneName[0], '\0');
  EXPECT_EQ(shortState.depth, 0);
}

}  // namespace
