#include "effects/effect_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 800, H = 600;
constexpr size_t kWholeFile = 7292672;

// A scratch folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/effect_tables_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

void PutInt16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A complete cache file laid out by hand, every table holding a pattern no formula gives, so a
// read can be told from a computation.
std::vector<uint8_t> PatternCache(int w, int h) {
  const size_t pixels = size_t(w) * h;
  std::vector<uint8_t> f;
  f.insert(f.end(), pixels, 0xAB);                                  // reserved
  for (int k = 0; k < 1024; ++k) f.insert(f.end(), 1024, uint8_t(k * 7));  // ramp
  for (size_t i = 0; i < pixels; ++i) PutInt16(f, int(i % 1024));  // angle
  f.insert(f.end(), pixels * 2, 0xCD);                              // reserved
  for (size_t i = 0; i < pixels; ++i) PutInt16(f, int((i * 3 + 1) % 1024));  // radial
  f.insert(f.end(), pixels * 2 * 3, 0xEF);                          // reserved × 3
  for (int j = 0; j < 1024; ++j) PutInt16(f, j - 512);              // sine
  for (int j = 0; j < 1024; ++j) PutInt16(f, 511 - j);              // cosine
  return f;
}

void ExpectSameTables(const CEffectTables& a, const CEffectTables& b) {
  ASSERT_TRUE(a.Built());
  ASSERT_TRUE(b.Built());
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const size_t pixels = size_t(a.width) * a.height;
  EXPECT_EQ(std::memcmp(a.angle, b.angle, pixels * 2), 0);
  EXPECT_EQ(std::memcmp(a.radial, b.radial, pixels * 2), 0);
  EXPECT_EQ(std::memcmp(a.ramp, b.ramp, 1024 * 1024), 0);
  EXPECT_EQ(std::memcmp(a.sine, b.sine, 2048), 0);
  EXPECT_EQ(std::memcmp(a.cosine, b.cosine, 2048), 0);
  EXPECT_EQ(std::memcmp(a.floatSine, b.floatSine, sizeof(float) * CEffectTables::kFloatSineCount), 0);
}

const CEffectTables& Computed800x600() {
  static CEffectTables* tables = [] {
    auto* t = new CEffectTables;
    t->BuildComputed(W, H);
    return t;
  }();
  return *tables;
}

int At(const int16_t* table, int x, int y) { return table[size_t(y) * W + x]; }

