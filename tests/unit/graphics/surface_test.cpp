// Surfaces: creation, guard rows, dirty rectangles, clipping, colour key, fills, noise.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "graphics/blend_tables.h"
#include "graphics/dib_copy.h"
#include "graphics/display_format.h"
#include "graphics/pixel_convert.h"
#include "resources/archive.h"
#include "resources/archive_writer.h"

namespace {

using fixture::GetPixel;
using fixture::Make;
using fixture::SetPixel;

// Parameterised on the format code, so each TEST_P runs once per entry of kAllFormats. kFormatDib
// counts as a format of its own, but its pixels are expected to hold kFormat888 values, which is
// why the tests map it to a separate layout before they build raw pixel values.
class EveryFormat : public ::testing::TestWithParam<int> {};

TEST_P(EveryFormat, CreatedSurfaceHasItsSizeAndTwoGuardRows) {
  CDirectDrawSurface s;
  Make(s, 800, 600, GetParam());
  EXPECT_EQ(s.Width(), 800);
  EXPECT_EQ(s.Height(), 600);
  EXPECT_EQ(s.desc.height, 600);
  EXPECT_EQ(s.FormatCode(), GetParam());
  // The pitch may exceed the packed row length because rows can be padded, so stepping from row to
  // row has to use Pitch() and not the width times the pixel size.
  EXPECT_GE(s.Pitch(), 800 * BytesPerPixel(GetParam()));
  // The two rows below the last belong to the surface (an overrun here shows under ASan).
  s.Row(601)[s.Pitch() - 1] = 0x5A;
  EXPECT_EQ(s.Row(601)[s.Pitch() - 1], 0x5A);
  EXPECT_EQ(s.alpha.width, 800);
  EXPECT_EQ(s.alpha.height, 600);
  EXPECT_FALSE(s.IsDirty());
  // A second create on a live surface must be refused before anything changes: the width read
  // afterwards is still 800, not 10.
  EXPECT_EQ(s.CreateInFormat(10, 10, CDirectDrawSurface::kCapsSystemMemory, GetParam()),
            CDirectDrawSurface::kAlreadyCreated);
  EXPECT_EQ(s.Width(), 800);
}

TEST_P(EveryFormat, ColourKeyIsExactlyPureGreen) {
  const int f = GetParam();
  const int layout = f == kFormatDib ? kFormat888 : f;
  // Full green with red and blue at zero: 31 << 5 gives 0x03E0 with five green bits, 63 << 5 gives
  // 0x07E0 with six.
  const uint32_t key = layout == kFormat555 ? 0x03E0 : layout == kFormat565 ? 0x07E0 : 0x00FF00;
  // One step away from the key in the lowest bit of green (blue for the 16-bit formats, whose
  // green 254 still packs to the key).
  const uint32_t nearKey = layout == kFormat555 || layout == kFormat565 ? key | 1 : 0x00FE00;
  CDirectDrawSurface src, dst;
  Make(src, 4, 1, f);
  Make(dst, 4, 1, f);
  SetPixel(src, 0, 0, key);
  SetPixel(src, 1, 0, nearKey);
  SetPixel(src, 2, 0, layout == kFormat8888 ? 0xAB00FF00u : key);  // fourth byte does not matter
  SetPixel(src, 3, 0, PackColor(layout, 10, 20, 30));
  // The background has to differ from all the source pixels, or a skipped pixel could not be told
  // from a copied one. It is read back in packed form so that the test does not depend on how the
  // fill rounds 200, 100, 50.
  dst.FillRect(0, 0, 4, 1, 200, 100, 50);
  const uint32_t background = GetPixel(dst, 0, 0);
  ASSERT_EQ(dst.Blt(0, 0, 4, 1, &src, 0, 0, 1), 0);
  EXPECT_EQ(GetPixel(dst, 0, 0), background);
  EXPECT_EQ(GetPixel(dst, 1, 0), nearKey);
  EXPECT_EQ(GetPixel(dst, 2, 0), background);
  EXPECT_EQ(GetPixel(dst, 3, 0), GetPixel(src, 3, 0));
}

TEST_P(EveryFormat, ColourKeyCopyOfLongRowsSkipsExactlyTheKeyPixels) {
  const int f = GetParam();
  const int layout = f == kFormatDib ? kFormat888 : f;
  const uint32_t key = layout == kFormat555 ? 0x03E0 : layout == kFormat565 ? 0x07E0 : 0x00FF00;
  for (bool wide : {true, false}) {
    fixture::ScopedMmx flag(true, wide);
    // Seeding inside the loop gives both vector widths the same pictures. The width of 83 is odd,
    // so a row cannot be finished in whole vector blocks and the code for the remaining pixels
    // runs too.
    std::mt19937 rng(77);
    CDirectDrawSurface src, dst, expected;
    Make(src, 83, 4, f);
    Make(dst, 83, 4, f);
    Make(expected, 83, 4, f);
    fixture::Randomize(src, rng);
    fixture::Randomize(dst, rng);
    // The model starts as a plain copy of the destination and then receives the non-key source
    // pixels one at a time, so it does not rely on the keyed copy that is being tested.
    expected.Blt(0, 0, 83, 4, &dst, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 83; ++x) {
        const uint32_t r = rng() % 4;
        // Keys, near keys (one bit off in any byte) and, for 8888, the key with a fourth byte.
        if (r == 0) SetPixel(src, x, y, key);
        // The flipped bit is limited to the bits that carry colour: 15 for 555, 16 for 565, 24 for
        // the rest. Flipping the fourth byte of 8888 would leave the pixel a key and so would not
        // make a near miss.
        if (r == 1)
          SetPixel(src, x, y, key ^ (1u << (rng() % (layout == kFormat555 ? 15 : layout == kFormat565 ? 16 : 24))));
        if (r == 2 && layout == kFormat8888) SetPixel(src, x, y, key | 0x5A000000u);
        // The verdict comes from the stored pixel and not from r, because a random pixel may
        // happen to equal the key. For 8888 the comparison masks off the fourth byte, so
        // 0x5A00FF00 counts as a key.
        const uint32_t v = GetPixel(src, x, y);
        const bool isKey = layout == kFormat8888 ? (v & 0xFFFFFF) == key : v == key;
        if (!isKey) SetPixel(expected, x, y, v);
      }
    ASSERT_EQ(dst.Blt(0, 0, 83, 4, &src, 0, 0, 1), 0);
    EXPECT_EQ(fixture::FirstDifference(fixture::Snapshot(dst), fixture::Snapshot(expected)), "") << wide;
  }
}

TEST_P(EveryFormat, FillRectWhite) {
  const int f = GetParam();
  const int layout = f == kFormatDib ? kFormat888 : f;
  const uint32_t white = layout == kFormat555   ? 0x7FFF
                         : layout == kFormat565 ? 0xFFFF
                         : layout == kFormat888 ? 0xFFFFFF
                                                : 0x00FFFFFF;
  for (bool wide : {true, false}) {
    fixture::ScopedMmx flag(true, wide);
    CDirectDrawSurface s;
    Make(s, 53, 7, f);
    // This pixel lies inside the filled rows and starts with a fourth byte of 0xFF. The loop
    // expects 0x00FFFFFF there, so a fill has to write all four bytes and not just the colour.
    if (layout == kFormat8888) SetPixel(s, 5, 2, 0xFF000000u);
    // Columns -3 to 56 are cut to 0 to 52 and rows 1 to 3 stay, which gives the dirty rectangle
    // {0, 1, 53, 4} with right and bottom exclusive. The zeros expected elsewhere rely on a new
    // surface starting out black.
    ASSERT_EQ(s.FillRect(-3, 1, 60, 3, 255, 255, 255), 0);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 53; ++x) EXPECT_EQ(GetPixel(s, x, y), (y >= 1 && y < 4) ? white : 0u) << x << "," << y;
    EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 1, 53, 4}));
    // Column 60 is past the width of 53, so clipping leaves nothing. That result is distinct from
    // kNoSurface, which a surface without pixels returns.
    EXPECT_EQ(s.FillRect(60, 0, 5, 5, 1, 2, 3), CDirectDrawSurface::kNothingToFill);
  }
  CDirectDrawSurface empty;
  EXPECT_EQ(empty.FillRect(0, 0, 5, 5, 1, 2, 3), CDirectDrawSurface::kNoSurface);
}

