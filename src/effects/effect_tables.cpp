#include "effects/effect_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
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
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic", "no-trapping-math"),
               target_clones("avx2", "default")))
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

// One cache range: the table it holds (reserved ranges hold none) and its length.
struct CacheRange {
  int table;  // a CEffectTables::Table, or -1 for a reserved range
  size_t bytes;
};

constexpr int kReserved = -1;

std::array<CacheRange, 10> CacheLayout(int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  return {{
      {kReserved, pixels},
      {CEffectTables::kRamp, static_cast<size_t>(CEffectTables::kRampRows) * CEffectTables::kRampRowBytes},
      {CEffectTables::kAngle, pixels * 2},
      {kReserved, pixels * 2},
      {CEffectTables::kRadial, pixels * 2},
      {kReserved, pixels * 2},
      {kReserved, pixels * 2},
      {kReserved, pixels * 2},
      {CEffectTables::kSine, CEffectTables::kTrigCount * 2},
      {CEffectTables::kCosine, CEffectTables::kTrigCount * 2},
  }};
}

// The tables a cache file holds, and the range of values each entry must lie in for the file
// to be used (the byte-wide ramp takes any value).
struct EntryBounds {
  bool int16Values;
  int low, high;
};

EntryBounds BoundsOf(int table) {
  switch (table) {
    case CEffectTables::kAngle:
    case CEffectTables::kRadial: return {true, 0, 1023};
    case CEffectTables::kSine:
    case CEffectTables::kCosine: return {true, -1024, 1024};
    default: return {false, 0, 0};
  }
}

bool CachedTable(int table) { return table != kReserved && table != CEffectTables::kFloatSine; }

void SwapToNative(int16_t* values, size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < count; ++i) {
      const uint16_t u = static_cast<uint16_t>(values[i]);
      values[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
    }
  } else {
    (void)values, (void)count;
  }
}

bool AllWithin(const int16_t* values, size_t count, int low, int high) {
  if (count == 0) return true;
  int16_t mn = values[0], mx = values[0];
  for (size_t i = 0; i < count; ++i) {
    mn = std::min(mn, values[i]);
    mx = std::max(mx, values[i]);
  }
  return mn >= low && mx <= high;
}

// Reads count int16 values of the file at its position into values, in native order, and
// checks them; false when the file ends first or an entry is out of bounds.
bool ReadChecked(std::FILE* f, int16_t* values, size_t count, const EntryBounds& bounds) {
  if (std::fread(values, 2, count, f) != count) return false;
  SwapToNative(values, count);
  return AllWithin(values, count, bounds.low, bounds.high);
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

// ---- preparing ----

size_t CEffectTables::CacheFileSize(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  size_t total = 0;
  for (const CacheRange& r : CacheLayout(w, h)) total += r.bytes;
  return total;
}

CEffectTables::~CEffectTables() { Release(); }

int CEffectTables::Build(int w, int h, const std::string& cachePath) {
  Release();
  if (CacheFileSize(w, h) == 0) return 0;
  width = w;
  height = h;
  if (!cachePath.empty()) {
    std::FILE* f = std::fopen(cachePath.c_str(), "rb");
    if (f && CheckCache(f)) {
      cache_ = f;
      fromCache_ = true;
    } else if (f) {
      std::fclose(f);
    }
  }
  return 1;
}

int CEffectTables::BuildComputed(int w, int h) { return Build(w, h, std::string()); }

void CEffectTables::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Slot& slot : slots_) {
    slot.published.store(nullptr, std::memory_order_relaxed);
    slot.storage.reset();
  }
  if (cache_) std::fclose(cache_);
  cache_ = nullptr;
  width = height = 0;
  fromCache_ = false;
}

// Only a file holding every range in full is used. Its values are indexes for the transitions,
// so a file with entries outside their ranges is refused as damaged instead of being trusted.
// The whole file is checked here, so that whether the tables come from it is settled at once,
// as if they had all been read now.
bool CEffectTables::CheckCache(std::FILE* f) const {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f);
  if (size < 0 || static_cast<size_t>(size) < CacheFileSize(width, height) ||
      std::fseek(f, 0, SEEK_SET) != 0)
    return false;
  std::vector<int16_t> chunk(32768);
  for (const CacheRange& r : CacheLayout(width, height)) {
    const EntryBounds bounds = BoundsOf(r.table);
    if (!bounds.int16Values) {
      if (std::fseek(f, static_cast<long>(r.bytes), SEEK_CUR) != 0) return false;
      continue;
    }
    for (size_t left = r.bytes / 2; left > 0;) {
      const size_t n = std::min(left, chunk.size());
      if (!ReadChecked(f, chunk.data(), n, bounds)) return false;
      left -= n;
    }
  }
  return true;
}

// ---- making a table on first use ----

size_t CEffectTables::Bytes(Table table) const {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  switch (table) {
    case kFloatSine: return sizeof(float) * kFloatSineCount;
    case kAngle:
    case kRadial: return sizeof(int16_t) * pixels;
    case kRamp: return static_cast<size_t>(kRampRows) * kRampRowBytes;
    case kSine:
    case kCosine: return sizeof(int16_t) * kTrigCount;
    case kTableCount: break;
  }
  return 0;
}

