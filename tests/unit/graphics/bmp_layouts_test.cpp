// BMP layouts that picture tools write besides 24 and 32 bits: palette pictures (1, 4, 8 bits,
// run-length coded too), 16-bit pictures, the OS/2 header; all become opaque 24-bit pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "resources/dib.h"

namespace {

// Assembles BMP files byte by byte, hands them to CDIB::Parse and compares the picture with a
// colour list kept top-down. A test fills BmpParts, PackRows turns indices or 16-bit words into
// stored rows, WriteBmp joins headers, masks, palette and pixels, and ExpectOpaque checks what was
// loaded. Run-length codes bypass PackRows, since they are already in stored form. The last test
// takes its files from ImageMagick's convert and is skipped where that is not installed. Rgb has
// to stay three bytes in red, green, blue order, because WritePpm writes a vector of them straight
// to disk.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The parts of a BMP file, written as given: pixels are the stored bytes.
struct BmpParts {
  int infoSize = 40;  // 12 (OS/2), 40, or 124
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 8;
  int compression = 0;
  uint32_t colorsUsed = 0;
  std::vector<Rgb> palette;
  std::vector<uint32_t> masks;  // red, green, blue: after a 40-byte header, inside a longer one
  uint16_t reserved1 = 0;
  std::vector<uint8_t> pixels;
};

// Patches the fields into a zeroed block that reaches up to the pixels, so whatever is not written
// stays 0. The values are not checked against each other, which lets the damaged cases use the
// same writer.
std::vector<uint8_t> WriteBmp(const BmpParts& p) {
  const bool core = p.infoSize == 12;
  const size_t entry = core ? 3 : 4;
  // Only behind a 40-byte header do the masks take room of their own and push the palette back; a
  // 124-byte header already spans them.
  const size_t masksAfter = p.infoSize == 40 ? 4 * p.masks.size() : 0;
  // 200 colours behind a 40-byte header give 14 + 40 + 0 + 800 = 854; 5-6-5 masks without a
  // palette give 14 + 40 + 12 = 66.
  const size_t offBits = 14 + p.infoSize + masksAfter + entry * p.palette.size();
  std::vector<uint8_t> f(offBits, 0);
  // Stores the low byte first. A negative height arrives converted to unsigned, so -5 becomes
  // 0xFFFFFFFB and is stored as FB FF FF FF.
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(6, p.reserved1, 2);
  put(10, static_cast<uint32_t>(offBits), 4);
  put(14, static_cast<uint32_t>(p.infoSize), 4);
  // The OS/2 header has 16-bit sizes, which moves the bit count from 28 to 24. It has no place for
  // compression or a colour count, so those parts and topDown are ignored with it.
  if (core) {
    put(18, static_cast<uint32_t>(p.width), 2);
    put(20, static_cast<uint32_t>(p.height), 2);
    put(22, 1, 2);
    put(24, static_cast<uint32_t>(p.bits), 2);
  } else {
    put(18, static_cast<uint32_t>(p.width), 4);
    put(22, static_cast<uint32_t>(p.topDown ? -p.height : p.height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(p.bits), 2);
    put(30, static_cast<uint32_t>(p.compression), 4);
    put(34, static_cast<uint32_t>(p.pixels.size()), 4);
    // Bytes 46 to 49 must lie inside the block, so header and palette have to reach offset 50. The
    // 20-byte header gets there exactly with its four colours, 14 + 20 + 16, and its palette then
    // overwrites what was put here.
    put(46, p.colorsUsed, 4);
    for (size_t i = 0; i < p.masks.size(); ++i) put(54 + 4 * i, p.masks[i], 4);
  }
  size_t at = 14 + p.infoSize + masksAfter;
  for (const Rgb& c : p.palette) {
    f[at] = c.b, f[at + 1] = c.g, f[at + 2] = c.r;
    at += entry;
  }
  f.insert(f.end(), p.pixels.begin(), p.pixels.end());
  // The file size is known only once the pixels are appended; put refers to f itself, so it still
  // works after the insert has moved the buffer.
  put(2, static_cast<uint32_t>(f.size()), 4);
  return f;
}

// Stores values of `bits` each (indices, or 16-bit words), rows padded to four bytes, in the
// file's row order.
std::vector<uint8_t> PackRows(const std::vector<uint32_t>& values, int w, int h, int bits, bool topDown) {
  // Rounds the row up to whole 32-bit units: 7 pixels of 4 bits are 28 bits, (28 + 31) / 32 = 1
  // unit, 4 bytes; 7 pixels of 16 bits are 112 bits and take 16 bytes.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  std::vector<uint8_t> out(stride * h, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = &out[stride * (topDown ? y : h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      const uint32_t v = values[static_cast<size_t>(y) * w + x];
      if (bits == 16) {
        row[2 * x] = static_cast<uint8_t>(v), row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      } else {
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0. The OR needs the zeroed buffer, and a value must fit in its bits or it would spill
        // into its neighbour.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      }
    }
  }
  return out;
}

// The sums wrap at 256. As 37 is odd, red differs for every index up to 255, so a wrong index
// shows as a wrong colour; entry 0 is (11, 255, 0) and cannot be mistaken for black.
std::vector<Rgb> TestPalette(int n) {
  std::vector<Rgb> p;
  for (int i = 0; i < n; ++i)
    p.push_back({static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i * 13), static_cast<uint8_t>(i * 101)});
  return p;
}

