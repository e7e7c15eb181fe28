// InstantChange: a named sequence of full-screen pictures, each shown until its time (an offset
// from the start of the pass) has passed, defined in the key-value table "InstantChange.csv":
//   <name>_枚数 = N
//   <name>_<i>  = picture, time in ms[, anything]     for i = 0 … N − 1
// A pass ends when the last time has passed; the repeat count says how many passes run (0 or
// less: until skipped). Each pass is timed from its own start and begins with picture 0.
// Only the picture on the screen is held in memory: each is decoded when it becomes due (every
// picture is read once at the start, so that one that cannot be read refuses the sequence).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/transitions/transition.h"
#include "resources/key_value_file.h"

class CInstantChange : public CTransition {
 public:
  static constexpr int kNameSize = 32;  // picture names keep at most 31 bytes

  explicit CInstantChange(const TransitionEnv* env);
  ~CInstantChange() override;

  // Start-up: reads "InstantChange.csv" from the script archive (or from looseFolder/csv/ when
  // that is set) into the table. 1, or 0 after the loader's message.
  int Load(CArchive* scriptArchive, const std::string& looseFolder);
  // Replaces the table with the parsed text of a table file. 1.
  int SetTable(const uint8_t* bytes, size_t length);
  CKeyValueFile& Table() { return table_; }

  // 1 started (picture 0 is on the screen); 0 refused after the definition message:
  // "…0ｘ00" no usable picture count, "…0ｘ02" a frame key missing, "…0ｘ01" a picture that
  // cannot be loaded. A refused start shows nothing and marks nothing.
  int Start(CDirectDrawSurface* screenSurface, const char* sequenceName, int repeats);

  int CurrentFrame() const { return current_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int RepeatsLeft() const { return repeatsLeft_; }

 protected:
  bool DrawStep(uint32_t now) override;
  void DrawEnd() override;

 private:
  struct Frame {
    char name[kNameSize] = {};
    int time = 0;
  };
  int Refuse(const char* code);
  // Frame index's picture in picture_; false when it cannot be read.
  bool Decode(int index);
  void Show(int index);
  void ReleaseFrames();

  CKeyValueFile table_;
  std::vector<Frame> frames_;
  std::unique_ptr<CDirectDrawSurface> picture_;
  int decodedFrame_ = -1;
  int format_ = 0;
  int current_ = 0;
  int repeatsLeft_ = 0;
  uint32_t passStart_ = 0;
};