bool CEffectTables::Made(Table table) const {
  return table >= 0 && table < kTableCount &&
         slots_[table].published.load(std::memory_order_acquire) != nullptr;
}

const void* CEffectTables::Get(Table table) const {
  Slot& slot = slots_[table];
  if (const void* p = slot.published.load(std::memory_order_acquire)) return p;
  std::lock_guard<std::mutex> lock(mutex_);
  if (const void* p = slot.published.load(std::memory_order_relaxed)) return p;
  if (!Built()) return nullptr;
  ZeroedBuffer memory = AllocateZeroed(Bytes(table), true);
  if (!memory) return nullptr;
  Make(table, memory.get());
  slot.storage = std::move(memory);
  slot.published.store(slot.storage.get(), std::memory_order_release);
  CloseCacheIfDone();
  return slot.storage.get();
}

const float* CEffectTables::FloatSine() const { return static_cast<const float*>(Get(kFloatSine)); }
const int16_t* CEffectTables::Angle() const { return static_cast<const int16_t*>(Get(kAngle)); }
const int16_t* CEffectTables::Radial() const { return static_cast<const int16_t*>(Get(kRadial)); }
const uint8_t* CEffectTables::Ramp() const { return static_cast<const uint8_t*>(Get(kRamp)); }
const int16_t* CEffectTables::Sine() const { return static_cast<const int16_t*>(Get(kSine)); }
const int16_t* CEffectTables::Cosine() const { return static_cast<const int16_t*>(Get(kCosine)); }

TrigTables CEffectTables::Trig() const {
  const int16_t* s = Sine();
  const int16_t* c = Cosine();
  if (!s || !c) return BuiltInTrigTables();
  return TrigTables{s, c};
}

void CEffectTables::Make(Table table, void* into) const {
  if (cache_ && CachedTable(table) && ReadRange(table, into)) return;
  Compute(table, into);
}

