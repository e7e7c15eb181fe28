// BMP reading: 24/32-bit, alpha planes, padded rows, top-down files and damaged files.
#include <gtest/gtest.h>

#include "base/log.h"
#include "fixtures.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"
#include "resources/dib.h"

namespace {

using fixture::BmpOptions;
using fixture::MakeBmp;
using fixture::PixelOf;

// Feeds CDIB with files from MakeBmp and checks the pixels against PixelOf, the formula the files
// are written with, so no reference pictures are needed. ExpectPicture walks the pixel memory
// through bits and stride and expects the top row first, whatever the file's row order. Damaged
// files are made by patching or cutting a good one. Later tests load through Read, from an archive
// or, with a null archive, from disk, and build pictures with Create. A loaded CDIB has to be
// released before it can parse another file.
void ExpectPicture(const CDIB& dib, const BmpOptions& o, bool alphaFromFile) {
  ASSERT_EQ(dib.loaded, 1);
  ASSERT_EQ(dib.width, o.width);
  ASSERT_EQ(dib.height, o.height);
  // Rows are padded to four bytes: width 5 gives (15 + 3) & ~3 = 16.
  EXPECT_EQ(dib.stride, (o.width * 3 + 3) & ~3);
  EXPECT_EQ(dib.hasAlpha, alphaFromFile ? 1 : 0);
  for (int y = 0; y < o.height; ++y)
    for (int x = 0; x < o.width; ++x) {
      const fixture::Bgra p = PixelOf(x, y);
      const uint8_t* at = dib.bits + y * dib.stride + 3 * x;  // padded rows
      ASSERT_EQ(at[0], p.b) << x << "," << y;
      ASSERT_EQ(at[1], p.g);
      ASSERT_EQ(at[2], p.r);
      ASSERT_EQ(dib.alpha.At(x, y), alphaFromFile ? p.a : 0);
    }
}

TEST(Dib, ReadsTheSupportedLayouts) {
  const struct {
    BmpOptions bmp;
    bool alpha;
  } cases[] = {
      {{.width = 5, .height = 3, .bits = 24}, false},
      {{.width = 7, .height = 4, .bits = 24, .trailingAlpha = true}, true},
      {{.width = 6, .height = 2, .bits = 32}, true},
      {{.width = 3, .height = 5, .bits = 24, .topDown = true}, false},
      {{.width = 9, .height = 3, .bits = 24, .trailingAlpha = true, .topDown = true}, true},
      {{.width = 1, .height = 1, .bits = 32, .topDown = true}, true},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = MakeBmp(c.bmp);
    CDIB dib;
    ASSERT_EQ(dib.Parse(file.data(), file.size()), 0) << c.bmp.width;
    ExpectPicture(dib, c.bmp, c.alpha);
    EXPECT_EQ(dib.Parse(file.data(), file.size()), CDIB::kFailed);  // already loaded
    dib.Release();
    EXPECT_EQ(dib.loaded, 0);
    EXPECT_STREQ(dib.fileName, "none");
  }
}

TEST(Dib, RefusesOtherBitCountsAndDamagedFiles) {
  // Takes the file by value, so good stays intact and calls can be nested to patch two fields.
  auto with = [](std::vector<uint8_t> b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const std::vector<uint8_t> good = MakeBmp({.width = 5, .height = 3});
  // The patched offsets are 10 for the start of the pixels, 18 width, 22 height, 28 bit count and
  // 30 compression. 0xFFFFFFFB is -5 as a signed width; the height 0x80000000 has no positive
  // counterpart in 32 bits, so it cannot simply be negated like other top-down heights.
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    int result;
  } cases[] = {
      {"64-bit", with(good, 28, 64, 2), CDIB::kUnsupported},
      {"16-bit holding a PNG", with(with(good, 28, 16, 2), 30, 5, 4), CDIB::kUnsupported},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 30), CDIB::kFailed},
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), CDIB::kFailed},
      {"offset past the end", with(good, 10, 0xFFFFFFF0u, 4), CDIB::kFailed},
      {"zero width", with(good, 18, 0, 4), CDIB::kFailed},
      {"negative width", with(good, 18, 0xFFFFFFFBu, 4), CDIB::kFailed},
      {"absurd height", with(good, 22, 0x7FFFFFFFu, 4), CDIB::kFailed},
      {"most negative height", with(good, 22, 0x80000000u, 4), CDIB::kFailed},
      {"absurd width", with(good, 18, 100000000u, 4), CDIB::kFailed},
  };
  for (const auto& c : cases) {
    CDIB dib;
    EXPECT_EQ(dib.Parse(c.file.data(), c.file.size()), c.result) << c.what;
    EXPECT_EQ(dib.loaded, 0) << c.what;
  }
}

