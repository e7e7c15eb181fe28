// Save files: the scrambling, the header, the thumbnail, the state block and the refusal of
// damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "persist/save_file.h"
#include "persist/saved_game.h"
#include "platform/paths.h"
#include "resources/script_files.h"
#include "script/script_program.h"
#include "script/variable_binding.h"
#include "state/script_state.h"
#include "script/variable_table.h"

namespace L = save_layout;

namespace {

std::string TempDir() {
  char pattern[] = "/tmp/krv_save_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// ASSERT_TRUE leaves the function with a plain return, so this helper has to be void. It ends only
// the helper; the calling test runs on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
}

// The names decide the kind: G_clear and g_seen count as system variables, with the prefix in
// either case, while flag and love belong to the game and travel with a save.
VariableTable Variables() {
  VariableTable v;
  v.LoadFromText("name,initial,min,max\r\nflag,0,0,100\r\nG_clear,0,0,100\r\ng_seen,0,0,100\r\nlove,5,0,100\r\n");
  return v;
}

// The statements of the scripts the game holds, as the loader asks for them.
StatementCounter Scripts() {
  // The loader uses the count to check a saved statement number, and -1 tells it that the script
  // does not exist.
  return [](const char* name) {
    if (std::string(name) != "main.txt") return -1;
    ScriptProgram program;
    program.Tokenize("one\r\n<KW>\r\ntwo\r\n<KW>\r\n");
    return program.Count();
  };
}

}  // namespace

TEST(Scramble, RoundTripsAndAdvancesEveryKeyByteByItsPosition) {
  std::vector<uint8_t> block(L::kStateBlockSize);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  std::vector<uint8_t> coded = block;
  Scramble(false, "mIr4S0lk", coded.data(), coded.size());
  EXPECT_NE(coded, block);
  Scramble(true, "mIr4S0lk", coded.data(), coded.size());
  EXPECT_EQ(coded, block);

  std::vector<uint8_t> zeros(32, 0);
  const std::string key = "ABCDEFGH";
  Scramble(false, key, zeros.data(), zeros.size());
  struct Case { size_t byte; int expected; };
  // Byte i gets key[i % 8] plus (i / 8) * (i % 8 + 1), because each pass over the key raises the
  // key byte at position p by p + 1. Byte 9 is position 1 in pass 1, so 'B' + 2; byte 15 is
  // position 7, so 'H' + 8.
  const Case cases[] = {{0, 'A'}, {8, 'A' + 1}, {16, 'A' + 2}, {9, 'B' + 2}, {1, 'B'}, {7, 'H'}, {15, 'H' + 8}};
  for (const Case& c : cases) EXPECT_EQ(zeros[c.byte], c.expected) << "byte " << c.byte;
  // A length that ends inside a pass over the key, both ways.
  std::vector<uint8_t> tail(29, 0);
  // 29 bytes are three full passes and five bytes of a fourth. Byte 24 is 'A' + 3 * 1 and byte 28
  // is 'E' + 3 * 5. The first 24 bytes match the longer block, so the coding of a byte does not
  // depend on the total length.
  Scramble(false, key, tail.data(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 24), std::vector<uint8_t>(zeros.begin(), zeros.begin() + 24));
  EXPECT_EQ(tail[24], 'A' + 3);
  EXPECT_EQ(tail[28], 'E' + 15);
  Scramble(true, key, tail.data(), tail.size());
  EXPECT_EQ(tail, std::vector<uint8_t>(29, 0));
  // Arithmetic wraps modulo 256.
  std::vector<uint8_t> high(1, 0xF0);
  Scramble(false, "\x7F", high.data(), 1);
  // 0xF0 + 0x7F is 0x16F, of which the low byte remains.
  EXPECT_EQ(high[0], 0x6F);
}