// The range as Build checked it. Should the file have been cut short or overwritten since,
// the table is computed instead, so that no entry out of its range is ever handed out.
bool CEffectTables::ReadRange(Table table, void* into) const {
  size_t offset = 0;
  for (const CacheRange& r : CacheLayout(width, height)) {
    if (r.table != table) {
      offset += r.bytes;
      continue;
    }
    if (std::fseek(cache_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    const EntryBounds bounds = BoundsOf(table);
    if (!bounds.int16Values) return std::fread(into, 1, r.bytes, cache_) == r.bytes;
    return ReadChecked(cache_, static_cast<int16_t*>(into), r.bytes / 2, bounds);
  }
  return false;
}

// Once every table the file holds is made, the file is not needed any more.
void CEffectTables::CloseCacheIfDone() const {
  if (!cache_) return;
  for (int t = 0; t < kTableCount; ++t)
    if (CachedTable(t) && !slots_[t].published.load(std::memory_order_relaxed)) return;
  std::fclose(cache_);
  cache_ = nullptr;
}

void CEffectTables::Compute(Table table, void* into) const {
  switch (table) {
    case kFloatSine: {
      float* out = static_cast<float*>(into);
      for (int i = 0; i < kFloatSineCount; ++i) out[i] = FloatSineEntry(i);
      break;
    }
    case kAngle: ComputeAngle(static_cast<int16_t*>(into)); break;
    case kRadial: ComputeRadial(static_cast<int16_t*>(into)); break;
    case kRamp: {
      uint8_t* out = static_cast<uint8_t*>(into);
      for (int k = 0; k < kRampRows; ++k)
        std::memset(out + static_cast<size_t>(k) * kRampRowBytes, RampEntry(k), kRampRowBytes);
      break;
    }
    case kSine: {
      int16_t* out = static_cast<int16_t*>(into);
      for (int j = 0; j < kTrigCount; ++j) out[j] = SineEntry(j);
      break;
    }
    case kCosine: {
      int16_t* out = static_cast<int16_t*>(into);
      for (int j = 0; j < kTrigCount; ++j) out[j] = CosineEntry(j);
      break;
    }
    case kTableCount: break;
  }
}

// The exact formula costs an arc tangent and a sine per pixel, which would dominate start-up.
// A series evaluation gives each entry to well within a millionth; only entries that land
// that close to a whole number (where truncation could go either way) use the exact formula,
// so the table is identical to one built by the formula throughout.
void CEffectTables::ComputeAngle(int16_t* into) const {
  std::vector<double> approx(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) ComputeAngleRow(y, approx.data(), into + static_cast<size_t>(y) * width);
}

void CEffectTables::ComputeAngleRow(int y, double* approx, int16_t* row) const {
  const int cx = width / 2, dy = y - height / 2;
  ApproxAngleRow(approx, width, cx, dy);
  for (int x = 0; x < width; ++x) {
    const double w = approx[x];  // 0 … 1024, so truncation is the floor
    const int whole = static_cast<int>(w);
    if (w - whole < kSafetyMargin || whole + 1 - w < kSafetyMargin)
      row[x] = AngleEntry(x - cx, dy);
    else
      row[x] = static_cast<int16_t>(whole);
  }
}

// The radial entry depends on dx² + dy² only, so one quadrant of exact values is mirrored into
// the other three.
void CEffectTables::ComputeRadial(int16_t* into) const {
  const int cx = width / 2, cy = height / 2;
  const int qw = std::max(cx, width - 1 - cx) + 1;
  const int qh = std::max(cy, height - 1 - cy) + 1;
  std::vector<int16_t> quadrant(static_cast<size_t>(qw) * qh);
  for (int ay = 0; ay < qh; ++ay)
    for (int ax = 0; ax < qw; ++ax) quadrant[static_cast<size_t>(ay) * qw + ax] = RadialEntry(ax, ay);
  for (int y = 0; y < height; ++y) {
    const int16_t* q = quadrant.data() + static_cast<size_t>(std::abs(y - cy)) * qw;
    int16_t* row = into + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = q[std::abs(x - cx)];
  }
}

// ---- entries without the whole table ----

size_t CEffectTables::RangeOffset(Table table) const {
  size_t offset = 0;
  for (const CacheRange& r : CacheLayout(width, height)) {
    if (r.table == table) return offset;
    offset += r.bytes;
  }
  return 0;
}

int CEffectTables::SamplePixels(Table table, int step, int16_t* into) const {
  if ((table != kAngle && table != kRadial) || step < 1 || !into) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Built()) return 0;
  const int columns = SampleColumns(step), rows = SampleRows(step);
  if (const auto* made = static_cast<const int16_t*>(slots_[table].published.load(std::memory_order_relaxed))) {
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        into[static_cast<size_t>(j) * columns + i] = made[static_cast<size_t>(j) * step * width + i * step];
    return 1;
  }
  if (cache_ && ReadSampledPixels(table, step, into)) return 1;
  const int cx = width / 2, cy = height / 2;
  if (table == kRadial) {
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        into[static_cast<size_t>(j) * columns + i] = RadialEntry(i * step - cx, j * step - cy);
    return 1;
  }
  std::vector<double> approx(static_cast<size_t>(width));
  std::vector<int16_t> row(static_cast<size_t>(width));
  for (int j = 0; j < rows; ++j) {
    ComputeAngleRow(j * step, approx.data(), row.data());
    for (int i = 0; i < columns; ++i) into[static_cast<size_t>(j) * columns + i] = row[static_cast<size_t>(i) * step];
  }
  return 1;
}

// The rows wanted, read one by one and checked as ReadRange checks a whole range.
bool CEffectTables::ReadSampledPixels(Table table, int step, int16_t* into) const {
  const int columns = SampleColumns(step), rows = SampleRows(step);
  const size_t base = RangeOffset(table), rowBytes = static_cast<size_t>(width) * 2;
  std::vector<int16_t> row(static_cast<size_t>(width));
  for (int j = 0; j < rows; ++j) {
    const size_t offset = base + static_cast<size_t>(j) * step * rowBytes;
    if (std::fseek(cache_, static_cast<long>(offset), SEEK_SET) != 0 ||
        !ReadChecked(cache_, row.data(), row.size(), BoundsOf(table)))
      return false;
    for (int i = 0; i < columns; ++i) into[static_cast<size_t>(j) * columns + i] = row[static_cast<size_t>(i) * step];
  }
  return true;
}

int CEffectTables::SampleRampColumn(uint8_t* into) const {
  if (!into) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Built()) return 0;
  if (const auto* made = static_cast<const uint8_t*>(slots_[kRamp].published.load(std::memory_order_relaxed))) {
    for (int k = 0; k < kRampRows; ++k) into[k] = made[static_cast<size_t>(k) * kRampRowBytes];
    return 1;
  }
  if (cache_ && ReadRampColumn(into)) return 1;
  for (int k = 0; k < kRampRows; ++k) into[k] = RampEntry(k);
  return 1;
}

bool CEffectTables::ReadRampColumn(uint8_t* into) const {
  if (std::fseek(cache_, static_cast<long>(RangeOffset(kRamp)), SEEK_SET) != 0) return false;
  uint8_t row[kRampRowBytes];
  for (int k = 0; k < kRampRows; ++k) {
    if (std::fread(row, 1, sizeof row, cache_) != sizeof row) return false;
    into[k] = row[0];
  }
  return true;
}

// ---- the cache file ----

int CEffectTables::WriteCache(const std::string& path) const {
  if (!Built()) return 0;
  const void* tables[kTableCount];
  for (int t = 0; t < kTableCount; ++t)
    if (!(tables[t] = Get(static_cast<Table>(t)))) return 0;
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = true;
  std::vector<uint8_t> buffer;
  for (const CacheRange& r : CacheLayout(width, height)) {
    buffer.assign(r.bytes, 0);
    if (r.table != kReserved) {
      std::memcpy(buffer.data(), tables[r.table], r.bytes);
      if (BoundsOf(r.table).int16Values) SwapToNative(reinterpret_cast<int16_t*>(buffer.data()), r.bytes / 2);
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
