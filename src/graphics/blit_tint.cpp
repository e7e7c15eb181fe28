// Tints toward a colour, the screen blend and brightening.
#include <algorithm>

#include "graphics/surface_internal.h"

using namespace blit;

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Every colour field pulled toward the colour: 16-bit (c·wc + p·wp) >> 8, bytes by the tables.
template <int F>
struct Tinter {
  uint32_t colour16 = 0;
  uint8_t colour8[3] = {0, 0, 0};  // blue, green, red
  uint32_t wc = 0, wp = 0;         // 16-bit weights
  uint8_t w8 = 0;                  // table weight
  const BlendTables* t = &GetBlendTables();

  Tinter(int red, int green, int blue, uint32_t colourWeight, uint32_t pixelWeight, int tableWeight)
      : wc(colourWeight), wp(pixelWeight), w8(static_cast<uint8_t>(tableWeight)) {
    if constexpr (F == kFormat555 || F == kFormat565) {
      colour16 = FieldOf<F>(0, red) << Fields16<F>::shift[0] | FieldOf<F>(1, green) << Fields16<F>::shift[1] |
                 FieldOf<F>(2, blue) << Fields16<F>::shift[2];
    }
    colour8[0] = static_cast<uint8_t>(blue);
    colour8[1] = static_cast<uint8_t>(green);
    colour8[2] = static_cast<uint8_t>(red);
  }
  // fourth: the fourth byte of 8888, already decided by the caller.
  void Apply(uint8_t* out, const uint8_t* in) const {
    if constexpr (F == kFormat555 || F == kFormat565) {
      blit::Store<F>(out, Mix16<F>(colour16, blit::Load<F>(in), wc, wp));
    } else {
      for (int k = 0; k < 3; ++k) out[k] = TableBlend(*t, colour8[k], in[k], w8);
    }
  }
};

template <int F>
void TintArea(CDirectDrawSurface* s, const ClipResult& c, int weight, int red, int green, int blue) {
  constexpr int B = kBytes<F>;
  const Tinter<F> tint(red, green, blue, weight, 256 - weight, weight);
  const BlendTables& t = GetBlendTables();
  const uint8_t w8 = static_cast<uint8_t>(weight);
  for (int y = c.dy; y < c.dy + c.h; ++y) {
    uint8_t* p = PixelAt(s, c.dx, y, B);
    for (int x = 0; x < c.w; ++x, p += B) {
      tint.Apply(p, p);
      if constexpr (F == kFormat8888) p[3] = TableBlend(t, w8, p[3], w8);
    }
  }
}

int TintCommon(CDirectDrawSurface* s, int x, int y, int w, int h, int weight, int red, int green, int blue) {
  if (!s->HasPixels()) return CDirectDrawSurface::kNoSurface;
  ClipResult c;
  if (!ClipOne(x, y, w, h, s->Width(), s->Height(), &c)) return CDirectDrawSurface::kFailed;
  weight = Clamp255(weight);
  Dispatch(s->formatCode, [&]<int F>() { TintArea<F>(s, c, weight, Clamp255(red), Clamp255(green), Clamp255(blue)); });
  s->AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return CDirectDrawSurface::kOk;
}

// d + s·(max − d) / (max + 1) per field.
template <int F>
uint32_t ScreenPixel(uint32_t s, uint32_t d) {
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      const uint32_t sf = (s >> sh) & m, df = (d >> sh) & m;
      out |= (df + sf * (m - df) / (m + 1)) << sh;
    }
    return out;
  } else {
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) {
      const uint32_t sf = (s >> i) & 255, df = (d >> i) & 255;
      out |= (df + sf * (255 - df) / 256) << i;
    }
    return out;
  }
}

template <int F>
uint32_t AddGrey(uint32_t p, int level) {
  if constexpr (F == kFormat555 || F == kFormat565) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int sh = Fields16<F>::shift[i];
      const uint32_t m = Fields16<F>::max[i];
      out |= std::min(m, ((p >> sh) & m) + FieldOf<F>(i, level)) << sh;
    }
    return out;
  } else {
    uint32_t out = p & 0xFF000000u;
    for (int i = 0; i < 24; i += 8) out |= std::min(255u, ((p >> i) & 255) + static_cast<uint32_t>(level)) << i;
    return out;
  }
}

}  // namespace

int CDirectDrawSurface::BltTinted(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                                  int red, int green, int blue, int weight) {
  if (int r = CheckPair(this, src)) return r;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c)) return kFailed;
  weight = Clamp255(weight);
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    // The colour weight W reaches 256 at 255 so that full strength gives the colour itself;
    // the picture keeps the rest, 256 − W.
    const uint32_t wc = Weight16(static_cast<uint32_t>(weight));
    const Tinter<F> tint(Clamp255(red), Clamp255(green), Clamp255(blue), wc, 256 - wc, weight);
    for (int j = 0; j < c.h; ++j) {
      const uint8_t* in = PixelAt(src, c.sx, c.sy + j, B);
      uint8_t* out = PixelAt(this, c.dx, c.dy + j, B);
      for (int i = 0; i < c.w; ++i) {
        if (IsKey<F>(blit::Load<F>(in + B * i))) continue;
        tint.Apply(out + B * i, in + B * i);
        if constexpr (F == kFormat8888) out[B * i + 3] = in[B * i + 3];
      }
    }
  });
  return kOk;
}

int CDirectDrawSurface::TintAll(int weight, int red, int green, int blue) {
  return TintCommon(this, 0, 0, Width(), Height(), weight, red, green, blue);
}

int CDirectDrawSurface::TintRect(int x, int y, int w, int h, int alphaValue, int red, int green, int blue) {
  return TintCommon(this, x, y, w, h, alphaValue, red, green, blue);
}

int CDirectDrawSurface::BltScreen(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy) {
  if (int r = CheckPair(this, src)) return r;
  ClipResult c;
  if (!ClipPair(dx, dy, w, h, sx, sy, Width(), Height(), src->Width(), src->Height(), &c)) return kFailed;
  AddDirty(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    for (int j = 0; j < c.h; ++j) {
      const uint8_t* in = PixelAt(src, c.sx, c.sy + j, B);
      uint8_t* out = PixelAt(this, c.dx, c.dy + j, B);
      for (int i = 0; i < c.w; ++i) {
        const uint32_t s = blit::Load<F>(in + B * i);
        if (IsKey<F>(s)) continue;
        blit::Store<F>(out + B * i, ScreenPixel<F>(s, blit::Load<F>(out + B * i)));
      }
    }
  });
  return kOk;
}

int CDirectDrawSurface::Brighten(CDirectDrawSurface* src, int level) {
  if (int r = CheckPair(this, src)) return r;
  level = Clamp255(level);
  const int w = std::min(Width(), src->Width()), h = std::min(Height(), src->Height());
  Dispatch(formatCode, [&]<int F>() {
    constexpr int B = kBytes<F>;
    for (int y = 0; y < h; ++y) {
      const uint8_t* in = src->Row(y);
      uint8_t* out = Row(y);
      for (int x = 0; x < w; ++x) blit::Store<F>(out + B * x, AddGrey<F>(blit::Load<F>(in + B * x), level));
    }
  });
  AddDirty(0, 0, w, h);
  return kOk;
}
