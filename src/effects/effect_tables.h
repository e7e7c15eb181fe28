// The precomputed tables that transitions, weather and the rotating blits read instead of
// calling trigonometric functions while a frame is drawn. Build fixes the screen size and
// settles where the tables come from; each table is then made the first time it is asked for
// and never changes afterwards, so a pointer handed out stays valid until Release.
//
// Per-pixel tables store pixel (x, y) at y × width + x, measured from the centre
// (width / 2, height / 2). Most tables can come from the cache file "cr.dat" (int16 values
// little-endian, ranges one after another, no header); the float sine table is always computed.
// A usable cache file is checked whole by Build and kept open; its ranges are read as their
// tables are first asked for.
//
// The tables may be asked for from any thread: the first request makes a table under a lock,
// later ones only load a pointer.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/trig_tables.h"
#include "resources/zeroed_buffer.h"

class CEffectTables {
 public:
  static constexpr int kFloatSineCount = 5120;  // 4096 steps per turn, plus a quarter turn
  static constexpr int kTrigCount = 1024;       // 1024 steps per turn
  static constexpr int kRampRows = 1024;
  static constexpr int kRampRowBytes = 1024;
  static constexpr int kMaxSide = 8192;         // larger screens are refused

  // The tables, by name.
  enum Table { kFloatSine, kAngle, kRadial, kRamp, kSine, kCosine, kTableCount };

  CEffectTables() = default;
  ~CEffectTables();
  CEffectTables(const CEffectTables&) = delete;
  CEffectTables& operator=(const CEffectTables&) = delete;

  // Prepares every table for a width × height screen: the float sine table is always computed,
  // the others are read from the cache file when it holds every range in full with every entry
  // in its range, otherwise computed by their formulas. No table is made yet.
  // 1 ready; 0 when the size is out of range (nothing is kept).
  int Build(int screenWidth, int screenHeight, const std::string& cachePath = "cr.dat");
  // Prepares every table to be computed, without looking at any cache file.
  int BuildComputed(int screenWidth, int screenHeight);
  // Frees every table and closes the cache file. Not to be called while another thread may
  // still read the tables.
  void Release();

  // Writes the tables as a cache file (reserved ranges zero-filled), through a temporary file
  // renamed over the old one. 1 written, 0 on failure or when nothing is built.
  int WriteCache(const std::string& path) const;
  // Bytes of a complete cache file for a screen size (0 when the size is out of range).
  static size_t CacheFileSize(int screenWidth, int screenHeight);

  bool Built() const { return width > 0; }
  // True when the last Build found a usable cache file.
  bool FromCache() const { return fromCache_; }
  // True once the table has been made (asked for at least once since Build).
  bool Made(Table table) const;

  // The tables, made on first request; null before Build or when the memory cannot be had.
  const float* FloatSine() const;  // kFloatSineCount: sin(i · 0.00153398046875)
  const int16_t* Angle() const;    // width × height, 0 … 1023
  const int16_t* Radial() const;   // width × height, 0 … 1023
  const uint8_t* Ramp() const;     // kRampRows × kRampRowBytes
  const int16_t* Sine() const;     // kTrigCount, × 1024
  const int16_t* Cosine() const;   // kTrigCount, × 1024
  // The sine and cosine tables in the form the rotating blits take (the built-in tables when
  // these cannot be made).
  TrigTables Trig() const;
  const uint8_t* RampRow(int k) const { return Ramp() + static_cast<size_t>(k) * kRampRowBytes; }

  // Entries of a table without making it whole, for a reader that needs only a few of them:
  // they come from the table once it has been made, else from the cache file, else from the
  // formula, so they equal the table's own entries.
  // The per-pixel table (kAngle or kRadial) at every step-th column of every step-th row from
  // (0, 0), row after row: SampleColumns(step) × SampleRows(step) values into `into`.
  // 1 written; 0 before Build, for another table or a step below 1.
  int SamplePixels(Table table, int step, int16_t* into) const;
  int SampleColumns(int step) const { return step > 0 ? (width + step - 1) / step : 0; }
  int SampleRows(int step) const { return step > 0 ? (height + step - 1) / step : 0; }
  // The first byte of every ramp row: kRampRows values. 1 written; 0 before Build.
  int SampleRampColumn(uint8_t* into) const;

  // The screen size the tables are for (0 before Build).
  int width = 0;
  int height = 0;

  // The single-entry formulas, exactly as the tables hold them (also the reference the fast
  // per-pixel builders are checked against).
  static int16_t AngleEntry(int dx, int dy);
  static int16_t RadialEntry(int dx, int dy);
  static uint8_t RampEntry(int row);
  static int16_t SineEntry(int j);
  static int16_t CosineEntry(int j);
  static float FloatSineEntry(int i);

 private:
  struct Slot {
    std::atomic<const void*> published{nullptr};
    ZeroedBuffer storage;
  };

  const void* Get(Table table) const;
  // Makes a table into memory of its size: from the cache file when there is one, else (or
  // when the file no longer holds it as checked) by its formula.
  void Make(Table table, void* into) const;
  bool CheckCache(std::FILE* file) const;
  bool ReadRange(Table table, void* into) const;
  size_t Bytes(Table table) const;
  void Compute(Table table, void* into) const;
  void ComputeAngle(int16_t* into) const;
  void ComputeRadial(int16_t* into) const;
  // The angle entries of row y (width values; approx holds width doubles of work space).
  void ComputeAngleRow(int y, double* approx, int16_t* row) const;
  size_t RangeOffset(Table table) const;
  bool ReadSampledPixels(Table table, int step, int16_t* into) const;
  bool ReadRampColumn(uint8_t* into) const;
  void CloseCacheIfDone() const;

  mutable Slot slots_[kTableCount];
  mutable std::mutex mutex_;
  mutable std::FILE* cache_ = nullptr;
  bool fromCache_ = false;
};

// The process-wide tables (prepared by the application's start-up).
CEffectTables& GetEffectTables();
