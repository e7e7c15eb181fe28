// Save files: "save/File<n>.sav", exactly 122548 bytes. A header block of 37212 bytes stored as
// is (the slot header the save manager lists, then a 128 × 96 thumbnail) and a state block of
// 85336 bytes stored scrambled (the 77336-byte game state, then the 2000 variable values).
// Every write goes to a temporary file that is flushed and renamed over the old one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using COLORREF = uint32_t;

namespace save_layout {
inline constexpr size_t kFileSize = 122548;
inline constexpr size_t kHeaderBlockSize = 37212;
inline constexpr size_t kStateBlockSize = 85336;
inline constexpr size_t kSlotHeaderSize = 348;
inline constexpr size_t kGameStateSize = 77336;
inline constexpr size_t kVariables = 2000;
inline constexpr int kThumbnailWidth = 128, kThumbnailHeight = 96;
inline constexpr size_t kThumbnailSize = 128 * 96 * 3;
inline constexpr size_t kThumbnailOffset = 348;
}  // namespace save_layout

// The first 348 bytes of a save file: what the save manager lists.
struct SlotHeader {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  char dateText[18] = {};   // "%d/%02d/%02d/%02d:%02d"
  char sceneName[40] = {};  // cp932
  char text[260] = {};      // the message text or the player's comment, cp932, CR LF breaks
  COLORREF colour = 0xFFFFFF;
  int32_t important = 0;    // 1: protected against overwriting and deleting

  void Serialise(uint8_t* out) const;  // save_layout::kSlotHeaderSize bytes
  // False when a text field is unterminated or a number is out of its range (a damaged file).
  bool Parse(const uint8_t* in);
};

struct SaveHeaderBlock {
  SlotHeader slot;
  uint8_t thumbnail[save_layout::kThumbnailSize] = {};  // blue, green, red; top row first
};

// The local time into the five number fields and the date text.
void SetSaveTime(SlotHeader& header, int year, int month, int day, int hour, int minute);
void StampLocalTime(SlotHeader& header);
// Appends cp932 text to the header's text field, cut at a character boundary so that it stays
// terminated.
void AppendHeaderText(SlotHeader& header, const std::string& text);

// The keyed scrambling: byte[j] += or −= k[j mod L], then k[j mod L] += (j mod L) + 1, on a
// working copy of the key that starts afresh for every call. An empty key leaves the bytes.
void Scramble(bool decode, const std::string& key, uint8_t* bytes, size_t length);

// The thumbnail of an 800 × 600 picture of 0xFFRRGGBB pixels: stretched to 640 × 480 by
// nearest sampling, then every 5 × 5 block averaged (sums divided by 25) into 128 × 96.
void MakeThumbnail(const uint32_t* pixels, int width, int height, uint8_t* thumbnail);

// "File<n>.sav" in the folder.
std::string SaveFilePath(const std::string& saveFolder, int slot);
// The slot number of a file name of the form "File<n>.sav" (n from 1 to 1023 without leading
// zeros); 0 for any other name.
int SlotFromFileName(const std::string& name);

enum SaveFileResult { kSaveFileMissing = 0, kSaveFileOk = 1, kSaveFileDamaged = -1 };

// Writes header block and state block (stateBlock: kStateBlockSize plain bytes, scrambled on
// the way with key). 1 written, 0 when the file cannot be written (the old file, if any, stays).
int WriteSaveFile(const std::string& path, const SaveHeaderBlock& header, const uint8_t* stateBlock,
                  const std::string& key);
// Reads a whole save file. kSaveFileOk with the header and the decoded state block (resized to
// kStateBlockSize); kSaveFileMissing when it cannot be opened; kSaveFileDamaged when its size
// is not exactly kFileSize or its header is damaged.
int ReadSaveFile(const std::string& path, SaveHeaderBlock& header, std::vector<uint8_t>& stateBlock,
                 const std::string& key);
// Only the header block (the size of the whole file is checked too).
int ReadSlotHeader(const std::string& path, SaveHeaderBlock& header);
// Replaces the slot header (the first 348 bytes) of an existing, sound file and writes the
// whole file anew through a temporary file. 1, or 0 when the file is missing, damaged or cannot
// be written.
int WriteSlotHeader(const std::string& path, const SlotHeader& header);