TEST(Dib, ReadsFromAnArchiveOrFromDisk) {
  const std::vector<uint8_t> pic = MakeBmp({.width = 5, .height = 3, .trailingAlpha = true});
  const std::vector<uint8_t> unknown = MakeBmp({.width = 4, .height = 2, .bits = 64});
  std::vector<uint8_t> image;
  std::string error;
  ArchiveWriteOptions options;
  options.compress = true;
  ASSERT_TRUE(BuildArchiveImage({"a.bmp", "p64.bmp"}, {pic, unknown}, options, image, error));
  CArchive archive;
  ASSERT_EQ(archive.Open(fixture::WriteTempFile("dib_test.arc", image).c_str()), 1);

  CDIB fromArchive;
  // Asks for a.bmp in another case: the archive finds it, and fileName keeps the spelling of the
  // request.
  ASSERT_EQ(fromArchive.Read("A.bmp", &archive), 0);
  ExpectPicture(fromArchive, {.width = 5, .height = 3, .trailingAlpha = true}, true);
  EXPECT_STREQ(fromArchive.fileName, "A.bmp");

  CDIB missing;
  EXPECT_EQ(missing.Read("nothere.bmp", &archive), CDIB::kFailed);
  CDIB refused;
  EXPECT_EQ(refused.Read("p64.bmp", &archive), CDIB::kUnsupported);
  EXPECT_STREQ(g_log.GetLast(), "CDIB::Readで無効なフォーマットのファイル p64.bmp");

  CDIB fromDisk;
  const std::string path = fixture::WriteTempFile("dib_disk.bmp", pic);
  ASSERT_EQ(fromDisk.Read(path.c_str(), nullptr), 0);
  ExpectPicture(fromDisk, {.width = 5, .height = 3, .trailingAlpha = true}, true);
  CDIB noFile;
  EXPECT_EQ(noFile.Read((path + ".missing").c_str(), nullptr), CDIB::kFailed);
}

TEST(Dib, CreateMakesAZeroedPictureWithGuardRows) {
  CDIB dib;
  EXPECT_EQ(dib.Create(7, 3, 1, 24), 0);
  ASSERT_EQ(dib.loaded, 1);
  EXPECT_EQ(dib.stride, 24);
  // Counts the 63 picture bytes without row padding; the three padded rows take 72.
  EXPECT_EQ(dib.imageSize, 7u * 3 * 3);
  EXPECT_EQ(dib.alpha.width, 7);
  EXPECT_EQ(dib.rows[2], dib.bits + 2 * 24);
  // Rows 0 to 2 are the picture, so this touches the last byte of row 4, which must be allocated
  // too.
  dib.bits[4 * 24 + 23] = 1;  // second guard row
  // Unlike Parse, Create reports 0 on a loaded object, so the width is what shows that nothing
  // changed.
  EXPECT_EQ(dib.Create(20, 20, 1, 24), 0);  // already loaded: unchanged
  EXPECT_EQ(dib.width, 7);
  CDIB mask;
  mask.Create(16, 4, 1, 1);
  EXPECT_EQ(mask.imageSize, 8u);
  // 16 pixels of one bit are 2 bytes, padded to 4.
  EXPECT_EQ(mask.stride, 4);
}

}  // namespace
