#include "effects/effect_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kTrigStep = 0.006135923151542565;     // one of 1024 steps per turn
constexpr double kFloatSineStep = 0.00153398046875;    // one of 4096 steps per turn

// Negative values move up by one turn; others are reduced modulo a turn. Truncated toward zero.
int16_t WrapTurn(double v) {
  const double w = v < 0 ? v + 1024.0 : std::fmod(v, 1024.0);
  return static_cast<int16_t>(w);
}

template <typename T>
std::unique_ptr<T[]> NewArray(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// atan of t in [-tan(pi/8), tan(pi/8)] by its series; the terms left out stay below 1e-10.
[[gnu::always_inline]] inline double AtanSmall(double t) {
  const double t2 = t * t;
  double p = -1.0 / 23;
  p = p * t2 + 1.0 / 21;
  p = p * t2 - 1.0 / 19;
  p = p * t2 + 1.0 / 17;
  p = p * t2 - 1.0 / 15;
  p = p * t2 + 1.0 / 13;
  p = p * t2 - 1.0 / 11;
  p = p * t2 + 1.0 / 9;
  p = p * t2 - 1.0 / 7;
  p = p * t2 + 1.0 / 5;
  p = p * t2 - 1.0 / 3;
  p = p * t2 + 1.0;
  return p * t;
}

// sin of u in [-1, 1] by its series; the error stays below 1e-12.
[[gnu::always_inline]] inline double SinUnit(double u) {
  const double u2 = u * u;
  double p = -1.0 / 1307674368000.0;   // 1/15!
  p = p * u2 + 1.0 / 6227020800.0;     // 1/13!
  p = p * u2 - 1.0 / 39916800.0;       // 1/11!
  p = p * u2 + 1.0 / 362880.0;         // 1/9!
  p = p * u2 - 1.0 / 5040.0;           // 1/7!
  p = p * u2 + 1.0 / 120.0;            // 1/5!
  p = p * u2 - 1.0 / 6.0;              // 1/3!
  p = p * u2 + 1.0;
  return p * u;
}

// The angle entries of one row before truncation, each within about 1e-7 of the exact
// formula. Written without branches so that the compiler can process several pixels at once.
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic", "no-trapping-math")))
void ApproxAngleRow(double* out, int width, int cx, int dy) {
  constexpr double kTanEighth = 0.41421356237309503;
  constexpr double kInvPi = 1.0 / kPi;
  const double ay = std::abs(dy);
  const double turn = dy < 0 ? 1024.0 : 0.0;
  const double ySign = dy < 0 ? -1.0 : 1.0;
  for (int x = 0; x < width; ++x) {
    const double sx = x - cx;
    const double ax = sx < 0 ? -sx : sx;
    const bool steep = ay > ax;
    const double mx = steep ? ay : ax;
    const double mn = steep ? ax : ay;
    const double z = mn / (mx < 1.0 ? 1.0 : mx);  // 0 … 1; the centre gives 0
    const bool big = z > kTanEighth;
    const double reduced = (z - 1) / (z + 1);      // both forms are computed: no branch
    const double t = big ? reduced : z;
    double a = AtanSmall(t) + (big ? kPi / 4 : 0.0);
    a = steep ? kPi / 2 - a : a;
    a = sx < 0 ? kPi - a : a;
    out[x] = 1024.0 * SinUnit(ySign * a * kInvPi) + turn;
  }
}

// An approximate value this close to a whole number is settled by the exact formula; the
// approximation error is several orders of magnitude smaller.
constexpr double kSafetyMargin = 1e-5;

// One cache range: where it goes (nullptr = reserved, skipped) and its length.
struct CacheRange {
  void* target;
  size_t bytes;
  bool int16Values;
};

std::vector<CacheRange> CacheLayout(int w, int h, void* ramp, void* angle, void* radial,
                                    void* sine, void* cosine) {
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  return {
      {nullptr, pixels, false},
      {ramp, static_cast<size_t>(CEffectTables::kRampRows) * CEffectTables::kRampRowBytes, false},
      {angle, pixels * 2, true},
      {nullptr, pixels * 2, false},
      {radial, pixels * 2, true},
      {nullptr, pixels * 2, false},
      {nullptr, pixels * 2, false},
      {nullptr, pixels * 2, false},
      {sine, CEffectTables::kTrigCount * 2, true},
      {cosine, CEffectTables::kTrigCount * 2, true},
  };
}

void SwapToNative(int16_t* values, size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < count; ++i)
      {
        const uint16_t u = static_cast<uint16_t>(values[i]);
        values[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
      }
  } else {
    (void)values, (void)count;
  }
}

