// The precomputed tables that transitions, weather and the rotating blits read instead of
// calling trigonometric functions while a frame is drawn. Built once at start-up for the
// screen size and never changed afterwards; users read the tables directly.
//
// Per-pixel tables store pixel (x, y) at y × width + x, measured from the centre
// (width / 2, height / 2). Most tables can come from the cache file "cr.dat" (int16 values
// little-endian, ranges one after another, no header); the float sine table is always computed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/trig_tables.h"

class CEffectTables {
 public:
  static constexpr int kFloatSineCount = 5120;  // 4096 steps per turn, plus a quarter turn
  static constexpr int kTrigCount = 1024;       // 1024 steps per turn
  static constexpr int kRampRows = 1024;
  static constexpr int kRampRowBytes = 1024;
  static constexpr int kMaxSide = 8192;         // larger screens are refused

  CEffectTables() = default;
  ~CEffectTables() = default;
  CEffectTables(const CEffectTables&) = delete;
  CEffectTables& operator=(const CEffectTables&) = delete;

  // Builds every table for a width × height screen: the float sine table, then the others
  // from the cache file when it holds every range in full, otherwise by their formulas.
  // 1 built; 0 when the size is out of range or memory cannot be had (nothing is kept).
  int Build(int screenWidth, int screenHeight, const std::string& cachePath = "cr.dat");
  // Computes every table without looking at any cache file.
  int BuildComputed(int screenWidth, int screenHeight);
  void Release();

  // Writes the tables as a cache file (reserved ranges zero-filled), through a temporary file
  // renamed over the old one. 1 written, 0 on failure or when nothing is built.
  int WriteCache(const std::string& path) const;
  // Bytes of a complete cache file for a screen size (0 when the size is out of range).
  static size_t CacheFileSize(int screenWidth, int screenHeight);

  bool Built() const { return floatSine != nullptr; }
  // True when the last Build took the tables from the cache file.
  bool FromCache() const { return fromCache_; }
  // The sine and cosine tables in the form the rotating blits take.
  TrigTables Trig() const { return TrigTables{sine, cosine}; }
  const uint8_t* RampRow(int k) const { return ramp + static_cast<size_t>(k) * kRampRowBytes; }

  // The tables (null until built).
  int width = 0;
  int height = 0;
  const float* floatSine = nullptr;  // kFloatSineCount: sin(i · 0.00153398046875)
  const int16_t* angle = nullptr;    // width × height, 0 … 1023
  const int16_t* radial = nullptr;   // width × height, 0 … 1023
  const uint8_t* ramp = nullptr;     // kRampRows × kRampRowBytes
  const int16_t* sine = nullptr;     // kTrigCount, × 1024
  const int16_t* cosine = nullptr;   // kTrigCount, × 1024

  // The single-entry formulas, exactly as the tables hold them (also the reference the fast
  // per-pixel builders are checked against).
  static int16_t AngleEntry(int dx, int dy);
  static int16_t RadialEntry(int dx, int dy);
  static uint8_t RampEntry(int row);
  static int16_t SineEntry(int j);
  static int16_t CosineEntry(int j);
  static float FloatSineEntry(int i);

 private:
  bool Allocate(int w, int h);
  bool ReadCache(const std::string& path);
  void ComputeRamp();
  void ComputeTrig();
  void ComputeAngle();
  void ComputeRadial();
  void ComputeFloatSine();
  void Publish();

  std::unique_ptr<float[]> floatSine_;
  std::unique_ptr<int16_t[]> angle_;
  std::unique_ptr<int16_t[]> radial_;
  std::unique_ptr<uint8_t[]> ramp_;
  std::unique_ptr<int16_t[]> sine_;
  std::unique_ptr<int16_t[]> cosine_;
  bool fromCache_ = false;
};

// The process-wide tables (built by the application's start-up).
CEffectTables& GetEffectTables();
