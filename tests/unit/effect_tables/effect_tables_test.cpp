/*
 * Checks CEffectTables from three sides: named values, entry-by-entry formulas, and a cache file
 * whose contents no formula gives. Build only settles the size and whether the file is used; the
 * accessors then make or read one table each, so the tests look at FromCache, Made and the table
 * bytes separately. FormulaTable and PatternTable supply the expected bytes for the two sources,
 * and Ask reaches any table by its enumerator. Tests that write files each work in their own
 * ScratchDir, while one computed 800×600 object is shared as the reference.
 */
#include "effects/effect_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// At and the shared reference tables are tied to this size; the damage offsets further down also
// count on 480000 pixels.
constexpr int W = 800, H = 600;
// 13 bytes per pixel, plus the ramp, plus two 2048-byte trig tables: 13 × 480000 + 1048576 + 4096
// = 7292672.
constexpr size_t kWholeFile = 7292672;

// A scratch folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array; path_
    // keeps its own copy of the result.
    char pattern[] = "/tmp/effect_tables_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  // Only joins the names and creates nothing; an empty name gives the folder itself with a
  // trailing slash, which is what chdir gets below.
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the whole file, since "wb" truncates an existing one; the damage tests rely on this to
// shorten a file in place. A failed ASSERT here returns from this helper only, not from the
// calling test.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// Writes the low byte first. Negative values come out as two's complement: -512 becomes 00 FE.
void PutInt16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A complete cache file laid out by hand, every table holding a pattern no formula gives, so a
// read can be told from a computation.
std::vector<uint8_t> PatternCache(int w, int h) {
  // The order and sizes of these ranges are the file format. PatternTable's offsets and the byte
  // positions damaged in the tests repeat them, so all three must change together.
  const size_t pixels = size_t(w) * h;
  std::vector<uint8_t> f;
  f.insert(f.end(), pixels, 0xAB);                                  // reserved
  // Each row is filled with one value, k × 7 modulo 256: row 3 holds 21 and row 1023 holds 7161
  // mod 256 = 249.
  for (int k = 0; k < 1024; ++k) f.insert(f.end(), 1024, uint8_t(k * 7));  // ramp
  // Stays within 0..1023, the range a usable angle or radial entry must have; the radial pattern
  // below does the same, otherwise the file would be refused.
  for (size_t i = 0; i < pixels; ++i) PutInt16(f, int(i % 1024));  // angle
  f.insert(f.end(), pixels * 2, 0xCD);                              // reserved
  for (size_t i = 0; i < pixels; ++i) PutInt16(f, int((i * 3 + 1) % 1024));  // radial
  f.insert(f.end(), pixels * 2 * 3, 0xEF);                          // reserved × 3
  // Runs from -512 to 511, so entry 0 is -512 where the computed sine has 0; the cosine is the
  // same run backwards.
  for (int j = 0; j < 1024; ++j) PutInt16(f, j - 512);              // sine
  for (int j = 0; j < 1024; ++j) PutInt16(f, 511 - j);              // cosine
  return f;
}

void ExpectSameTables(const CEffectTables& a, const CEffectTables& b) {
  // These checks come first because the byte counts below are taken from a alone; with a smaller b
  // the comparisons would read past its tables.
  ASSERT_TRUE(a.Built());
  ASSERT_TRUE(b.Built());
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const size_t pixels = size_t(a.width) * a.height;
  EXPECT_EQ(std::memcmp(a.Angle(), b.Angle(), pixels * 2), 0);
  EXPECT_EQ(std::memcmp(a.Radial(), b.Radial(), pixels * 2), 0);
  // The ramp and the trig tables do not depend on the screen size: 1024 rows of 1024 bytes, and
  // 1024 two-byte entries each.
  EXPECT_EQ(std::memcmp(a.Ramp(), b.Ramp(), 1024 * 1024), 0);
  EXPECT_EQ(std::memcmp(a.Sine(), b.Sine(), 2048), 0);
  EXPECT_EQ(std::memcmp(a.Cosine(), b.Cosine(), 2048), 0);
  EXPECT_EQ(std::memcmp(a.FloatSine(), b.FloatSine(), sizeof(float) * CEffectTables::kFloatSineCount), 0);
}