TEST_P(EveryFormat, NoiseCarriesOneGeneratorAcrossCalls) {
  const int f = GetParam();
  const int layout = f == kFormatDib ? kFormat888 : f;
  CDirectDrawSurface s;
  Make(s, 7, 3, f);
  s.FillRect(0, 0, 7, 3, 1, 2, 3);
  const uint32_t lastColumn = GetPixel(s, 6, 0);
  // The generator state is global to all surfaces, so a test has to set it before it can predict
  // any pixel.
  SetNoiseState(1);
  ASSERT_EQ(s.Noise(), 0);
  uint32_t state = 1;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x + 1 < 7; x += 2) {
      // One step of the generator colours two neighbouring pixels with the same grey, taken from
      // bits 16 to 23 of the state. From state 1 the first step gives 1103527590, whose grey is
      // 198: 0xC6C6C6 in 24 bits and 24 * 0x421 = 0x6318 in 555. A row of 7 takes three steps, and
      // the state runs on into the next row.
      state = state * 1103515245u + 12345u;
      const uint32_t g = (state >> 16) & 0xFF;
      uint32_t v = layout == kFormat555   ? (g >> 3) * 0x421u
                   : layout == kFormat565 ? (g >> 3) << 11 | (g >> 2) << 5 | (g >> 3)
                                          : g * 0x010101u;
      EXPECT_EQ(GetPixel(s, x, y), v);
      EXPECT_EQ(GetPixel(s, x + 1, y), v);
    }
    EXPECT_EQ(GetPixel(s, 6, y), lastColumn);  // odd width: last column left alone
  }
  EXPECT_EQ(GetNoiseState(), state);
  const std::vector<uint8_t> first = fixture::Snapshot(s);
  // No new seed here: the second call goes on from where the first stopped, so the picture has to
  // change.
  s.Noise();
  EXPECT_NE(fixture::Snapshot(s), first);
}