Rgb PixelAt(const CDIB& dib, int x, int y) {
  const uint8_t* p = dib.Pixel(x, y);
  return {p[2], p[1], p[0]};
}

// The picture is opaque 24-bit with the expected colours, and its alpha plane stays empty.
void ExpectOpaque(const CDIB& dib, int w, int h, const std::vector<Rgb>& expected, const std::string& what) {
  // The ASSERT macros leave only this helper, not the calling test; stopping at a failed load or
  // size keeps the loops below from reading a picture that is not there.
  ASSERT_EQ(dib.loaded, 1) << what;
  ASSERT_EQ(dib.width, w) << what;
  ASSERT_EQ(dib.height, h) << what;
  EXPECT_EQ(dib.bitCount, 24) << what;
  EXPECT_EQ(dib.hasAlpha, 0) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb want = expected[static_cast<size_t>(y) * w + x], got = PixelAt(dib, x, y);
      ASSERT_TRUE(got == want) << what << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " "
                               << int(got.b) << " instead of " << int(want.r) << " " << int(want.g) << " " << int(want.b);
      ASSERT_EQ(dib.alpha.At(x, y), 0) << what;
    }
}

TEST(BmpLayouts, PaletteAndSixteenBitPicturesBecomeOpaqueTwentyFourBit) {
  constexpr int w = 7, h = 5;  // odd width: every layout pads its rows
  struct Case {
    const char* what;
    int bits, colours, infoSize;
    bool topDown;
  } cases[] = {
      {"1-bit", 1, 2, 40, false},         {"2-bit", 2, 4, 40, false},       {"4-bit", 4, 16, 40, false},
      {"8-bit", 8, 200, 40, false},       {"8-bit top-down", 8, 50, 40, true}, {"8-bit, 124-byte header", 8, 30, 124, false},
      {"OS/2 1-bit", 1, 2, 12, false},    {"OS/2 4-bit", 4, 16, 12, false}, {"OS/2 8-bit", 8, 256, 12, false},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> indices;
    std::vector<Rgb> expected;
    const std::vector<Rgb> palette = TestPalette(c.colours);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Neighbours in a row and in a column get different indices, so swapped nibbles or rows
        // show up; with two colours this is a checkerboard.
        indices.push_back(static_cast<uint32_t>((x * 3 + y * 5) % c.colours));
        expected.push_back(palette[indices.back()]);
      }
    BmpParts parts;
    parts.infoSize = c.infoSize, parts.width = w, parts.height = h, parts.topDown = c.topDown, parts.bits = c.bits;
    parts.palette = palette;
    // A short palette says how long it is; a full one may leave the count at 0.
    if (c.colours < (1 << c.bits) && c.infoSize != 12) parts.colorsUsed = static_cast<uint32_t>(c.colours);
    parts.pixels = PackRows(indices, w, h, c.bits, c.topDown);
    const std::vector<uint8_t> file = WriteBmp(parts);
    CDIB dib;
    ASSERT_EQ(dib.Parse(file.data(), file.size()), CDIB::kOk) << c.what;
    ExpectOpaque(dib, w, h, expected, c.what);
  }

  // 16 bits: 5-5-5 without bit fields, 5-6-5 and 5-5-5 given as bit fields (also inside a long
  // header). A field is widened by repeating its bits: 0 and full give 0 and 255.
  const struct {
    const char* what;
    int infoSize, compression;
    std::vector<uint32_t> masks;
    int rBits, gBits, bBits;
  } sixteen[] = {
      {"555", 40, 0, {}, 5, 5, 5},
      {"565 bit fields", 40, 3, {0xF800, 0x07E0, 0x001F}, 5, 6, 5},
      {"555 bit fields", 40, 3, {0x7C00, 0x03E0, 0x001F}, 5, 5, 5},
      {"565 in a 124-byte header", 124, 3, {0xF800, 0x07E0, 0x001F}, 5, 6, 5},
  };
  for (const auto& c : sixteen) {
    std::vector<uint32_t> words;
    std::vector<Rgb> expected;
    const int gShift = c.bBits, rShift = c.bBits + c.gBits;
    const int rMax = (1 << c.rBits) - 1, gMax = (1 << c.gBits) - 1, bMax = (1 << c.bBits) - 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int r = (x % 3 == 0) ? 0 : (x % 3 == 1 ? rMax : 16);
        const int g = (y % 2 == 0) ? gMax : (c.gBits == 6 ? 32 : 16);
        const int b = (x + y) % 2 ? bMax : 0;
        words.push_back(static_cast<uint32_t>(r << rShift | g << gShift | b));
        // Fills the low bits with the top bits of the field: 5-bit 16 gives 128 | 4 = 132, 6-bit
        // 32 gives 128 | 2 = 130, and 5-bit 31 gives 248 | 7 = 255. The right shift is valid for
        // fields of 4 to 8 bits.
        auto widen = [](int v, int bits) { return static_cast<uint8_t>(v << (8 - bits) | v >> (2 * bits - 8)); };
        expected.push_back({widen(r, c.rBits), widen(g, c.gBits), widen(b, c.bBits)});
      }
    BmpParts parts;
    parts.infoSize = c.infoSize, parts.width = w, parts.height = h, parts.bits = 16, parts.compression = c.compression;
    parts.masks = c.masks;
    parts.pixels = PackRows(words, w, h, 16, false);
    const std::vector<uint8_t> file = WriteBmp(parts);
    CDIB dib;
    ASSERT_EQ(dib.Parse(file.data(), file.size()), CDIB::kOk) << c.what;
    ExpectOpaque(dib, w, h, expected, c.what);
    // Pixel (2, 1) has red 16 in each case. The plain number checks the widening without relying
    // on the lambda above.
    EXPECT_EQ(PixelAt(dib, 2, 1).r, 132) << c.what;  // 16 of 31
  }
}