const CEffectTables& Computed800x600() {
  // Built once, on the first call, and never deleted, so every test can hold a reference to it.
  // Tests must treat it as read-only, since it is the reference for the others.
  static CEffectTables* tables = [] {
    auto* t = new CEffectTables;
    t->BuildComputed(W, H);
    return t;
  }();
  return *tables;
}

// Row-major lookup for tables that are W entries wide; with another width it would land on the
// wrong pixel.
int At(const int16_t* table, int x, int y) { return table[size_t(y) * W + x]; }

TEST(EffectTables, ValuesAtTheNamedPoints) {
  const CEffectTables& t = Computed800x600();
  ASSERT_TRUE(t.Built());
  EXPECT_FALSE(t.FromCache());
  // The trig tables take 1024 steps per turn and scale by 1024, so a quarter turn is 256 entries.
  // cosine[1] shows that the fraction is cut off: 1024 × cos(2π/1024) is about 1023.98 and is
  // stored as 1023.
  struct Case {
    const char* what;
    int actual, expected;
  } cases[] = {
      {"sine[0]", t.Sine()[0], 0},         {"sine[256]", t.Sine()[256], 1024},
      {"sine[512]", t.Sine()[512], 0},     {"sine[768]", t.Sine()[768], -1024},
      {"cosine[0]", t.Cosine()[0], 1024},  {"cosine[1]", t.Cosine()[1], 1023},
      {"cosine[256]", t.Cosine()[256], 0}, {"cosine[512]", t.Cosine()[512], -1024},
      {"angle centre", At(t.Angle(), 400, 300), 0},
      {"angle right", At(t.Angle(), 799, 300), 0},
      {"angle left", At(t.Angle(), 0, 300), 861},
      {"angle below", At(t.Angle(), 400, 599), 490},
      {"angle above", At(t.Angle(), 400, 0), 533},
      {"radial centre", At(t.Radial(), 400, 300), 861},
      {"radial (0,0)", At(t.Radial(), 0, 0), 20},
      {"radial (799,599)", At(t.Radial(), 799, 599), 20},
      {"ramp 0", t.RampRow(0)[0], 0},     {"ramp 513", t.RampRow(513)[1023], 0},
      {"ramp 514", t.RampRow(514)[0], 1}, {"ramp 1023", t.RampRow(1023)[500], 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  // The peak has to be exact, while the entry at 4096 may miss zero by float rounding.
  EXPECT_EQ(t.FloatSine()[1024], 1.0f);
  EXPECT_NEAR(t.FloatSine()[4096], 0.0f, 1e-5f);
}

TEST(EffectTables, WholeRowsOfTheRamp) {
  const CEffectTables& t = Computed800x600();
  // Rows on both sides of each change: 512 and 513 both give 0 because the halving drops the
  // remainder, 514 and 515 give 1, and 1023 gives 511 / 2 = 255.
  for (int k : {0, 511, 512, 513, 514, 515, 700, 1022, 1023}) {
    const int expected = k < 512 ? 0 : (k - 512) / 2;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(t.RampRow(k)[i], expected) << "row " << k;
  }
}

TEST(EffectTables, RadialIs861WithinPiSquaredOfTheCentre) {
  const CEffectTables& t = Computed800x600();
  const double piSquared = 3.14159265358979323846 * 3.14159265358979323846;
  int inside = 0;
  // The window reaches 20 pixels to the left and above and 19 to the right and below, so it holds
  // the whole disc of radius π² ≈ 9.87 with a margin where the value must be lower.
  for (int y = 280; y < 320; ++y)
    for (int x = 380; x < 420; ++x) {
      const double dx = x - 400, dy = y - 300;
      // Both sides are squared distances: π² squared is about 97.41. The offset (9, 4) gives 97
      // and is inside, (7, 7) gives 98 and is outside.
      if (dx * dx + dy * dy <= piSquared * piSquared) {
        ++inside;
        ASSERT_EQ(At(t.Radial(), x, y), 861) << x << "," << y;
      } else {
        ASSERT_LT(At(t.Radial(), x, y), 861) << x << "," << y;
      }
    }
  EXPECT_EQ(inside, 301);  // the integer points with dx² + dy² ≤ 97
}

// The per-pixel tables are built by a faster route than the formula; they must agree with the
// formula on every pixel, for the screen size and for odd sizes whose centre is off by a half.
TEST(EffectTables, PerPixelTablesEqualTheFormulaEverywhere) {
  // Besides the usual screens this takes in the smallest tables: at 1×1 the single pixel is the
  // centre itself.
  struct Size {
    int w, h;
  } sizes[] = {{800, 600}, {801, 601}, {17, 9}, {1, 1}, {2, 3}, {1024, 768}};
  for (const Size& s : sizes) {
    CEffectTables t;
    ASSERT_EQ(t.BuildComputed(s.w, s.h), 1);
    int mismatches = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        // The centre is found by integer division, so it is pixel 400 for a width of 800 as well
        // as 801; dx then runs from -400 to 399 or to 400.
        const int dx = x - s.w / 2, dy = y - s.h / 2;
        const size_t i = size_t(y) * s.w + x;
        mismatches += t.Angle()[i] != CEffectTables::AngleEntry(dx, dy);
        mismatches += t.Radial()[i] != CEffectTables::RadialEntry(dx, dy);
        // Checked apart from the formula, because a formula that left 0..1023 would still agree
        // with a table built from it.
        if (t.Angle()[i] < 0 || t.Angle()[i] > 1023 || t.Radial()[i] < 0 || t.Radial()[i] > 1023) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << s.w << "x" << s.h;
  }
}

TEST(EffectTables, RefusesSizesOutOfRange) {
  // The first element is spelled as a pair so that the list's type can be deduced; the bare braces
  // after it convert to that type.
  for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {-1, 5}, {CEffectTables::kMaxSide + 1, 10}}) {
    CEffectTables t;
    EXPECT_EQ(t.BuildComputed(w, h), 0) << w << "x" << h;
    EXPECT_FALSE(t.Built());
    EXPECT_EQ(t.Angle(), nullptr);
  }
  EXPECT_EQ(CEffectTables::CacheFileSize(W, H), kWholeFile);
}