TEST_P(EveryFormat, NoiseOfRowRangesDrawsWhatOneCallDraws) {
  const int f = GetParam();
  CDirectDrawSurface whole, parts;
  Make(whole, 9, 7, f);
  Make(parts, 9, 7, f);
  SetNoiseState(77);
  ASSERT_EQ(whole.Noise(), 0);
  const uint32_t after = GetNoiseState();
  SetNoiseState(77);
  // The ranges are rows 0-1, 2-4 and 5-6, which cover all seven rows without overlap. They must be
  // drawn from top to bottom, since each call takes up the generator where the previous one left
  // it; another order would give the rows different greys.
  for (int top : {0, 2, 5}) ASSERT_EQ(parts.Noise(top, top == 5 ? 2 : top == 2 ? 3 : 2), 0);
  EXPECT_EQ(fixture::Snapshot(parts), fixture::Snapshot(whole));
  EXPECT_EQ(GetNoiseState(), after);
  // Rows outside the surface: nothing drawn, the generator untouched.
  const std::vector<uint8_t> before = fixture::Snapshot(parts);
  // In turn: a negative top, 6 + 2 rows past the height of 7, 8 rows from the top, and a negative
  // count. A range that is partly valid is refused as a whole and not clipped, unlike FillRect.
  for (auto [top, rows] : {std::pair{-1, 2}, std::pair{6, 2}, std::pair{0, 8}, std::pair{3, -1}})
    EXPECT_EQ(parts.Noise(top, rows), CDirectDrawSurface::kFailed) << top << " " << rows;
  EXPECT_EQ(fixture::Snapshot(parts), before);
  EXPECT_EQ(GetNoiseState(), after);
}