TEST(BmpLayouts, RunLengthCodedPictures) {
  // Codes of three rows, bottom row first: runs, literal pixels (padded to even bytes), a move
  // right, ends of lines and the end of the picture; skipped pixels take palette colour 0.
  const struct {
    const char* what;
    int bits, compression;
    // In the RLE4 case a run alternates the two halves of its byte, so 4, 0x12 gives 1 2 1 2, and
    // three literals fill 0x56 0x70 with a spare half. The RLE8 literal 1 2 3 needs the extra 0 to
    // reach an even length.
    std::vector<uint8_t> codes;
    // Expected palette indices after decoding, with gaps as 0. The file cut short has one whole
    // run and a lone count byte; its bottom row is kept, the rest stays 0 and Parse still
    // succeeds.
    std::vector<int> indices;  // top-down, 6 × 3
  } cases[] = {
      {"RLE8", 8, 1,
       {3, 5, 0, 3, 1, 2, 3, 0, 0, 0,    // bottom row: 5 5 5, then literal 1 2 3
        2, 7, 0, 2, 2, 0, 2, 4, 0, 0,    // 7 7, two to the right, 4 4
        1, 9, 0, 1},                     // 9, then the end of the picture
       {9, 0, 0, 0, 0, 0, 7, 7, 0, 0, 4, 4, 5, 5, 5, 1, 2, 3}},
      {"RLE4", 4, 2,
       {4, 0x12, 2, 0x34, 0, 0,          // 1 2 1 2, 3 4
        0, 3, 0x56, 0x70, 0, 2, 1, 0, 1, 0xF0, 0, 0,  // literal 5 6 7, one to the right, 15
        0, 1},
       {0, 0, 0, 0, 0, 0, 5, 6, 7, 0, 15, 0, 1, 2, 1, 2, 3, 4}},
      {"RLE8 cut short", 8, 1, {6, 3, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    BmpParts parts;
    parts.width = 6, parts.height = 3, parts.bits = c.bits, parts.compression = c.compression;
    // Colour 0 of this palette is not black, so a skipped pixel left as zero bytes instead of
    // palette colour 0 would be noticed.
    parts.palette = TestPalette(16);
    parts.colorsUsed = 16;
    parts.pixels = c.codes;
    const std::vector<uint8_t> file = WriteBmp(parts);
    std::vector<Rgb> expected;
    for (int i : c.indices) expected.push_back(parts.palette[static_cast<size_t>(i)]);
    CDIB dib;
    ASSERT_EQ(dib.Parse(file.data(), file.size()), CDIB::kOk) << c.what;
    ExpectOpaque(dib, 6, 3, expected, c.what);
  }
}

TEST(BmpLayouts, DamagedAndUnknownLayouts) {
  BmpParts good;
  good.width = 4, good.height = 2, good.bits = 8, good.colorsUsed = 4;
  good.palette = TestPalette(4);
  good.pixels = std::vector<uint8_t>(8, 1);
  auto with = [&](auto change) {
    BmpParts p = good;
    change(p);
    return WriteBmp(p);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    int result;
  } cases[] = {
      {"pixels cut short", with([](BmpParts& p) { p.pixels.pop_back(); }), CDIB::kFailed},
      {"JPEG inside", with([](BmpParts& p) { p.compression = 4; }), CDIB::kUnsupported},
      {"RLE4 on 8 bits", with([](BmpParts& p) { p.compression = 2; }), CDIB::kUnsupported},
      {"bit fields without their masks", with([](BmpParts& p) {
         // Without palette and pixels the file ends at byte 54, exactly where the masks would
         // start; leftover bytes could otherwise be taken for masks.
         p.bits = 16, p.compression = 3, p.palette.clear(), p.colorsUsed = 0, p.pixels.clear();
       }), CDIB::kFailed},
      {"3 bits", with([](BmpParts& p) { p.bits = 3; }), CDIB::kUnsupported},
      {"64 bits", with([](BmpParts& p) { p.bits = 64; }), CDIB::kUnsupported},
      {"header of 20 bytes", with([](BmpParts& p) { p.infoSize = 20; }), CDIB::kFailed},
  };
  for (const auto& c : cases) {
    CDIB dib;
    EXPECT_EQ(dib.Parse(c.file.data(), c.file.size()), c.result) << c.what;
    EXPECT_EQ(dib.loaded, 0) << c.what;
  }
  // Indices past a short palette are black.
  BmpParts shortPalette = good;
  // Count and palette shrink together, so the pixels move up to 14 + 40 + 8 = 62.
  shortPalette.colorsUsed = 2;
  shortPalette.palette.resize(2);
  // Index 2 is the first one past the palette, 255 the largest possible. Both rows are alike, so
  // the row order has no part in the result.
  shortPalette.pixels = {0, 1, 2, 255, 0, 1, 2, 255};
  const std::vector<uint8_t> file = WriteBmp(shortPalette);
  CDIB dib;
  ASSERT_EQ(dib.Parse(file.data(), file.size()), CDIB::kOk);
  const Rgb black{0, 0, 0};
  const std::vector<Rgb> row = {good.palette[0], good.palette[1], black, black};
  std::vector<Rgb> expected = row;
  expected.insert(expected.end(), row.begin(), row.end());
  ExpectOpaque(dib, 4, 2, expected, "short palette");
}

TEST(BmpLayouts, AnAnnouncedAlphaPlaneThatIsNotThereLeavesThePictureOpaque) {
  for (bool topDown : {false, true}) {
    std::vector<uint8_t> file = fixture::MakeBmp({.width = 5, .height = 3, .bits = 24, .topDown = topDown});
    file[6] = 1;  // bfReserved1: an alpha plane follows, but the file ends with the pixels
    // A whole plane would be 5 × 3 = 15 bytes; 14 is one short.
    for (size_t cut : {size_t{0}, size_t{14}}) {  // no plane at all, or only part of one
      std::vector<uint8_t> withPart = file;
      withPart.insert(withPart.end(), cut, 0x80);
      CDIB dib;
      ASSERT_EQ(dib.Parse(withPart.data(), withPart.size()), CDIB::kOk) << cut;
      EXPECT_EQ(dib.hasAlpha, 0);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          const fixture::Bgra p = fixture::PixelOf(x, y);
          ASSERT_EQ(dib.Pixel(x, y)[0], p.b);
          ASSERT_EQ(dib.Pixel(x, y)[2], p.r);
          ASSERT_EQ(dib.alpha.At(x, y), 0);
        }
    }
  }
}

// ---- pictures as ImageMagick writes and reads them ----

// Of this process: test runs of other checkouts on the same machine may run at the same time.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "bmp_layouts_" + std::to_string(getpid()) + "_" + name;
}

bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

bool RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void WritePpm(const std::string& path, int w, int h, const std::vector<Rgb>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::fwrite(pixels.data(), 3, pixels.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

// The pixels ImageMagick reads from a file, as raw RGB.
std::vector<Rgb> ConvertReads(const std::string& bmp) {
  const std::string raw = bmp + ".rgb";
  std::vector<Rgb> out;
  // A failed conversion gives an empty list, which the caller's size check catches.
  if (!RunQuietly("convert '" + bmp + "' -depth 8 'rgb:" + raw + "'")) return out;
  const std::vector<uint8_t> bytes = ReadFile(raw);
  for (size_t i = 0; i + 3 <= bytes.size(); i += 3) out.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return out;
}

TEST(BmpLayouts, FilesImageMagickWritesLookAsImageMagickShowsThem) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/packages.txt lists it)";
  constexpr int w = 9, h = 6;
  auto picture = [&](int colours) {
    std::vector<Rgb> p;
    const std::vector<Rgb> palette = TestPalette(colours);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.push_back(palette[static_cast<size_t>(x * 7 + y * 3) % colours]);
    return p;
  };
  std::vector<Rgb> blackWhite;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) blackWhite.push_back((x + y) % 3 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
  const struct {
    const char* what;
    std::vector<Rgb> source;
    const char* options;  // how convert writes the BMP
    bool lossless;        // the picture's colours survive exactly
  } cases[] = {
      {"8-bit", picture(40), "-type Palette BMP3:", true},
      {"4-bit", picture(5), "-type Palette BMP3:", true},
      {"RLE8", picture(40), "-type Palette -compress RLE BMP3:", true},
      {"1-bit", blackWhite, "-monochrome BMP3:", true},
      {"OS/2", picture(5), "-type Palette BMP2:", true},
      {"565", picture(40), "-define bmp:subtype=RGB565 BMP:", false},
      {"555", picture(40), "-define bmp:subtype=RGB555 BMP:", false},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ppm = TempPath(std::to_string(index) + ".ppm"), bmp = TempPath(std::to_string(index) + ".bmp");
    ++index;
    WritePpm(ppm, w, h, c.source);
    ASSERT_TRUE(RunQuietly("convert '" + ppm + "' " + c.options + "'" + bmp + "'"));
    const std::vector<uint8_t> file = ReadFile(bmp);
    // Byte 28 is read next, and an unreadable file comes back empty.
    ASSERT_GE(file.size(), 30u);
    ASSERT_NE(file[28], 24);  // convert really wrote another layout
    // The reference is what convert reads back, not the source, since 5-6-5 and 5-5-5 lose low
    // bits.
    const std::vector<Rgb> shown = ConvertReads(bmp);
    ASSERT_EQ(shown.size(), static_cast<size_t>(w * h));
    if (c.lossless) {
      // Shows that neither writing nor reading in convert changed the colours, so the picture is
      // also held to the source.
      ASSERT_TRUE(shown == c.source);
    }
    CDIB dib;
    ASSERT_EQ(dib.Parse(file.data(), file.size()), CDIB::kOk);
    ExpectOpaque(dib, w, h, shown, c.what);
  }
}

}  // namespace