TEST(SlotHeader, DateTextAndFieldsSitAtTheirOffsets) {
  SlotHeader h;
  // Year, month, day, hour and minute are padded with zeros in the text, which gives a fixed width
  // of 16 characters.
  SetSaveTime(h, 2006, 5, 3, 9, 5);
  EXPECT_STREQ(h.dateText, "2006/05/03/09:05");
  std::strcpy(h.sceneName, "scene");
  AppendHeaderText(h, "line\r\nnext");
  h.colour = 0xB4DCDC;
  h.important = 1;
  uint8_t bytes[L::kSlotHeaderSize];
  h.Serialise(bytes);
  // 2006 is 0x07D6, stored low byte first. The five date numbers take four bytes each, which puts
  // the minute at 16 and the date text at 20.
  EXPECT_EQ(bytes[0], 0xD6);  // 2006
  EXPECT_EQ(bytes[16], 5);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 20), "2006/05/03/09:05");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 38), "scene");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 78), "line\r\nnext");
  // The text field covers bytes 78 to 337, and the colour follows at 340, a multiple of four. The
  // low byte of 0xB4DCDC comes first.
  EXPECT_EQ(bytes[340], 0xDC);
  EXPECT_EQ(bytes[344], 1);
  SlotHeader back;
  EXPECT_TRUE(back.Parse(bytes));
  EXPECT_STREQ(back.text, "line\r\nnext");
  // An unterminated text or an impossible month is damage.
  std::memset(bytes + 78, 'x', 260);
  // Filling all 260 bytes of the text removes its terminator, and Parse has to notice that before
  // anything treats the field as a string.
  EXPECT_FALSE(back.Parse(bytes));
  // Writing the header afresh repairs the text, so the month at offset 4 is the only damage left
  // for the next check.
  h.Serialise(bytes);
  bytes[4] = 13;
  EXPECT_FALSE(back.Parse(bytes));
}

TEST(SlotHeader, LongTextIsCutAtACharacterBoundary) {
  SlotHeader h;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\x82\xA0";  // 400 bytes of double-byte characters
  AppendHeaderText(h, "a");
  AppendHeaderText(h, text);
  // The 260-byte field leaves 259 characters before the terminator. After "a" there is room for
  // 258 bytes, or 129 pairs, and the other 71 pairs are dropped.
  EXPECT_EQ(std::strlen(h.text), 259u);  // "a" and 129 characters
  // Pairs start at odd indexes because of the leading "a", so the last one sits at 257 and 258,
  // and 257 must hold a lead byte.
  EXPECT_EQ(static_cast<unsigned char>(h.text[257]), 0x82);
}