TEST_P(EveryFormat, InvertComplementsTheColour) {
  const int f = GetParam();
  const int layout = f == kFormatDib ? kFormat888 : f;
  CDirectDrawSurface s;
  Make(s, 3, 1, f);
  const uint32_t in = layout == kFormat555   ? 0x1234
                      : layout == kFormat565 ? 0x1234
                      : layout == kFormat888 ? 0x123456
                                             : 0x77123456;
  // Only colour bits are complemented. For 555 that is 0x1234 ^ 0x7FFF = 0x6DCB, with the top bit
  // left clear, and for 8888 the fourth byte goes from 0x77 to zero instead of being inverted.
  const uint32_t out = layout == kFormat555   ? 0x6DCB
                       : layout == kFormat565 ? 0xEDCB
                       : layout == kFormat888 ? 0xEDCBA9
                                              : 0x00EDCBA9;
  SetPixel(s, 1, 0, in);
  ASSERT_EQ(s.Invert(), 0);
  EXPECT_EQ(GetPixel(s, 1, 0), out);
  EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 0, 3, 1}));
}

TEST_P(EveryFormat, DiscardedPixelsAreBlackAndTheSurfaceStaysUsable) {
  const int f = GetParam();
  for (auto [w, h] : {std::pair{800, 600}, {53, 7}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    CDirectDrawSurface s;
    Make(s, w, h, f);
    // Discarding must keep the address of the pixels, so row pointers taken earlier stay valid.
    // The size and format survive as well, and the whole surface becomes dirty because its picture
    // has changed.
    const uint8_t* memory = s.Row(0);
    ASSERT_EQ(s.FillRect(0, 0, w, h, 255, 255, 255), 0);
    s.ClearDirty();
    s.DiscardPixels();
    EXPECT_EQ(s.Row(0), memory);
    EXPECT_EQ(s.Width(), w);
    EXPECT_EQ(s.Height(), h);
    EXPECT_EQ(s.FormatCode(), f);
    EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 0, w, h}));
    // The lit pixels are counted so that a failure gives one message instead of up to 480000 for
    // the larger size.
    int lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lit += GetPixel(s, x, y) != 0;
    EXPECT_EQ(lit, 0);
    ASSERT_EQ(s.FillRect(1, 1, 1, 1, 255, 255, 255), 0);
    EXPECT_NE(GetPixel(s, 1, 1), 0u);
  }
  CDirectDrawSurface empty;
  // Discarding on a surface that was never created must do nothing, and in particular must not
  // allocate pixels.
  empty.DiscardPixels();
  EXPECT_FALSE(empty.HasPixels());
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(fixture::kAllFormats));

// ---- clipping ----

struct ClipCase {
  int dx, dy, w, h, sx, sy;
  int result;
  // Doubles as the extent of the copied block, right and bottom exclusive. It stays empty when
  // result is 1, the code for a copy with nothing left after clipping.
  DirtyRect dirty;
  int firstDstX, firstDstY, firstSrcX, firstSrcY;  // where the copied block starts
};