TEST(EffectTables, ReadsAWholeCacheFile) {
  ScratchDir dir;
  const std::string path = dir.File("cr.dat");
  std::vector<uint8_t> file = PatternCache(W, H);
  ASSERT_EQ(file.size(), kWholeFile);
  WriteFile(path, file);

  CEffectTables t;
  ASSERT_EQ(t.Build(W, H, path), 1);
  EXPECT_TRUE(t.FromCache());
  // The first entries, both sides of the wrap at 1024, and the last pixel of 800×600, where the
  // angle is 479999 mod 1024 = 767 and the radial 1439998 mod 1024 = 254.
  for (size_t i : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(479999)}) {
    EXPECT_EQ(t.Angle()[i], int(i % 1024)) << i;
    EXPECT_EQ(t.Radial()[i], int((i * 3 + 1) % 1024)) << i;
  }
  EXPECT_EQ(t.RampRow(0)[0], 0);
  EXPECT_EQ(t.RampRow(3)[1023], 21);
  EXPECT_EQ(t.RampRow(1023)[0], uint8_t(1023 * 7));
  EXPECT_EQ(t.Sine()[0], -512);
  EXPECT_EQ(t.Sine()[1023], 511);
  EXPECT_EQ(t.Cosine()[0], 511);
  EXPECT_EQ(t.Cosine()[1023], -512);
  // The float sine table never comes from the file.
  EXPECT_EQ(t.FloatSine()[1024], 1.0f);
}