TEST(EffectTables, ValuesAtTheNamedPoints) {
  const CEffectTables& t = Computed800x600();
  ASSERT_TRUE(t.Built());
  EXPECT_FALSE(t.FromCache());
  struct Case {
    const char* what;
    int actual, expected;
  } cases[] = {
      {"sine[0]", t.sine[0], 0},         {"sine[256]", t.sine[256], 1024},
      {"sine[512]", t.sine[512], 0},     {"sine[768]", t.sine[768], -1024},
      {"cosine[0]", t.cosine[0], 1024},  {"cosine[1]", t.cosine[1], 1023},
      {"cosine[256]", t.cosine[256], 0}, {"cosine[512]", t.cosine[512], -1024},
      {"angle centre", At(t.angle, 400, 300), 0},
      {"angle right", At(t.angle, 799, 300), 0},
      {"angle left", At(t.angle, 0, 300), 861},
      {"angle below", At(t.angle, 400, 599), 490},
      {"angle above", At(t.angle, 400, 0), 533},
      {"radial centre", At(t.radial, 400, 300), 861},
      {"radial (0,0)", At(t.radial, 0, 0), 20},
      {"radial (799,599)", At(t.radial, 799, 599), 20},
      {"ramp 0", t.RampRow(0)[0], 0},     {"ramp 513", t.RampRow(513)[1023], 0},
      {"ramp 514", t.RampRow(514)[0], 1}, {"ramp 1023", t.RampRow(1023)[500], 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  EXPECT_EQ(t.floatSine[1024], 1.0f);
  EXPECT_NEAR(t.floatSine[4096], 0.0f, 1e-5f);
}

TEST(EffectTables, WholeRowsOfTheRamp) {
  const CEffectTables& t = Computed800x600();
  for (int k : {0, 511, 512, 513, 514, 515, 700, 1022, 1023}) {
    const int expected = k < 512 ? 0 : (k - 512) / 2;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(t.RampRow(k)[i], expected) << "row " << k;
  }
}

TEST(EffectTables, RadialIs861WithinPiSquaredOfTheCentre) {
  const CEffectTables& t = Computed800x600();
  const double piSquared = 3.14159265358979323846 * 3.14159265358979323846;
  int inside = 0;
  for (int y = 280; y < 320; ++y)
    for (int x = 380; x < 420; ++x) {
      const double dx = x - 400, dy = y - 300;
      if (dx * dx + dy * dy <= piSquared * piSquared) {
        ++inside;
        ASSERT_EQ(At(t.radial, x, y), 861) << x << "," << y;
      } else {
        ASSERT_LT(At(t.radial, x, y), 861) << x << "," << y;
      }
    }
  EXPECT_EQ(inside, 301);  // the integer points with dx² + dy² ≤ 97
}

// The per-pixel tables are built by a faster route than the formula; they must agree with the
// formula on every pixel, for the screen size and for odd sizes whose centre is off by a half.
TEST(EffectTables, PerPixelTablesEqualTheFormulaEverywhere) {
  struct Size {
    int w, h;
  } sizes[] = {{800, 600}, {801, 601}, {17, 9}, {1, 1}, {2, 3}, {1024, 768}};
  for (const Size& s : sizes) {
    CEffectTables t;
    ASSERT_EQ(t.BuildComputed(s.w, s.h), 1);
    int mismatches = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const int dx = x - s.w / 2, dy = y - s.h / 2;
        const size_t i = size_t(y) * s.w + x;
        mismatches += t.angle[i] != CEffectTables::AngleEntry(dx, dy);
        mismatches += t.radial[i] != CEffectTables::RadialEntry(dx, dy);
        if (t.angle[i] < 0 || t.angle[i] > 1023 || t.radial[i] < 0 || t.radial[i] > 1023) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << s.w << "x" << s.h;
  }
}

TEST(EffectTables, RefusesSizesOutOfRange) {
  for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {-1, 5}, {CEffectTables::kMaxSide + 1, 10}}) {
    CEffectTables t;
    EXPECT_EQ(t.BuildComputed(w, h), 0) << w << "x" << h;
    EXPECT_FALSE(t.Built());
    EXPECT_EQ(t.angle, nullptr);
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
  for (size_t i : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(479999)}) {
    EXPECT_EQ(t.angle[i], int(i % 1024)) << i;
    EXPECT_EQ(t.radial[i], int((i * 3 + 1) % 1024)) << i;
  }
  EXPECT_EQ(t.RampRow(0)[0], 0);
  EXPECT_EQ(t.RampRow(3)[1023], 21);
  EXPECT_EQ(t.RampRow(1023)[0], uint8_t(1023 * 7));
  EXPECT_EQ(t.sine[0], -512);
  EXPECT_EQ(t.sine[1023], 511);
  EXPECT_EQ(t.cosine[0], 511);
  EXPECT_EQ(t.cosine[1023], -512);
  // The float sine table never comes from the file.
  EXPECT_EQ(t.floatSine[1024], 1.0f);
}

// Anything but a usable whole file leaves the tables exactly as computed.
TEST(EffectTables, IgnoresAShortDamagedOrMissingCacheFile) {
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
    std::remove(path.c_str());
    if (c.write) {
      std::vector<uint8_t> file = PatternCache(W, H);
      c.make(file);
      WriteFile(path, file);
    }
    CEffectTables t;
    ASSERT_EQ(t.Build(W, H, path), 1);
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
  const int built = t.Build(W, H);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_EQ(built, 1);
  EXPECT_TRUE(t.FromCache());
  EXPECT_EQ(t.sine[0], -512);
}

TEST(EffectTables, TrigMatchesTheBlittersOwnTables) {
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
  EXPECT_EQ(t.radial, nullptr);
  EXPECT_EQ(t.ramp, nullptr);
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(t.WriteCache("/nonexistent/never"), 0);
}

}  // namespace