// Cutting one side of a copy has to move the other side by the same amount. In the third case sx =
// -3 drops three columns, so the target starts at 4 + 3 = 7 and keeps 7 of its 10 columns, ending
// at 14.
TEST(Clipping, TwoSurfaceCopiesKeepTheCorrespondence) {
  const ClipCase cases[] = {
      {-10, 0, 30, 5, 0, 0, 0, {0, 0, 20, 5}, 0, 0, 10, 0},   // negative dx cuts the source
      {0, -2, 5, 5, 3, 0, 0, {0, 0, 5, 3}, 0, 0, 3, 2},       // negative dy
      {4, 1, 10, 3, -3, 0, 0, {7, 1, 14, 4}, 7, 1, 0, 0},     // negative sx moves the target
      {35, 6, 10, 10, 0, 0, 0, {35, 6, 40, 8}, 35, 6, 0, 0},  // past the destination's end
      {0, 0, 10, 10, 28, 7, 0, {0, 0, 2, 1}, 0, 0, 28, 7},    // past the source's end
      {40, 0, 5, 5, 0, 0, 1, {}, 0, 0, 0, 0},                 // outside the destination
      {0, 0, 5, 5, 30, 0, 1, {}, 0, 0, 0, 0},                 // outside the source
      {-6, 0, 5, 5, 0, 0, 1, {}, 0, 0, 0, 0},                 // cut away completely
  };
  for (int mode : {0, 1, 2}) {
    for (const ClipCase& c : cases) {
      CDirectDrawSurface src, dst;
      Make(src, 30, 8, kFormat8888);
      Make(dst, 40, 8, kFormat8888);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 30; ++x) SetPixel(src, x, y, static_cast<uint32_t>(x << 8 | y));  // never the key
      // With full alpha and no key pixels the three modes should all draw the plain source, so one
      // table of expected results serves them all.
      src.alpha.Fill(255);
      ASSERT_EQ(dst.Blt(c.dx, c.dy, c.w, c.h, &src, c.sx, c.sy, mode), c.result) << mode;
      EXPECT_EQ(dst.GetDirty(), c.dirty) << "mode " << mode << " case dx " << c.dx;
      if (c.result == 0) {
        EXPECT_EQ(GetPixel(dst, c.firstDstX, c.firstDstY), static_cast<uint32_t>(c.firstSrcX << 8 | c.firstSrcY));
        // The last pixel shows that the block was neither shifted nor stretched. For dx = -10 it
        // is column 19, which must hold source column 10 + 20 - 1 - 0 = 29, the last one of the
        // source.
        EXPECT_EQ(GetPixel(dst, c.dirty.right - 1, c.dirty.bottom - 1),
                  static_cast<uint32_t>((c.firstSrcX + c.dirty.right - 1 - c.dirty.left) << 8 |
                                        (c.firstSrcY + c.dirty.bottom - 1 - c.dirty.top)));
        // Nothing outside the block was touched.
        int outside = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 40; ++x)
            if ((x < c.dirty.left || x >= c.dirty.right || y < c.dirty.top || y >= c.dirty.bottom) &&
                GetPixel(dst, x, y) != 0)
              ++outside;
        EXPECT_EQ(outside, 0);
      }
    }
  }
}

TEST(Clipping, SurfacesWithoutPixelsOrInAnotherFormatAreRefused) {
  CDirectDrawSurface a, b, empty;
  Make(a, 4, 4, kFormat8888);
  Make(b, 4, 4, kFormat565);
  EXPECT_EQ(a.Blt(0, 0, 4, 4, &empty, 0, 0, 0), CDirectDrawSurface::kNoSurface);
  EXPECT_EQ(empty.Blt(0, 0, 4, 4, &a, 0, 0, 0), CDirectDrawSurface::kNoSurface);
  EXPECT_EQ(a.Blt(0, 0, 4, 4, &b, 0, 0, 0), CDirectDrawSurface::kFormatMismatch);
  // An unknown mode is refused even though the surfaces match. None of the four refusals may leave
  // a dirty mark behind.
  EXPECT_EQ(a.Blt(0, 0, 4, 4, &a, 0, 0, 7), CDirectDrawSurface::kFailed);
  EXPECT_FALSE(a.IsDirty());
}

TEST(Clipping, OverlappingCopyInsideOneSurface) {
  CDirectDrawSurface s;
  Make(s, 6, 6, kFormat8888);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(s, x, y, static_cast<uint32_t>(y * 6 + x + 1));
  // Source and target overlap, shifted by one pixel down and right. Copying in ascending order
  // would read pixels already overwritten: (2, 2) must receive the old value 8 of (1, 1), but
  // would get the 1 just written there.
  ASSERT_EQ(s.Blt(1, 1, 5, 5, &s, 0, 0, 0), 0);
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) EXPECT_EQ(GetPixel(s, x, y), static_cast<uint32_t>((y - 1) * 6 + x));
}