TEST(Thumbnail, IsTheNearestStretchThenFiveByFiveAverages) {
  // Each channel follows a different formula of x and y, so swapped channels or swapped axes would
  // change the averages.
  std::vector<uint32_t> pixels(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      pixels[y * 800 + x] = 0xFF000000u | static_cast<uint32_t>((x * 3) & 0xFF) << 16 |
                            static_cast<uint32_t>((y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
  std::vector<uint8_t> thumb(L::kThumbnailSize);
  MakeThumbnail(pixels.data(), 800, 600, thumb.data());
  // The first and last rows and columns are sampled along with inner ones, since rounding and
  // range errors tend to show at the edges.
  for (int ty : {0, 1, 47, 95})
    for (int tx : {0, 13, 64, 127}) {
      int sum[3] = {};
      for (int dy = 0; dy < 5; ++dy)
        for (int dx = 0; dx < 5; ++dx) {
          // A thumbnail pixel covers 5 x 5 points of a 640 x 480 picture, and each point is mapped
          // back to the source with the division rounding down. The last column, 127 * 5 + 4 =
          // 639, reads source column 798.
          int sx = (tx * 5 + dx) * 800 / 640, sy = (ty * 5 + dy) * 600 / 480;
          uint32_t p = pixels[sy * 800 + sx];
          sum[0] += p & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += (p >> 16) & 0xFF;
        }
      // Three bytes per pixel, the lowest byte of the source pixel first, in rows of 128 * 3 = 384
      // bytes without padding. The top byte of the source is dropped.
      const uint8_t* t = &thumb[(ty * 128 + tx) * 3];
      EXPECT_EQ(t[0], sum[0] / 25) << tx << "," << ty;
      EXPECT_EQ(t[1], sum[1] / 25) << tx << "," << ty;
      EXPECT_EQ(t[2], sum[2] / 25) << tx << "," << ty;
    }
}

// A result of 0 means the name is no save file. Slots run from 1 to 1023, and case, leading zeros,
// a sign, a path or a longer ending all disqualify a name.
TEST(SaveFileNames, OnlyFileNumberSavCounts) {
  struct Case { const char* name; int slot; };
  const Case cases[] = {{"File1.sav", 1},   {"File10.sav", 10}, {"File1023.sav", 1023}, {"File0.sav", 0},
                        {"File01.sav", 0},  {"File1024.sav", 0}, {"file1.sav", 0},      {"File1.sav.tmp", 0},
                        {"File.sav", 0},    {"Filex.sav", 0},    {"File-1.sav", 0},     {"../File1.sav", 0}};
  for (const Case& c : cases) EXPECT_EQ(SlotFromFileName(c.name), c.slot) << c.name;
  EXPECT_EQ(SaveFilePath("/x/save", 7), "/x/save/File7.sav");
}

// A round trip through the file: the state, the header and the thumbnail come back; game
// variables take the saved values, system variables keep theirs.
TEST(SavedGame, RoundTripKeepsSystemVariables) {
  std::string dir = TempDir();
  std::string path = SaveFilePath(dir, 3);
  StatementCounter files = Scripts();
  VariableTable variables = Variables();
  CVariableBinding binding(variables);
  auto state = std::make_unique<ScriptState>();
  state->Reset();
  std::strcpy(state->fileName, "main.txt");
  // The loader compares this with the statement count of main.txt, so it must stay inside that
  // short script.
  state->counter = 3;
  std::strcpy(state->sceneName, "scene one");
  state->windows.pages[0].cellCount = 4;
  state->shown.layers[1].slot = 7;
  variables.SetValue("flag", 11);
  variables.SetValue("G_clear", 1);
  variables.SetValue("g_seen", 2);
  SaveHeaderBlock header;
  SetSaveTime(header.slot, 2026, 12, 18, 21, 0);
  for (size_t i = 0; i < L::kThumbnailSize; ++i) header.thumbnail[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(SaveGame(path, header, *state, CVariableBinding(variables), "mIr4S0lk"), 1);
  EXPECT_EQ(ReadBytes(path).size(), L::kFileSize);

  // Changing the values after the save tells the two kinds apart: flag must return to 11 from the
  // file, while G_clear and g_seen must stay at 9 and 8.
  variables.SetValue("flag", 50);
  variables.SetValue("G_clear", 9);
  variables.SetValue("g_seen", 8);
  auto loaded = std::make_unique<ScriptState>();
  SaveHeaderBlock readHeader;
  ASSERT_EQ(LoadGame(path, files, "mIr4S0lk", readHeader, *loaded, binding), kLoadDone);
  EXPECT_STREQ(loaded->fileName, "main.txt");
  EXPECT_EQ(loaded->counter, 3);
  EXPECT_STREQ(loaded->sceneName, "scene one");
  EXPECT_EQ(loaded->windows.pages[0].cellCount, 4);
  EXPECT_EQ(loaded->shown.layers[1].slot, 7);
  EXPECT_EQ(variables.GetValue("flag"), 11);
  EXPECT_EQ(variables.GetValue("G_clear"), 9);
  EXPECT_EQ(variables.GetValue("g_seen"), 8);
  EXPECT_STREQ(readHeader.slot.dateText, "2026/12/18/21:00");
  EXPECT_EQ(0, std::memcmp(readHeader.thumbnail, header.thumbnail, L::kThumbnailSize));

  // Saving the loaded state again gives the same state block.
  std::vector<uint8_t> first(L::kStateBlockSize), again(L::kStateBlockSize);
  // Loading left the system variables at 9 and 8, so they are put back to the values they had when
  // the file was saved.
  variables.SetValue("G_clear", 1);
  variables.SetValue("g_seen", 2);
  // Both blocks read the variables through the same binding, so a difference would point at a
  // field of the state that did not survive the file.
  BuildStateBlock(*state, binding, first.data());
  BuildStateBlock(*loaded, binding, again.data());
  EXPECT_EQ(first, again);

  // A header rewrite changes the header only and leaves no temporary file behind.
  readHeader.slot.important = 1;
  std::strcpy(readHeader.slot.text, "comment");
  std::string before = ReadBytes(path);
  ASSERT_EQ(WriteSlotHeader(path, readHeader.slot), 1);
  std::string after = ReadBytes(path);
  // Comparing from the end of the slot header onward covers the thumbnail and the coded state
  // block.
  EXPECT_EQ(after.substr(L::kSlotHeaderSize), before.substr(L::kSlotHeaderSize));
  SaveHeaderBlock reread;
  ASSERT_EQ(ReadSlotHeader(path, reread), kSaveFileOk);
  EXPECT_STREQ(reread.slot.text, "comment");
  EXPECT_EQ(reread.slot.important, 1);
  // Slot 4 was never written. A header rewrite needs an existing file and reports 0 without one.
  EXPECT_EQ(WriteSlotHeader(SaveFilePath(dir, 4), readHeader.slot), 0);
  std::system(("rm -rf " + dir).c_str());
}

// Damaged files of every kind are refused and the state given to the loader stays as it was.
TEST(SavedGame, DamagedFilesAreRefusedAndTheGameIsUntouched) {
  std::string dir = TempDir();
  std::string good = SaveFilePath(dir, 1);
  StatementCounter files = Scripts();
  VariableTable variables = Variables();
  CVariableBinding binding(variables);
  auto state = std::make_unique<ScriptState>();
  state->Reset();
  std::strcpy(state->fileName, "main.txt");
  state->counter = 2;
  SaveHeaderBlock header;
  SetSaveTime(header.slot, 2026, 1, 2, 3, 4);
  ASSERT_EQ(SaveGame(good, header, *state, CVariableBinding(variables), "mIr4S0lk"), 1);
  const std::string bytes = ReadBytes(good);

  // Edits of the decoded state block, re-encoded.
  auto withState = [&](auto edit) {
    std::vector<uint8_t> block(bytes.begin() + L::kHeaderBlockSize, bytes.end());
    Scramble(true, "mIr4S0lk", block.data(), block.size());
    edit(block.data());
    Scramble(false, "mIr4S0lk", block.data(), block.size());
    return bytes.substr(0, L::kHeaderBlockSize) + std::string(block.begin(), block.end());
  };
  auto putI32 = [](uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); };
  struct Case { const char* what; std::string file; };
  // The first four cases have a wrong length; one byte either way is enough. The others have the
  // right length, so the loader must find the fault in the decoded content: names, statement
  // number, call depth or slot index.
  std::vector<Case> cases = {
      {"empty", ""},
      {"short", bytes.substr(0, bytes.size() - 1)},
      {"long", bytes + "x"},
      {"header only", bytes.substr(0, L::kHeaderBlockSize)},
      {"unknown script", withState([](uint8_t* b) { std::memcpy(b, "none.txt", 9); })},
      {"unterminated script name", withState([](uint8_t* b) { std::memset(b, 'a', 32); })},
      {"empty script name", withState([](uint8_t* b) { b[0] = 0; })},
      {"statement past the script", withState([&](uint8_t* b) { putI32(b + state_layout::kCounter, 99); })},
      {"negative statement", withState([&](uint8_t* b) { putI32(b + state_layout::kCounter, -1); })},
      {"call depth", withState([&](uint8_t* b) { putI32(b + state_layout::kDepth, 100); })},
      {"slot index", withState([&](uint8_t* b) { putI32(b + state_layout::kShownSet + 40, 100); })},
      {"unterminated stack name", withState([](uint8_t* b) { std::memset(b + state_layout::kCallStack, 'a', 260); })},
      {"another key", [&] {
         // The per-pass advance is the same for both keys and cancels out, so decoding leaves each
         // byte off by the difference of the two key bytes. The script name at the start of the
         // block is then no longer main.txt.
         std::vector<uint8_t> block(bytes.begin() + L::kHeaderBlockSize, bytes.end());
         Scramble(true, "mIr4S0lk", block.data(), block.size());
         Scramble(false, "otherkey", block.data(), block.size());
         return bytes.substr(0, L::kHeaderBlockSize) + std::string(block.begin(), block.end());
       }()},
      {"random bytes", [] {
         // The noise is computed from the index, so a failure can be repeated, and it has the full
         // file length to get past a size check.
         std::string noise(L::kFileSize, 0);
         for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
         return noise;
       }()},
  };
  for (const Case& c : cases) {
    std::string path = SaveFilePath(dir, 2);
    WriteBytes(path, c.file);
    auto target = std::make_unique<ScriptState>();
    target->Reset();
    // The script name, flag = 42 and the scene name "kept" mark the three things LoadGame can
    // write to. All must survive a refusal, so the loader has to finish its checks before it
    // changes any of them.
    std::strcpy(target->fileName, "running.txt");
    variables.SetValue("flag", 42);
    SaveHeaderBlock readHeader;
    std::strcpy(readHeader.slot.sceneName, "kept");
    EXPECT_EQ(LoadGame(path, files, "mIr4S0lk", readHeader, *target, binding), kLoadDamaged) << c.what;
    EXPECT_STREQ(target->fileName, "running.txt") << c.what;
    EXPECT_EQ(variables.GetValue("flag"), 42) << c.what;
    EXPECT_STREQ(readHeader.slot.sceneName, "kept") << c.what;
  }
  // A damaged size shows as damaged in the list too; a missing file as missing.
  WriteBytes(SaveFilePath(dir, 2), bytes.substr(1));
  SaveHeaderBlock h;
  // The header itself would fit in this file, which is one byte short, but the list must show the
  // slot as damaged.
  EXPECT_EQ(ReadSlotHeader(SaveFilePath(dir, 2), h), kSaveFileDamaged);
  EXPECT_EQ(ReadSlotHeader(SaveFilePath(dir, 9), h), kSaveFileMissing);
  EXPECT_EQ(LoadGame(SaveFilePath(dir, 9), files, "mIr4S0lk", h, *state, binding), kLoadMissing);
  std::system(("rm -rf " + dir).c_str());
}