// Anything but a usable whole file leaves the tables exactly as computed.
TEST(EffectTables, IgnoresAShortDamagedOrMissingCacheFile) {
  // The first three cases break the exact size. The next two keep it and set the high byte of one
  // entry: angle entry 1234 goes from 210 to 0x04D2 = 1234, above 1023, and radial entry 0 goes
  // from 1 to 0x8001, a negative number.
  ScratchDir dir;
  struct Case {
    const char* what;
    void (*make)(std::vector<uint8_t>&);
    bool write;
  } cases[] = {
      {"one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }, true},
      {"only the first ranges", [](std::vector<uint8_t>& f) { f.resize(480000 + 1048576 + 1000); }, true},
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }, true},
      {"angle entry out of range",
       [](std::vector<uint8_t>& f) { f[480000 + 1048576 + 2 * 1234 + 1] = 0x04; }, true},
      {"negative radial entry",
       [](std::vector<uint8_t>& f) { f[480000 + 1048576 + 2 * 960000 + 1] = 0x80; }, true},
      {"absent", [](std::vector<uint8_t>&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("cr.dat");
    // Removes what the previous case wrote; without it the "absent" case would find a file.
    std::remove(path.c_str());
    if (c.write) {
      std::vector<uint8_t> file = PatternCache(W, H);
      c.make(file);
      WriteFile(path, file);
    }
    CEffectTables t;
    ASSERT_EQ(t.Build(W, H, path), 1);
    // The file is given up as a whole: even a single bad entry, with all other ranges intact,
    // makes Build choose computation.
    EXPECT_FALSE(t.FromCache());
    ExpectSameTables(t, Computed800x600());
  }
}

// A file written from computed tables reads back as the same tables, and is the full size.
TEST(EffectTables, WrittenCacheReadsBackAsTheComputedTables) {
  ScratchDir dir;
  const std::string path = dir.File("cr.dat");
  ASSERT_EQ(Computed800x600().WriteCache(path), 1);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(size_t(std::ftell(f)), kWholeFile);
  std::fclose(f);

  CEffectTables t;
  ASSERT_EQ(t.Build(W, H, path), 1);
  // Needed beside the comparison, because tables read from this file and computed ones are equal
  // and could not be told apart by content.
  EXPECT_TRUE(t.FromCache());
  ExpectSameTables(t, Computed800x600());

  // Shortened by one byte, it is ignored and the result is still the same.
  ASSERT_EQ(truncate(path.c_str(), kWholeFile - 1), 0);
  CEffectTables s;
  ASSERT_EQ(s.Build(W, H, path), 1);
  EXPECT_FALSE(s.FromCache());
  ExpectSameTables(s, Computed800x600());
}

// Without a path the file is "cr.dat" in the working directory (the installation directory).
TEST(EffectTables, ReadsCrDatFromTheWorkingDirectory) {
  ScratchDir dir;
  WriteFile(dir.File("cr.dat"), PatternCache(W, H));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.File("").c_str()), 0);
  CEffectTables t;
  // The result is kept and only asserted after changing back; a failing ASSERT in between would
  // return with the process still inside a folder that ScratchDir then deletes.
  const int built = t.Build(W, H);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_EQ(built, 1);
  EXPECT_TRUE(t.FromCache());
  // This is the first request for the sine table, made after the directory was changed back. The
  // pattern's -512, not the computed 0, shows that the file chosen by Build is still the one read.
  EXPECT_EQ(t.Sine()[0], -512);
}

TEST(EffectTables, TrigMatchesTheBlittersOwnTables) {
  // Both sets are compared over 2048 bytes, the 1024 two-byte entries of a full turn, so drawing
  // with either gives the same rounding.
  const TrigTables trig = Computed800x600().Trig();
  const TrigTables& builtIn = BuiltInTrigTables();
  EXPECT_EQ(std::memcmp(trig.sine, builtIn.sine, 2048), 0);
  EXPECT_EQ(std::memcmp(trig.cosine, builtIn.cosine, 2048), 0);
}

TEST(EffectTables, ReleaseEmptiesEverything) {
  CEffectTables t;
  ASSERT_EQ(t.BuildComputed(16, 8), 1);
  t.Release();
  EXPECT_FALSE(t.Built());
  EXPECT_EQ(t.Radial(), nullptr);
  EXPECT_EQ(t.Ramp(), nullptr);
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(t.WriteCache("/nonexistent/never"), 0);
}

// ---- tables made on first use ----

using Table = CEffectTables::Table;
// Listed by hand, so a new table must be added here to be covered by the first-use tests.
constexpr Table kAllTables[] = {CEffectTables::kFloatSine, CEffectTables::kAngle, CEffectTables::kRadial,
                                CEffectTables::kRamp,      CEffectTables::kSine,  CEffectTables::kCosine};

const char* NameOf(Table t) {
  // Indexed by the enumerator's value, so the names must stay in the enum's order; t has to be a
  // real table, not kTableCount.
  static const char* const names[] = {"float sine", "angle", "radial", "ramp", "sine", "cosine"};
  return names[t];
}