// ---- dirty rectangle ----

TEST(Dirty, GrowsToTheBoundingBox) {
  CDirectDrawSurface s;
  Make(s, 100, 100, kFormat8888);
  s.AddDirty(10, 20, 30, 40);
  EXPECT_EQ(s.GetDirty(), (DirtyRect{10, 20, 30, 40}));
  // One box is kept, not a list, so it can cover area that was never added: (25, 50) now counts as
  // dirty although neither rectangle contains it.
  s.AddDirty(5, 30, 12, 60);
  EXPECT_EQ(s.GetDirty(), (DirtyRect{5, 20, 30, 60}));
  s.AddDirty(50, 50, 50, 70);  // empty: ignored
  EXPECT_EQ(s.GetDirty(), (DirtyRect{5, 20, 30, 60}));
  s.ClearDirty();
  EXPECT_FALSE(s.IsDirty());
}

// ---- the blend tables ----

TEST(BlendTables, SelfBlendIsExactAndSumsStayInRange) {
  const BlendTables& t = GetBlendTables();
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(t.src[v][a], v * a / 255);
      // The destination share has to be the remainder v - src and not a truncated product of its
      // own. For v = 101 and a = 128 the source share is 50 and the remainder 51. Truncating 101 *
      // 127 / 255 would give 50, and the blend would darken an unchanged colour to 100.
      ASSERT_EQ(t.src[v][a] + t.dst[v][a], v) << v << " " << a;
      ASSERT_EQ(t.srcByAlpha[a][v], t.src[v][a]);
    }
    // The largest sum at this weight.
    int highest = 0;
    // Testing destination 255 is enough, since the destination share does not fall as v rises. The
    // peak is a + (255 - a) = 255, so blending code can add the two shares without clamping.
    for (int s = 0; s < 256; ++s) highest = std::max(highest, t.src[s][a] + t.dst[255][a]);
    ASSERT_LE(highest, 255);
  }
}

// ---- loading, the observer ----

class Recorder : public ISurfaceObserver {
 public:
  // Reads the width inside the callback, so a surface must have its size set before it reports its
  // creation.
  void OnSurfaceCreated(CDirectDrawSurface* s) override { events.push_back("+" + std::to_string(s->Width())); }
  void OnSurfaceReleased(CDirectDrawSurface* s) override {
    (void)s;
    events.push_back("-");
  }
  void OnBackBufferPaint(CDirectDrawSurface* s) override {
    (void)s;
    events.push_back("paint");
  }
  std::vector<std::string> events;
};

TEST(Surface, ReportsCreationReleaseAndPaint) {
  Recorder recorder;
  SetSurfaceObserver(&recorder);
  {
    // The inner scope makes the destructor run while the recorder is still registered, which
    // produces the final "-". Release() leaves the object reusable, hence the second creation.
    CDirectDrawSurface s;
    Make(s, 12, 3, kFormat565);
    s.isBackBuffer = 1;
    s.WndProc(nullptr, WM_PAINT, 0, 0);
    EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 0, 12, 3}));
    s.Release();
    EXPECT_FALSE(s.HasPixels());
    Make(s, 7, 3, kFormat565);
  }  // the destructor releases
  // Unregister before the recorder goes out of scope, or surfaces of later tests would call into a
  // dead object.
  SetSurfaceObserver(nullptr);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"+12", "paint", "-", "+7", "-"}));
}