bool AllWithin(const int16_t* values, size_t count, int low, int high) {
  int16_t mn = values[0], mx = values[0];
  for (size_t i = 0; i < count; ++i) {
    mn = std::min(mn, values[i]);
    mx = std::max(mx, values[i]);
  }
  return mn >= low && mx <= high;
}

}  // namespace

// ---- the formulas ----

int16_t CEffectTables::AngleEntry(int dx, int dy) {
  return WrapTurn(1024.0 * std::sin(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) / kPi));
}

int16_t CEffectTables::RadialEntry(int dx, int dy) {
  const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  return WrapTurn(1024.0 * std::sin(kTwoPi / std::max(r * 2 / kPi, kTwoPi)));
}

uint8_t CEffectTables::RampEntry(int row) {
  return row < 512 ? 0 : static_cast<uint8_t>((row - 512) / 2);
}

int16_t CEffectTables::SineEntry(int j) {
  return static_cast<int16_t>(1024.0 * std::sin(j * kTrigStep));
}

int16_t CEffectTables::CosineEntry(int j) {
  return static_cast<int16_t>(1024.0 * std::cos(j * kTrigStep));
}

float CEffectTables::FloatSineEntry(int i) {
  return static_cast<float>(std::sin(i * kFloatSineStep));
}

// ---- building ----

size_t CEffectTables::CacheFileSize(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  size_t total = 0;
  for (const CacheRange& r : CacheLayout(w, h, nullptr, nullptr, nullptr, nullptr, nullptr))
    total += r.bytes;
  return total;
}

bool CEffectTables::Allocate(int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  floatSine_ = NewArray<float>(kFloatSineCount);
  angle_ = NewArray<int16_t>(pixels);
  radial_ = NewArray<int16_t>(pixels);
  ramp_ = NewArray<uint8_t>(static_cast<size_t>(kRampRows) * kRampRowBytes);
  sine_ = NewArray<int16_t>(kTrigCount);
  cosine_ = NewArray<int16_t>(kTrigCount);
  if (!floatSine_ || !angle_ || !radial_ || !ramp_ || !sine_ || !cosine_) return false;
  width = w;
  height = h;
  return true;
}

void CEffectTables::Publish() {
  floatSine = floatSine_.get();
  angle = angle_.get();
  radial = radial_.get();
  ramp = ramp_.get();
  sine = sine_.get();
  cosine = cosine_.get();
}

void CEffectTables::Release() {
  floatSine_.reset();
  angle_.reset();
  radial_.reset();
  ramp_.reset();
  sine_.reset();
  cosine_.reset();
  floatSine = nullptr;
  angle = radial = sine = cosine = nullptr;
  ramp = nullptr;
  width = height = 0;
  fromCache_ = false;
}

int CEffectTables::Build(int w, int h, const std::string& cachePath) {
  Release();
  if (CacheFileSize(w, h) == 0 || !Allocate(w, h)) {
    Release();
    return 0;
  }
  ComputeFloatSine();
  fromCache_ = !cachePath.empty() && ReadCache(cachePath);
  if (!fromCache_) {
    ComputeRamp();
    ComputeAngle();
    ComputeRadial();
    ComputeTrig();
  }
  Publish();
  return 1;
}

int CEffectTables::BuildComputed(int w, int h) { return Build(w, h, std::string()); }