// The table through its accessor, as bytes.
const uint8_t* Ask(const CEffectTables& tables, Table t) {
  // The call to the accessor is what makes the table, so asking is not a neutral look: tests that
  // check Made must do so before or after this on purpose.
  switch (t) {
    case CEffectTables::kFloatSine: return reinterpret_cast<const uint8_t*>(tables.FloatSine());
    case CEffectTables::kAngle: return reinterpret_cast<const uint8_t*>(tables.Angle());
    case CEffectTables::kRadial: return reinterpret_cast<const uint8_t*>(tables.Radial());
    case CEffectTables::kRamp: return tables.Ramp();
    case CEffectTables::kSine: return reinterpret_cast<const uint8_t*>(tables.Sine());
    case CEffectTables::kCosine: return reinterpret_cast<const uint8_t*>(tables.Cosine());
    default: return nullptr;
  }
}

template <typename T>
std::vector<uint8_t> AsBytes(const std::vector<T>& values) {
  // Copies the values in the machine's own byte order, so that the result can be compared with a
  // table in memory by memcmp.
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// A whole table for a w × h screen, entry by entry from the formulas.
std::vector<uint8_t> FormulaTable(Table t, int w, int h) {
  // The size matters only for the angle and radial tables; the others come out the same for every
  // w and h.
  switch (t) {
    case CEffectTables::kFloatSine: {
      std::vector<float> v(CEffectTables::kFloatSineCount);
      for (int i = 0; i < CEffectTables::kFloatSineCount; ++i) v[i] = CEffectTables::FloatSineEntry(i);
      return AsBytes(v);
    }
    case CEffectTables::kAngle:
    case CEffectTables::kRadial: {
      std::vector<int16_t> v(size_t(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          v[size_t(y) * w + x] = t == CEffectTables::kAngle ? CEffectTables::AngleEntry(x - w / 2, y - h / 2)
                                                            : CEffectTables::RadialEntry(x - w / 2, y - h / 2);
      return AsBytes(v);
    }
    case CEffectTables::kRamp: {
      std::vector<uint8_t> v(1024 * 1024);
      for (int k = 0; k < 1024; ++k) std::memset(v.data() + size_t(k) * 1024, CEffectTables::RampEntry(k), 1024);
      return v;
    }
    case CEffectTables::kSine:
    case CEffectTables::kCosine: {
      std::vector<int16_t> v(1024);
      for (int j = 0; j < 1024; ++j)
        v[j] = t == CEffectTables::kSine ? CEffectTables::SineEntry(j) : CEffectTables::CosineEntry(j);
      return AsBytes(v);
    }
    default: return {};
  }
}

// The table as PatternCache holds it (the float sine table is never in the file).
std::vector<uint8_t> PatternTable(Table t, int w, int h) {
  const std::vector<uint8_t> file = PatternCache(w, h);
  const size_t pixels = size_t(w) * h;
  // Offsets in file order, with the reserved ranges counted in: the radial table follows 1 + 2 + 2
  // = 5 bytes per pixel and the ramp, the sine 5 + 2 + 6 = 13 and the ramp. The bytes are used as
  // stored, low byte first, so they match memory on a little-endian machine.
  auto range = [&](size_t offset, size_t bytes) {
    return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + bytes);
  };
  switch (t) {
    case CEffectTables::kRamp: return range(pixels, 1024 * 1024);
    case CEffectTables::kAngle: return range(pixels + 1024 * 1024, pixels * 2);
    case CEffectTables::kRadial: return range(pixels * 5 + 1024 * 1024, pixels * 2);
    case CEffectTables::kSine: return range(pixels * 13 + 1024 * 1024, 2048);
    case CEffectTables::kCosine: return range(pixels * 13 + 1024 * 1024 + 2048, 2048);
    default: return FormulaTable(t, w, h);
  }
}

// Build makes no table; asking for one makes that one only, whole and exactly as the formulas
// (or the file) give it, and asking again hands out the same table.
void ExpectEachMadeOnFirstUse(int w, int h, const std::string& cachePath,
                              std::vector<uint8_t> (*expected)(Table, int, int)) {
  // A fresh object for each table, so that nothing made for an earlier one can hide a table made
  // by accident.
  for (Table t : kAllTables) {
    SCOPED_TRACE(NameOf(t));
    CEffectTables tables;
    ASSERT_EQ(tables.Build(w, h, cachePath), 1);
    // A non-empty path must name a usable file here; an empty one means that everything is
    // computed.
    EXPECT_EQ(tables.FromCache(), !cachePath.empty());
    for (Table u : kAllTables) EXPECT_FALSE(tables.Made(u)) << NameOf(u);
    const uint8_t* first = Ask(tables, t);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> want = expected(t, w, h);
    EXPECT_EQ(std::memcmp(first, want.data(), want.size()), 0);
    for (Table u : kAllTables) EXPECT_EQ(tables.Made(u), u == t) << NameOf(u);
    // The same address, not just the same content: callers may keep the pointer between calls.
    EXPECT_EQ(Ask(tables, t), first);
  }
}

TEST(EffectTables, EachComputedTableIsMadeOnFirstUse) {
  // 37×21 adds a size with odd sides, whose centre is pixel (18, 10).
  for (auto [w, h] : {std::pair{W, H}, {37, 21}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    // The empty path is passed explicitly, because leaving the argument out would look for
    // "cr.dat" in the working directory.
    ExpectEachMadeOnFirstUse(w, h, std::string(), FormulaTable);
  }
}

TEST(EffectTables, EachTableOfTheCacheFileIsReadOnFirstUse) {
  ScratchDir dir;
  const std::string path = dir.File("cr.dat");
  WriteFile(path, PatternCache(W, H));
  ExpectEachMadeOnFirstUse(W, H, path, PatternTable);

  // Asked for in the order opposite to the file's, every table is still read from its range.
  CEffectTables tables;
  ASSERT_EQ(tables.Build(W, H, path), 1);
  // One object serves all requests this time, starting at the end of the file, so a reader that
  // relied on moving forward through it would fail. The float sine is left out as it has no range
  // in the file.
  for (Table t : {CEffectTables::kCosine, CEffectTables::kSine, CEffectTables::kRadial,
                  CEffectTables::kAngle, CEffectTables::kRamp}) {
    const std::vector<uint8_t> want = PatternTable(t, W, H);
    EXPECT_EQ(std::memcmp(Ask(tables, t), want.data(), want.size()), 0) << NameOf(t);
  }
}

// Whether the file is used is settled by Build. Should it be cut short or overwritten with
// entries out of their ranges before a table is asked for, that table is computed instead.
TEST(EffectTables, ACacheFileDamagedAfterBuildIsNotTrusted) {
  ScratchDir dir;
  const std::string path = dir.File("cr.dat");
  // computed names the table that must fall back to its formula; read names one that must still
  // come from the file, with kTableCount standing for none. In the second case only angle entry
  // 4321 is spoilt (0x7FE1 = 32737), so the radial table remains readable: each table is judged by
  // itself.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    Table computed, read;
  } cases[] = {
      {"cut short", [](std::vector<uint8_t>& f) { f.resize(1000); }, CEffectTables::kRamp, CEffectTables::kTableCount},
      {"angle out of range",
       [](std::vector<uint8_t>& f) { f[480000 + 1048576 + 2 * 4321 + 1] = 0x7F; }, CEffectTables::kAngle,
       CEffectTables::kRadial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = PatternCache(W, H);
    WriteFile(path, file);
    CEffectTables tables;
    ASSERT_EQ(tables.Build(W, H, path), 1);
    // Must hold before the damage is done; otherwise the computed result below would prove nothing
    // about a later check.
    ASSERT_TRUE(tables.FromCache());
    c.damage(file);
    WriteFile(path, file);
    const std::vector<uint8_t> computed = FormulaTable(c.computed, W, H);
    EXPECT_EQ(std::memcmp(Ask(tables, c.computed), computed.data(), computed.size()), 0);
    if (c.read != CEffectTables::kTableCount) {
      const std::vector<uint8_t> read = PatternTable(c.read, W, H);
      EXPECT_EQ(std::memcmp(Ask(tables, c.read), read.data(), read.size()), 0);
    }
  }
}

// Threads that ask for the same tables at once all get the one table.
TEST(EffectTables, ThreadsAskingAtOnceShareOneTable) {
  CEffectTables tables;
  ASSERT_EQ(tables.BuildComputed(W, H), 1);
  constexpr int kThreads = 8;
  // Every thread writes only its own slots, and they are read after the joins, so the arrays need
  // no lock.
  const int16_t* angle[kThreads] = {};
  const int16_t* radial[kThreads] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Odd and even threads ask in opposite orders, so that the two tables are being made at the
      // same time and a lock order that could deadlock has a chance to show.
      if (i % 2) {
        radial[i] = tables.Radial();
        angle[i] = tables.Angle();
      } else {
        angle[i] = tables.Angle();
        radial[i] = tables.Radial();
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(angle[i], tables.Angle()) << i;
    EXPECT_EQ(radial[i], tables.Radial()) << i;
  }
  ExpectSameTables(tables, Computed800x600());
}

}  // namespace

// Sampled entries equal the whole table's at every sampled point, whether the whole table is
// computed, read from the file, made already, or computed because the file was damaged after
// Build; sampling makes no table.
TEST(EffectTables, SampledEntriesEqualTheWholeTables) {
  ScratchDir dir;
  const std::string path = dir.File("cr.dat");
  struct Case {
    const char* what;
    int w, h;
    bool cache, damaged, madeFirst;
  } cases[] = {
      {"computed", W, H, false, false, false},
      {"computed, odd size", 37, 21, false, false, false},
      {"from the file", W, H, true, false, false},
      {"file damaged after Build", W, H, true, true, false},
      {"whole tables made first", W, H, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = PatternCache(c.w, c.h);
    // Each cached case writes the whole file again, which also undoes the damage of the case
    // before it.
    if (c.cache) WriteFile(path, file);
    CEffectTables tables;
    ASSERT_EQ(tables.Build(c.w, c.h, c.cache ? path : std::string()), 1);
    if (c.damaged) {
      file.resize(1000);
      WriteFile(path, file);
    }
    // Damage after Build counts like having no file: the samples must then follow the formulas, as
    // the whole tables do.
    auto expected = (c.cache && !c.damaged) ? PatternTable : FormulaTable;
    if (c.madeFirst) {
      for (Table t : {CEffectTables::kAngle, CEffectTables::kRadial, CEffectTables::kRamp}) ASSERT_NE(Ask(tables, t), nullptr);
    }
    for (Table t : {CEffectTables::kAngle, CEffectTables::kRadial}) {
      const std::vector<uint8_t> bytes = expected(t, c.w, c.h);
      const auto* whole = reinterpret_cast<const int16_t*>(bytes.data());
      for (int step : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << NameOf(t) << ", step " << step);
        const int columns = tables.SampleColumns(step), rows = tables.SampleRows(step);
        // Rounded up, so that a last partial step still gives a sample: 37 columns at step 4 give
        // 10 samples, at x = 0, 4, ..., 36.
        ASSERT_EQ(columns, (c.w + step - 1) / step);
        ASSERT_EQ(rows, (c.h + step - 1) / step);
        // -1 is no valid entry, so a sample that was never written is caught by the comparison.
        std::vector<int16_t> got(size_t(columns) * rows, -1);
        ASSERT_EQ(tables.SamplePixels(t, step, got.data()), 1);
        for (int j = 0; j < rows; ++j)
          for (int i = 0; i < columns; ++i)
            ASSERT_EQ(got[size_t(j) * columns + i], whole[size_t(j) * step * c.w + size_t(i) * step]) << i << "," << j;
      }
    }
    const std::vector<uint8_t> ramp = expected(CEffectTables::kRamp, c.w, c.h);
    std::vector<uint8_t> column(CEffectTables::kRampRows);
    ASSERT_EQ(tables.SampleRampColumn(column.data()), 1);
    // One byte stands for a whole ramp row, since all 1024 bytes of a row are equal in both
    // sources.
    for (int k = 0; k < CEffectTables::kRampRows; ++k) ASSERT_EQ(column[k], ramp[size_t(k) * 1024]) << k;
    for (Table t : {CEffectTables::kAngle, CEffectTables::kRadial, CEffectTables::kRamp})
      EXPECT_EQ(tables.Made(t), c.madeFirst) << NameOf(t);
  }
  CEffectTables none;
  // One entry is enough only because every call here is refused; an accepted step of 4 on 8×8
  // would need room for 2 × 2 = 4.
  int16_t one = 0;
  uint8_t byte = 0;
  EXPECT_EQ(none.SamplePixels(CEffectTables::kAngle, 4, &one), 0);
  EXPECT_EQ(none.SampleRampColumn(&byte), 0);
  CEffectTables built;
  ASSERT_EQ(built.BuildComputed(8, 8), 1);
  // Only per-pixel tables can be sampled this way, and the step must not be zero, as it divides
  // the size.
  EXPECT_EQ(built.SamplePixels(CEffectTables::kSine, 4, &one), 0);
  EXPECT_EQ(built.SamplePixels(CEffectTables::kAngle, 0, &one), 0);
}