TEST(Surface, AttachUsesForeignMemory) {
  // Twelve rows for a surface of ten: attached memory must have room for the two guard rows as
  // well.
  std::vector<uint8_t> memory(64 * 12, 0);
  CDirectDrawSurface s;
  ASSERT_EQ(s.AttachInFormat(memory.data(), 10, 10, 64, kFormat8888), 0);
  s.FillRect(0, 0, 10, 10, 1, 2, 3);
  // Pixel (9, 9) starts at byte 64 * 9 + 4 * 9. Its first byte is the last colour argument, 3,
  // because blue comes first in memory.
  EXPECT_EQ(memory[64 * 9 + 4 * 9], 3);
  EXPECT_EQ(s.AttachInFormat(memory.data(), 10, 10, 64, kFormat8888), CDirectDrawSurface::kAlreadyCreated);
  s.Release();
  CDirectDrawSurface t;
  // Twenty pixels of four bytes need 80 bytes per row, more than the pitch of 64.
  EXPECT_EQ(t.AttachInFormat(memory.data(), 20, 10, 64, kFormat8888), CDirectDrawSurface::kFailed);  // pitch too small
}

TEST(Surface, DiscardOfForeignMemoryBlanksOnlyThePixels) {
  std::vector<uint8_t> memory(64 * 12, 0x77);
  CDirectDrawSurface s;
  // The caller's buffer is larger than the picture: 40 of the 64 bytes in a row hold pixels. The
  // remaining 24 and the two rows below must keep their 0x77.
  ASSERT_EQ(s.AttachInFormat(memory.data(), 10, 10, 64, kFormat8888), 0);
  s.DiscardPixels();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(memory[size_t(64 * y + x)], (y < 10 && x < 40) ? 0 : 0x77) << x << "," << y;
}

TEST(Surface, LostSurfaceIsReportedByRestore) {
  CDirectDrawSurface s, dib, empty;
  Make(s, 4, 4, kFormat8888);
  Make(dib, 4, 4, kFormatDib);
  EXPECT_EQ(s.Restore(), 0);
  // The lost mark changes what Restore() returns for a surface in a display format. The DIB
  // surface and the empty one return 1 without having been marked.
  s.MarkLost();
  EXPECT_EQ(s.Restore(), CDirectDrawSurface::kWrongMode);
  EXPECT_EQ(dib.Restore(), 1);
  EXPECT_EQ(empty.Restore(), 1);
}

std::vector<uint8_t> Expand(const CDirectDrawSurface& s) {
  CDIB out;
  out.Create(s.Width(), s.Height(), 1, 24);
  EXPECT_EQ(CopySurfaceToDib(out, &s), 0);
  std::vector<uint8_t> bytes;
  // Takes 3 * width bytes from each row, so padding at the end of a DIB row does not enter the
  // comparison.
  for (int y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), out.rows[y], out.rows[y] + 3 * s.Width());
  return bytes;
}

// The 24-bit picture as a format would hold it.
std::vector<uint8_t> Quantise(std::vector<uint8_t> rgb, int format) {
  // Four bytes per pixel is room enough for any of the formats. Packing and unpacking in the same
  // buffers drops the bits the format cannot hold.
  std::vector<uint8_t> packed(rgb.size() / 3 * 4);
  RowFrom24(format, packed.data(), rgb.data(), static_cast<int>(rgb.size() / 3));
  RowTo24(format, rgb.data(), packed.data(), static_cast<int>(rgb.size() / 3));
  return rgb;
}