// Only a file holding every range in full is used. Its values are indexes for the transitions,
// so a file with entries outside their ranges is refused as damaged instead of being trusted.
bool CEffectTables::ReadCache(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && static_cast<size_t>(size) >= CacheFileSize(width, height) &&
       std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    for (const CacheRange& r :
         CacheLayout(width, height, ramp_.get(), angle_.get(), radial_.get(), sine_.get(), cosine_.get())) {
      if (!r.target) {
        ok = std::fseek(f, static_cast<long>(r.bytes), SEEK_CUR) == 0;
      } else {
        ok = std::fread(r.target, 1, r.bytes, f) == r.bytes;
        if (ok && r.int16Values) SwapToNative(static_cast<int16_t*>(r.target), r.bytes / 2);
      }
      if (!ok) break;
    }
  }
  std::fclose(f);
  if (!ok) return false;
  const size_t pixels = static_cast<size_t>(width) * height;
  return AllWithin(angle_.get(), pixels, 0, 1023) && AllWithin(radial_.get(), pixels, 0, 1023) &&
         AllWithin(sine_.get(), kTrigCount, -1024, 1024) &&
         AllWithin(cosine_.get(), kTrigCount, -1024, 1024);
}

void CEffectTables::ComputeFloatSine() {
  for (int i = 0; i < kFloatSineCount; ++i) floatSine_[i] = FloatSineEntry(i);
}

void CEffectTables::ComputeRamp() {
  for (int k = 0; k < kRampRows; ++k)
    std::memset(ramp_.get() + static_cast<size_t>(k) * kRampRowBytes, RampEntry(k), kRampRowBytes);
}

void CEffectTables::ComputeTrig() {
  for (int j = 0; j < kTrigCount; ++j) {
    sine_[j] = SineEntry(j);
    cosine_[j] = CosineEntry(j);
  }
}

// The exact formula costs an arc tangent and a sine per pixel, which would dominate start-up.
// A series evaluation gives each entry to well within a millionth; only entries that land
// that close to a whole number (where truncation could go either way) use the exact formula,
// so the table is identical to one built by the formula throughout.
void CEffectTables::ComputeAngle() {
  const int cx = width / 2, cy = height / 2;
  std::vector<double> approx(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    int16_t* row = angle_.get() + static_cast<size_t>(y) * width;
    const int dy = y - cy;
    ApproxAngleRow(approx.data(), width, cx, dy);
    for (int x = 0; x < width; ++x) {
      const double w = approx[x];  // 0 … 1024, so truncation is the floor
      const int whole = static_cast<int>(w);
      if (w - whole < kSafetyMargin || whole + 1 - w < kSafetyMargin)
        row[x] = AngleEntry(x - cx, dy);
      else
        row[x] = static_cast<int16_t>(whole);
    }
  }
}

// The radial entry depends on dx² + dy² only, so one quadrant of exact values is mirrored into
// the other three.
void CEffectTables::ComputeRadial() {
  const int cx = width / 2, cy = height / 2;
  const int qw = std::max(cx, width - 1 - cx) + 1;
  const int qh = std::max(cy, height - 1 - cy) + 1;
  std::vector<int16_t> quadrant(static_cast<size_t>(qw) * qh);
  for (int ay = 0; ay < qh; ++ay)
    for (int ax = 0; ax < qw; ++ax) quadrant[static_cast<size_t>(ay) * qw + ax] = RadialEntry(ax, ay);
  for (int y = 0; y < height; ++y) {
    const int16_t* q = quadrant.data() + static_cast<size_t>(std::abs(y - cy)) * qw;
    int16_t* row = radial_.get() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = q[std::abs(x - cx)];
  }
}

// ---- the cache file ----

int CEffectTables::WriteCache(const std::string& path) const {
  if (!Built()) return 0;
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = true;
  std::vector<uint8_t> buffer;
  for (const CacheRange& r : CacheLayout(width, height, ramp_.get(), angle_.get(), radial_.get(),
                                         sine_.get(), cosine_.get())) {
    buffer.assign(r.bytes, 0);
    if (r.target) {
      std::memcpy(buffer.data(), r.target, r.bytes);
      if (r.int16Values) SwapToNative(reinterpret_cast<int16_t*>(buffer.data()), r.bytes / 2);
    }
    ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size();
  }
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok ? 1 : 0;
}

CEffectTables& GetEffectTables() {
  static CEffectTables tables;
  return tables;
}
