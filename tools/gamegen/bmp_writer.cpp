/*
 * Encodes a canvas into a BMP held in memory, then saves it in one step. The form decides the
 * bytes per pixel, whether alpha is flattened, dropped, interleaved or appended as a plane, and
 * whether pure green may survive.
 */
#include "bmp_writer.h"

#include <cstdio>

#include "platform/paths.h"

namespace {

void Put16(std::vector<unsigned char>& o, size_t at, unsigned v) {
  o[at] = v & 255;
  o[at + 1] = (v >> 8) & 255;
}
void Put32(std::vector<unsigned char>& o, size_t at, unsigned v) {
  for (int i = 0; i < 4; ++i) o[at + i] = (v >> (8 * i)) & 255;
}
unsigned char Byte(float v) {
  // Adding 0.5 rounds to the nearest step: 0.5 gives 128, and 1 stays at 255.
  int i = int(Clamp01(v) * 255.0f + 0.5f);
  return (unsigned char)i;
}

}  // namespace

std::vector<unsigned char> EncodeBmp(const Canvas& c, BmpForm form) {
  const int w = c.Width(), h = c.Height();
  const int bpp = form == BmpForm::Alpha32 ? 4 : 3;
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, rounded up to
  // 16.
  const size_t stride = (size_t(w) * bpp + 3) & ~size_t(3);
  const size_t pixelBytes = stride * h;
  const size_t alphaBytes = form == BmpForm::AlphaPlane24 ? size_t(w) * h : 0;
  std::vector<unsigned char> o(54 + pixelBytes + alphaBytes, 0);
  o[0] = 'B';
  o[1] = 'M';
  Put32(o, 2, unsigned(o.size()));
  Put16(o, 6, form == BmpForm::AlphaPlane24 ? 1 : 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  Put32(o, 10, 54);
  Put32(o, 14, 40);
  Put32(o, 18, unsigned(w));
  Put32(o, 22, unsigned(h));
  Put16(o, 26, 1);
  Put16(o, 28, unsigned(bpp * 8));
  Put32(o, 34, unsigned(pixelBytes));
  Put32(o, 38, 2835);
  Put32(o, 42, 2835);
  for (int y = 0; y < h; ++y) {
    // Files hold their rows bottom-up.
    unsigned char* row = &o[54 + size_t(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      const Rgba& p = c.At(x, y);
      unsigned char r = Byte(p.r), g = Byte(p.g), b = Byte(p.b), a = Byte(p.a);
      if (form == BmpForm::Opaque24) {
        // Opaque pictures are flattened onto black.
        r = Byte(p.r * p.a);
        g = Byte(p.g * p.a);
        b = Byte(p.b * p.a);
      } else if (a == 0) {
        // The colour of a fully transparent pixel is cleared to black. Keyed24 comes through here
        // too, but its partly transparent pixels keep their full colour.
        r = g = b = 0;
      }
      // Pure green is the surfaces' colour key; a picture must never contain it by accident.
      if (r == 0 && g == 255 && b == 0 && form != BmpForm::Keyed24) g = 254;
      row[x * bpp] = b;
      row[x * bpp + 1] = g;
      row[x * bpp + 2] = r;
      if (bpp == 4) row[x * bpp + 3] = a;
    }
    if (alphaBytes) {
      // The alpha plane is bottom-up like the colours, but its rows are w bytes long with no
      // padding.
      unsigned char* arow = &o[54 + pixelBytes + size_t(h - 1 - y) * w];
      for (int x = 0; x < w; ++x) arow[x] = Byte(c.At(x, y).a);
    }
  }
  return o;
}

bool WriteBmp(const std::string& path, const Canvas& c, BmpForm form) {
  std::vector<unsigned char> bytes = EncodeBmp(c, form);
  if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "gamegen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}