TEST(Surface, LoadsAPictureWithItsAlphaPlaneInEveryFormat) {
  const std::vector<uint8_t> bmp = fixture::MakeBmp({.width = 7, .height = 4, .bits = 32});
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(BuildArchiveImage({"pic.bmp"}, {bmp}, ArchiveWriteOptions{}, image, error)) << error;
  const std::string path = fixture::WriteTempFile("surface_pic.arc", image);
  CArchive archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  CDIB reference;
  ASSERT_EQ(reference.Read("pic.bmp", &archive), 0);
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 4; ++y) rgb.insert(rgb.end(), reference.rows[y], reference.rows[y] + 21);
  for (int f : fixture::kAllFormats) {
    CDirectDrawSurface s;
    // The archive stores the name in lower case, so the lookup must ignore case, while sourceName
    // keeps the spelling that was passed in.
    ASSERT_EQ(s.LoadInFormat("PIC.BMP", &archive, f), 0) << f;
    EXPECT_EQ(s.Width(), 7);
    EXPECT_EQ(s.Height(), 4);
    EXPECT_EQ(s.sourceName, "PIC.BMP");
    EXPECT_EQ(s.alpha.At(3, 2), fixture::PixelOf(3, 2).a);
    EXPECT_EQ(Expand(s), Quantise(rgb, f)) << f;
    // A load into a surface that already has pixels returns kFailed, not the kAlreadyCreated of a
    // direct create.
    EXPECT_EQ(s.LoadInFormat("pic.bmp", &archive, f), CDirectDrawSurface::kFailed);  // already holds one
  }
  CDirectDrawSurface missing;
  EXPECT_EQ(missing.LoadInFormat("none.bmp", &archive, kFormat8888), CDirectDrawSurface::kFailed);
  EXPECT_FALSE(missing.HasPixels());
}

TEST(Surface, CopyFromDibNeedsTheSameSize) {
  CDIB dib;
  dib.Create(5, 2, 1, 24);
  dib.Pixel(4, 1)[2] = 255;
  CDirectDrawSurface s, other;
  Make(s, 5, 2, kFormat565);
  Make(other, 6, 2, kFormat565);
  ASSERT_EQ(s.CopyFromDib(&dib), 0);
  // Byte 2 of a 24-bit pixel is red, so 255 there becomes 31 << 11 = 0xF800.
  EXPECT_EQ(GetPixel(s, 4, 1), 0xF800u);
  EXPECT_EQ(s.GetDirty(), (DirtyRect{0, 0, 5, 2}));
  EXPECT_EQ(other.CopyFromDib(&dib), 1);
  EXPECT_EQ(CopyDibToSurface(dib, &other), 1);
}

// Geometry does not depend on the format: the same drawing in every format gives the same
// picture once each format's precision is taken into account.
TEST(Surface, GeometricOperationsAgreeInEveryFormat) {
  std::mt19937 rng(42);
  CDIB picture;
  picture.Create(23, 17, 1, 24);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x)
      for (int k = 0; k < 3; ++k) picture.Pixel(x, y)[k] = static_cast<uint8_t>(rng());
  picture.Pixel(5, 5)[0] = 0, picture.Pixel(5, 5)[1] = 255, picture.Pixel(5, 5)[2] = 0;  // a key pixel
  std::vector<std::vector<uint8_t>> results;
  for (int f : fixture::kAllFormats) {
    CDirectDrawSurface src, dst;
    Make(src, 23, 17, f);
    Make(dst, 40, 30, f);
    ASSERT_EQ(src.CopyFromDib(&picture), 0);
    dst.FillRect(0, 0, 40, 30, 255, 0, 255);
    // These calls move whole pixels and do no arithmetic on colours. That is why the loss of
    // precision can be applied once to the finished picture instead of after each step.
    dst.Blt(-3, 2, 23, 17, &src, 0, 0, 0);
    dst.Blt(20, 12, 23, 17, &src, 0, 0, 1);
    dst.BltScaled(1, 20, 31, 9, &src);
    dst.StretchBlt(30, 0, 9, 11, &src, 4, 2, 6, 7);
    dst.BltRotated(0, 0, 40, 30, &src, 100, 900);
    dst.BltRotatedSprite(22, 1, &src, 12, 12, 300, 1500);
    dst.Mirror();
    std::vector<uint8_t> out = Expand(dst);
    results.push_back(out);
  }
  // Entry 3 serves as the full-precision picture, so the format at that index in kAllFormats must
  // keep eight bits per colour. Reordering the list can break this comparison.
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(fixture::FirstDifference(results[i], Quantise(results[3], fixture::kAllFormats[i])), "")
        << "format " << fixture::kAllFormats[i];
}

}  // namespace
