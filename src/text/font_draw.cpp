/*
 * Draws cp932 text onto a surface with an alpha plane, or straight onto a 24-bit bitmap. Both
 * paths go character by character: DrawGlyph copies a cached glyph into a shared canvas and
 * records its bounds, then the routine of the current style reads the canvas and writes pixels.
 * The outlined surface looks add OutlinePass, which derives a mask and a colour canvas from the
 * glyph. The canvases are reused, so one glyph has to be finished before the next is loaded, and
 * Init has to run first because it allocates them.
 */
#include "text/font_draw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "platform/encoding.h"
#include "resources/dib.h"
#include "text/freetype_glyph_source.h"
#include "text/pixel_traits.h"

using namespace text_pixels;

namespace {

constexpr char kDefaultFace[] = "ＭＳ ゴシック";

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sizes beyond any surface are cut to this for drawing, so that positions cannot overflow and
// no glyph larger than the canvases can hold is ever rendered.
constexpr int kMaxDrawSize = 4096;

// One cp932 character of a text: its code and byte length (0 at the end of the text).
int NextCharacter(const unsigned char* p, uint16_t& code) {
  if (!p[0]) return 0;
  if (IsCp932LeadByte(p[0])) {
    if (!p[1]) return 0;  // a lead byte cut off by the terminator ends the text
    // The lead byte goes into the high half: the bytes 82 A0 give the code 0x82A0.
    code = static_cast<uint16_t>(p[0] << 8 | p[1]);
    return 2;
  }
  code = p[0];
  return 1;
}

// Clipped range of box columns / rows: [lo, hi) of 0 … size that land inside 0 … limit.
void ClipSpan(int pos, int size, int limit, int& lo, int& hi) {
  // With pos −5, size 20 and limit 100 the range is 5 … 20; with pos 90 it is 0 … 10. A box wholly
  // outside ends with hi equal to lo, so the callers' loops do not run.
  lo = pos < 0 ? -pos : 0;
  hi = size;
  if (pos + hi > limit) hi = limit - pos;
  if (hi < lo) hi = lo;
}

// Coverage of a sample centre from its neighbourhood in a 0/1 canvas (rows up, mid, down;
// x the centre column). The two corners (−1, −1) and (1, 1) only count through the bonus.
inline int Coverage(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int x) {
  const int s = mid[x];
  const int l = mid[x - 1], r = mid[x + 1], u = up[x], d = down[x];
  const int ld = down[x - 1], ru = up[x + 1];
  // Seven samples count one each and the bonus adds at most one, so the result runs from 0 to 8.
  // The bonus needs a set centre between two set opposite neighbours. On a straight left edge, s,
  // r, u, d and ru give 5 and the pair u, d makes it 6. The range holds only while the canvas
  // contains nothing but 0 and 1.
  int k = s + l + r + u + d + ld + ru;
  if (s && ((up[x - 1] && down[x + 1]) || (u && d) || (l && r) || (ld && ru))) ++k;
  return k;
}

// A pixel layout and whether the surface is in DIB mode, for choosing a drawing routine.
template <class F, bool kDib>
struct FormatTag {};

// Colour and alpha of one pixel after laying ink of opacity p over it.
inline void Composite(int& cr, int& cg, int& cb, uint8_t& alpha, int p, int ir, int ig, int ib) {
  const int a = alpha;
  if (a == 0) {  // S = 0: the ink itself at opacity p, exactly what the general formula gives
    cr = ir;
    cg = ig;
    cb = ib;
    alpha = static_cast<uint8_t>(p);
    return;
  }
  // What is left of the old pixel weighs s, the ink weighs p. On an opaque pixel with p = 127, s
  // is 128 and na is 255, so opaque pixels stay opaque.
  const int s = a * (255 - p) / 255;
  const int na = p + s;  // p > 0, so never 0
  cr = (cr * s + ir * p) / na;
  cg = (cg * s + ig * p) / na;
  cb = (cb * s + ib * p) / na;
  alpha = static_cast<uint8_t>(na);
}

}  // namespace

CFontDraw::CFontDraw() { std::memcpy(face_, kDefaultFace, std::min(sizeof face_ - 1, std::strlen(kDefaultFace))); }

CFontDraw::~CFontDraw() = default;

// Restores the default settings and allocates fresh canvases. The return value is 1 even when an
// allocation fails; ready_ records that case, and both drawing methods check it.
int CFontDraw::Init(IGlyphSource* source) {
  std::memset(face_, 0, sizeof face_);
  std::memcpy(face_, kDefaultFace, std::min(sizeof face_ - 1, std::strlen(kDefaultFace)));
  width_ = 20;
  height_ = 20;
  weight_ = 400;
  r_ = g_ = b_ = 255;
  x_ = y_ = 0;
  style_ = 0;
  // A caller's source replaces the private one, which is freed. With null, a FreeType source is
  // created once and kept for later calls of Init.
  if (source) {
    ownSource_.reset();
    cache_.SetSource(source);
  } else {
    if (!ownSource_) ownSource_ = std::make_unique<CFreeTypeGlyphSource>();
    cache_.SetSource(ownSource_.get());
  }
  // The new canvases come zeroed, so the bounds of the last glyph must be forgotten with the old
  // ones.
  dirtyL_ = dirtyT_ = dirtyR_ = dirtyB_ = 0;
  // Canvases that cannot be had leave the object drawing nothing.
  glyphBlock_ = AllocateZeroed(static_cast<size_t>(kStride) * kRows);
  maskBlock_ = AllocateZeroed(static_cast<size_t>(kStride) * kRows);
  // The glyph and mask canvases share one stride and the same margin, so one offset serves both.
  // The colour canvas has no margin: its sample (u, v) belongs to (8 + u, 8 + v) in the other two.
  scratchBlock_ = AllocateZeroed(static_cast<size_t>(kCanvasWidth) * kCanvasHeight * sizeof(uint32_t));
  ready_ = glyphBlock_ && maskBlock_ && scratchBlock_;
  glyph_ = ready_ ? glyphBlock_.get() : nullptr;
  mask_ = ready_ ? maskBlock_.get() : nullptr;
  scratch_ = ready_ ? reinterpret_cast<uint32_t*>(scratchBlock_.get()) : nullptr;
  return 1;
}

std::string CFontDraw::FaceWarning(const char* face) {
  IGlyphSource* source = cache_.Source();
  return source ? source->FaceWarning(face ? face : "") : std::string();
}

int CFontDraw::SetColor(int r, int g, int b) {
  r_ = r;
  g_ = g;
  b_ = b;
  return 1;
}

// Zero is kept as a size and draws nothing. Large sizes are stored as given and cut only when
// drawing.
int CFontDraw::SetSize(int width, int height) {
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
  return 1;
}

int CFontDraw::SetPos(int x, int y) {
  x_ = x;
  y_ = y;
  return 1;
}

int CFontDraw::SetWeight(int level) {
  // Steps of 100: level 4 gives 400, the weight Init sets, and a level of 15 is cut to 10 and
  // gives 1000.
  weight_ = Clamp(level, 0, 10) * 100;
  return 1;
}

int CFontDraw::SetStyle(int style) {
  style_ = Clamp(style, 0, 6);
  return 1;
}

int CFontDraw::SetFace(const char* name) {
  // Zeroing the whole array supplies the terminator, since at most one byte less than its size is
  // copied. A null name leaves the face empty.
  std::memset(face_, 0, sizeof face_);
  if (name) {
    size_t n = std::strlen(name);
    if (n > sizeof face_ - 1) n = sizeof face_ - 1;
    // Never end on half of a two-byte character.
    size_t cut = 0;
    // The walk has to start at the front: the second byte of a cp932 character can have the value
    // of a lead byte, so the last byte alone does not show where a character begins.
    while (cut < n) {
      const size_t len = IsCp932LeadByte(static_cast<unsigned char>(name[cut])) ? 2 : 1;
      if (cut + len > n) break;
      cut += len;
    }
    std::memcpy(face_, name, cut);
  }
  return 1;
}

// ---- the glyph canvas ----

void CFontDraw::ClearGlyphCanvas() {
  // Only the bounds of the last glyph are wiped, which is far less than the whole canvas. This
  // works as long as whatever writes to glyph_ also records its bounds.
  for (int y = dirtyT_; y < dirtyB_; ++y)
    std::memset(&glyph_[static_cast<size_t>(y) * kStride + dirtyL_], 0, static_cast<size_t>(dirtyR_ - dirtyL_));
  dirtyL_ = dirtyT_ = dirtyR_ = dirtyB_ = 0;
}

// Places the glyph's cell at (ox, oy) of the emptied canvas. For a glyph without pixels, such as a
// space, the bounds stay empty and the outlined routines return early.
void CFontDraw::DrawGlyph(uint16_t code, int cellHeight, int ox, int oy) {
  ClearGlyphCanvas();
  const GlyphImage& g = cache_.Get(face_, cellHeight, weight_, code);
  if (g.width <= 0 || g.height <= 0) return;
  int i0, i1, j0, j1;
  // A glyph may start left of or above its cell: with ox 4 and g.left −6 the position is −2, and
  // i0 = 2 skips the two columns that lie off the canvas.
  ClipSpan(ox + g.left, g.width, kCanvasWidth, i0, i1);
  ClipSpan(oy + g.top, g.height, kCanvasHeight, j0, j1);
  if (i0 >= i1 || j0 >= j1) return;
  for (int j = j0; j < j1; ++j) {
    uint8_t* row = &glyph_[static_cast<size_t>(oy + g.top + j) * kStride + ox + g.left];
    const uint8_t* src = &g.bits[static_cast<size_t>(j) * g.width];
    for (int i = i0; i < i1; ++i) row[i] = src[i];
  }
  // The bounds cover what was really copied, in canvas coordinates with exclusive right and
  // bottom. They steer the next wipe, OutlinePass, PassWindow and DibPlain.
  dirtyL_ = ox + g.left + i0;
  dirtyR_ = ox + g.left + i1;
  dirtyT_ = oy + g.top + j0;
  dirtyB_ = oy + g.top + j1;
}

// ---- the surface looks ----

template <class F>
void CFontDraw::Plain(CDirectDrawSurface* s, const Job& job) {
  int c0, c1, r0, r1;
  ClipSpan(job.x, job.boxW, s->Width(), c0, c1);
  ClipSpan(job.y, job.boxH, s->Height(), r0, r1);
  // Box column c is canvas column 4 + c, so this limit keeps the reads inside the canvas row; the
  // rows follow the same rule.
  c1 = std::min(c1, kStride - 4);
  r1 = std::min(r1, kRows - 4);
  const uint32_t ink = F::Pack(job.r, job.g, job.b);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* canvas = &glyph_[static_cast<size_t>(4 + r) * kStride + 4];
    // With a negative job.x this pointer lies before the row, and c0 brings it back: at x = −5 the
    // loop starts with c = 5, which is surface column 0.
    uint8_t* px = s->Row(job.y + r) + static_cast<ptrdiff_t>(job.x) * F::kBytes;
    uint8_t* alpha = s->alpha.Row(job.y + r) + job.x;
    for (int c = c0; c < c1; ++c) {
      if (canvas[c]) {
        F::Write(px + c * F::kBytes, ink);
        alpha[c] = 255;
      }
    }
  }
}

template <class F, bool kDib>
void CFontDraw::AntiAliased(CDirectDrawSurface* s, const Job& job) {
  int c0, c1, r0, r1;
  ClipSpan(job.x, job.boxW, s->Width(), c0, c1);
  ClipSpan(job.y, job.boxH, s->Height(), r0, r1);
  // The last c samples column 8 + 2c, at most kStride − 2, which leaves one column for the right
  // neighbour that Coverage reads.
  c1 = std::min(c1, (kStride - 10) / 2 + 1);
  r1 = std::min(r1, (kRows - 10) / 2 + 1);
  for (int r = r0; r < r1; ++r) {
    // The glyph is rendered at twice the size, so box pixel (c, r) has its centre sample at (8 +
    // 2c, 8 + 2r).
    const uint8_t* mid = &glyph_[static_cast<size_t>(8 + 2 * r) * kStride + 8];
    const uint8_t* up = mid - kStride;
    const uint8_t* down = mid + kStride;
    uint8_t* px = s->Row(job.y + r) + static_cast<ptrdiff_t>(job.x) * F::kBytes;
    uint8_t* alpha = s->alpha.Row(job.y + r) + job.x;
    for (int c = c0; c < c1; ++c) {
      const int k = Coverage(up, mid, down, 2 * c);
      if (!k) continue;
      // In DIB mode the opacity is proportional to the coverage; elsewhere it starts from one
      // half, which makes thin strokes stronger. A coverage of 1 gives 31 against 143, 4 gives 127
      // against 191, and 8 gives 255 in both.
      const int p = kDib ? (k * 255) >> 3 : ((k + 8) * 255) >> 4;
      int cr, cg, cb;
      F::Unpack(F::Read(px + c * F::kBytes), cr, cg, cb);
      Composite(cr, cg, cb, alpha[c], p, job.r, job.g, job.b);
      F::Write(px + c * F::kBytes, F::Pack(cr, cg, cb));
    }
  }
}

template <class F>
void CFontDraw::OutlinePass(const Job& job, int uMax, int vMax) {
  // Only samples within four of the glyph can differ from black with mask 0; the rest of the
  // pass area is never read (see PassWindow), so the pass covers just that neighbourhood.
  const int u0 = std::max(0, dirtyL_ - 8 - 4), u1 = std::min(uMax, dirtyR_ - 8 + 4);
  const int v0 = std::max(0, dirtyT_ - 8 - 4), v1 = std::min(vMax, dirtyB_ - 8 + 4);
  const uint32_t ink = F::Pack(job.r, job.g, job.b);
  const uint32_t grey = F::Pack(128, 128, 128);
  for (int v = v0; v < v1; ++v) {
    const size_t at = static_cast<size_t>(8 + v) * kStride + 8;
    const uint8_t* g0 = &glyph_[at];
    const uint8_t* gu1 = g0 - kStride;
    const uint8_t* gd1 = g0 + kStride;
    const uint8_t* gu2 = g0 - 2 * kStride;
    const uint8_t* gd2 = g0 + 2 * kStride;
    uint8_t* m = &mask_[at];
    uint32_t* sc = &scratch_[static_cast<size_t>(v) * kCanvasWidth];
    for (int u = u0; u < u1; ++u) {
      const uint32_t g = g0[u];
      // The neighbours are taken along the rows and columns only. A sample diagonal to a lone
      // glyph pixel therefore sees nothing at distance one or two and stays outside the mask.
      const uint32_t n1 = g0[u - 1] | g0[u + 1] | gu1[u] | gd1[u];
      const uint32_t n2 = g0[u - 2] | g0[u + 2] | gu2[u] | gd2[u];
      // Subtracting 0 or 1 from zero gives no bits or all bits, which selects a colour without a
      // branch. The glyph gets the ink, the samples next to it grey, and the rest 0, which is
      // black.
      const uint32_t gm = 0u - g, n1m = 0u - n1;
      sc[u] = (ink & gm) | (grey & n1m & ~gm);
      m[u] = static_cast<uint8_t>(g | n1 | n2);
    }
  }
  // The coverage reads one sample beyond the computed area; keep that ring clear.
  if (u1 > u0 && v1 > v0) {
    // The mask canvas is not wiped between glyphs, so values from an earlier, larger glyph can
    // still lie just outside the area.
    const int l = 8 + u0 - 1, r = 8 + u1, t = 8 + v0 - 1, b = 8 + v1;
    std::memset(&mask_[static_cast<size_t>(t) * kStride + l], 0, static_cast<size_t>(r - l + 1));
    std::memset(&mask_[static_cast<size_t>(b) * kStride + l], 0, static_cast<size_t>(r - l + 1));
    for (int y = t + 1; y < b; ++y) {
      mask_[static_cast<size_t>(y) * kStride + l] = 0;
      mask_[static_cast<size_t>(y) * kStride + r] = 0;
    }
  }
}

// Box pixels whose samples can meet the glyph's outline: centres within three samples of it.
void CFontDraw::PassWindow(int& c0, int& c1, int& r0, int& r1) const {
  // The mask reaches two samples from the glyph and Coverage one more, hence three. Adding 1
  // before halving rounds up to the first centre inside: with dirtyL_ = 20 the limit is sample 9,
  // and c0 becomes 5, whose centre is sample 10. The averages also read sample 2c + 1, which is
  // why OutlinePass computes a margin of four.
  c0 = std::max(c0, (dirtyL_ - 8 - 3 + 1) / 2);
  c1 = std::min(c1, (dirtyR_ - 8 + 3 + 1) / 2);
  r0 = std::max(r0, (dirtyT_ - 8 - 3 + 1) / 2);
  r1 = std::min(r1, (dirtyB_ - 8 + 3 + 1) / 2);
}

template <class F>
void CFontDraw::Outlined(CDirectDrawSurface* s, const Job& job) {
  // Two samples make one pixel, so a box larger than half the canvas is cut here, and the same
  // limit is applied again to the pixel range below. Otherwise the averages would read beyond the
  // computed samples.
  const int uMax = std::min(2 * job.boxW, kCanvasWidth);
  const int vMax = std::min(2 * job.boxH, kCanvasHeight);
  OutlinePass<F>(job, uMax, vMax);
  int c0, c1, r0, r1;
  ClipSpan(job.x, std::min(job.boxW, uMax / 2), s->Width(), c0, c1);
  ClipSpan(job.y, std::min(job.boxH, vMax / 2), s->Height(), r0, r1);
  if (dirtyR_ <= dirtyL_) return;
  PassWindow(c0, c1, r0, r1);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* m = &mask_[static_cast<size_t>(8 + 2 * r) * kStride + 8];
    const uint32_t* s0 = &scratch_[static_cast<size_t>(2 * r) * kCanvasWidth];
    const uint32_t* s1 = s0 + kCanvasWidth;
    uint8_t* px = s->Row(job.y + r) + static_cast<ptrdiff_t>(job.x) * F::kBytes;
    uint8_t* alpha = s->alpha.Row(job.y + r) + job.x;
    for (int c = c0; c < c1; ++c) {
      // The upper left sample alone decides whether the pixel is drawn; the colour is the average
      // of all four, and the pixel becomes fully opaque.
      if (!m[2 * c]) continue;
      F::Write(px + c * F::kBytes, F::Average(s0[2 * c], s0[2 * c + 1], s1[2 * c], s1[2 * c + 1]));
      alpha[c] = 255;
    }
  }
}

template <class F>
void CFontDraw::OutlinedAntiAliased(CDirectDrawSurface* s, const Job& job) {
  const int uMax = std::min(2 * job.boxW, kCanvasWidth);
  const int vMax = std::min(2 * job.boxH, kCanvasHeight);
  OutlinePass<F>(job, uMax, vMax);
  int c0, c1, r0, r1;
  ClipSpan(job.x, std::min(job.boxW, uMax / 2), s->Width(), c0, c1);
  ClipSpan(job.y, std::min(job.boxH, vMax / 2), s->Height(), r0, r1);
  if (dirtyR_ <= dirtyL_) return;
  PassWindow(c0, c1, r0, r1);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* mid = &mask_[static_cast<size_t>(8 + 2 * r) * kStride + 8];
    const uint8_t* up = mid - kStride;
    const uint8_t* down = mid + kStride;
    const uint32_t* s0 = &scratch_[static_cast<size_t>(2 * r) * kCanvasWidth];
    const uint32_t* s1 = s0 + kCanvasWidth;
    uint8_t* px = s->Row(job.y + r) + static_cast<ptrdiff_t>(job.x) * F::kBytes;
    uint8_t* alpha = s->alpha.Row(job.y + r) + job.x;
    for (int c = c0; c < c1; ++c) {
      const int k = Coverage(up, mid, down, 2 * c);
      if (!k) continue;
      // Here the coverage is that of the mask, so the opacity fades at the outer edge of the
      // outline and not at the edge of the glyph. The scale is the same for all formats, unlike in
      // AntiAliased.
      const int p = (k * 255) >> 3;
      int ir, ig, ib, cr, cg, cb;
      // Samples outside the mask hold 0 and enter the average as black, the same as the outer
      // ring, so no background colour gets into the ink.
      F::Unpack(F::Average(s0[2 * c], s0[2 * c + 1], s1[2 * c], s1[2 * c + 1]), ir, ig, ib);
      F::Unpack(F::Read(px + c * F::kBytes), cr, cg, cb);
      Composite(cr, cg, cb, alpha[c], p, ir, ig, ib);
      F::Write(px + c * F::kBytes, F::Pack(cr, cg, cb));
    }
  }
}

int CFontDraw::DrawString(CDirectDrawSurface* surface, const char* text) {
  const int x = x_, y = y_;
  const int width = std::min(width_, kMaxDrawSize), height = std::min(height_, kMaxDrawSize);
  // The box is twice the character width, so it overlaps the places of the characters after it; a
  // wide glyph is not cut off at its own advance.
  const Job base{0, 0, 2 * width, height, Clamp(r_, 0, 255), Clamp(g_, 0, 255), Clamp(b_, 0, 255)};
  bool drawable = ready_ && surface && surface->HasPixels() && text && base.boxW > 0 && base.boxH > 0;
  if (drawable && surface->alpha.Empty()) surface->alpha.Create(surface->Width(), surface->Height());
  // The routines use surface coordinates for the alpha plane as well, so a plane of another size
  // would be indexed wrongly. The test also catches a plane that could not be created just above.
  drawable = drawable && surface->alpha.width == surface->Width() && surface->alpha.height == surface->Height();

  // One routine per (look, format), chosen once for the whole text.
  using Routine = void (CFontDraw::*)(CDirectDrawSurface*, const Job&);
  struct Choice {
    int cellScale;  // 1: glyph at H drawn at (4, 4); 2: at 2H drawn at (8, 8)
    Routine routine;
  };
  Choice choice{0, nullptr};
  if (drawable) {
    // DIB mode shares the 888 layout; only the anti-aliased look weighs its coverage differently.
    const auto byFormat = [format = surface->FormatCode()](auto pick) -> Routine {
      switch (format) {
        case kFormatDib: return pick(FormatTag<F888, true>{});
        case kFormat888: return pick(FormatTag<F888, false>{});
        case kFormat555: return pick(FormatTag<F555, false>{});
        case kFormat565: return pick(FormatTag<F565, false>{});
        case kFormat8888: return pick(FormatTag<F8888, false>{});
        default: return nullptr;
      }
    };
    switch (style_) {
      case kPlain:
        choice = {1, byFormat([]<class F, bool kDib>(FormatTag<F, kDib>) { return &CFontDraw::Plain<F>; })};
        break;
      case kAntiAliased:
        choice = {2, byFormat([]<class F, bool kDib>(FormatTag<F, kDib>) { return &CFontDraw::AntiAliased<F, kDib>; })};
        break;
      case kOutlined:
        choice = {2, byFormat([]<class F, bool kDib>(FormatTag<F, kDib>) { return &CFontDraw::Outlined<F>; })};
        break;
      case kOutlinedAntiAliased:
        choice = {2, byFormat([]<class F, bool kDib>(FormatTag<F, kDib>) {
                    return &CFontDraw::OutlinedAntiAliased<F>;
                  })};
        break;
      default: break;  // 1, 5, 6 draw nothing
    }
  }

  if (choice.routine) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int penX = x;
    int left = surface->Width(), top = surface->Height(), right = 0, bottom = 0;
    for (int n = 0; n < kMaxCharacters; ++n) {
      uint16_t code = 0;
      const int len = NextCharacter(p, code);
      if (!len) break;
      p += len;
      Job job = base;
      job.x = penX;
      job.y = y;
      if (penX > surface->Width()) break;  // everything further lies right of the surface
      // A two-byte character moves the pen by the full width, a single byte by half: at width 20
      // that is 20 and 10. The pen moves before the visibility test, so characters left of the
      // surface still push the following ones into place.
      penX += len == 2 ? width : width / 2;
      // A box wholly outside the surface is not rendered at all.
      if (job.x >= surface->Width() || job.y >= surface->Height() || job.x + job.boxW <= 0 ||
          job.y + job.boxH <= 0)
        continue;
      const int origin = choice.cellScale == 1 ? 4 : 8;
      DrawGlyph(code, height * choice.cellScale, origin, origin);
      (this->*choice.routine)(surface, job);
      // The changed area is the union of the clipped boxes, not of the pixels written, and is
      // reported once for the whole text. It starts inverted, so a text without a visible box
      // reports nothing.
      left = std::min(left, std::max(job.x, 0));
      top = std::min(top, std::max(job.y, 0));
      right = std::max(right, std::min(job.x + job.boxW, surface->Width()));
      bottom = std::max(bottom, std::min(job.y + job.boxH, surface->Height()));
    }
    if (right > left && bottom > top) surface->AddDirty(left, top, right, bottom);
  }

  // The pen is local, so a second call draws at the same position again. The colours, however, are
  // stored back clamped: 300 becomes 255.
  x_ = x;
  y_ = y;
  r_ = base.r;
  g_ = base.g;
  b_ = base.b;
  return 0;
}

// ---- drawing onto a 24-bit bitmap ----

void CFontDraw::DibPlain(CDIB* d, const Job& job) {
  // Straight text output: every set pixel of the glyph takes the ink, wherever it lies.
  for (int y = dirtyT_; y < dirtyB_; ++y) {
    // Canvas (4, 4) is the character's position. The loop follows the glyph's bounds rather than
    // the box, so parts that overhang to the left or above are drawn here, while Plain leaves them
    // out.
    const int ty = job.y + y - 4;
    if (ty < 0 || ty >= d->height) continue;
    const uint8_t* canvas = &glyph_[static_cast<size_t>(y) * kStride];
    for (int x = dirtyL_; x < dirtyR_; ++x) {
      const int tx = job.x + x - 4;
      if (!canvas[x] || tx < 0 || tx >= d->width) continue;
      uint8_t* px = d->Pixel(tx, ty);
      px[0] = static_cast<uint8_t>(job.b);
      px[1] = static_cast<uint8_t>(job.g);
      px[2] = static_cast<uint8_t>(job.r);
    }
  }
}

void CFontDraw::DibAntiAliased(CDIB* d, const Job& job) {
  int c0, c1, r0, r1;
  ClipSpan(job.x, job.boxW, d->width, c0, c1);
  ClipSpan(job.y, job.boxH, d->height, r0, r1);
  c1 = std::min(c1, (kStride - 10) / 2 + 1);
  r1 = std::min(r1, (kRows - 10) / 2 + 1);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* mid = &glyph_[static_cast<size_t>(8 + 2 * r) * kStride + 8];
    for (int c = c0; c < c1; ++c) {
      const int k = Coverage(mid - kStride, mid, mid + kStride, 2 * c);
      if (!k) continue;
      uint8_t* px = d->Pixel(job.x + c, job.y + r);
      // The bitmap has no alpha plane, so the ink is mixed in by eighths: a background of 200 and
      // an ink of 40 at coverage 2 give (1200 + 80) / 8 = 160.
      px[0] = static_cast<uint8_t>((px[0] * (8 - k) + job.b * k) / 8);
      px[1] = static_cast<uint8_t>((px[1] * (8 - k) + job.g * k) / 8);
      px[2] = static_cast<uint8_t>((px[2] * (8 - k) + job.r * k) / 8);
    }
  }
}

void CFontDraw::DibOutlined(CDIB* d, const Job& job) {
  // The glyph sits at (4, 4) of the canvas; target (x − 3 + i, y − 3 + j) is canvas (1 + i, 1 + j).
  const int areaW = std::min(job.boxW + 6, kStride - 2);
  const int areaH = std::min(job.boxH + 6, kRows - 2);
  int i0, i1, j0, j1;
  ClipSpan(job.x - 3, areaW, d->width, i0, i1);
  ClipSpan(job.y - 3, areaH, d->height, j0, j1);
  for (int j = j0; j < j1; ++j) {
    const uint8_t* mid = &glyph_[static_cast<size_t>(1 + j) * kStride + 1];
    const uint8_t* up = mid - kStride;
    const uint8_t* down = mid + kStride;
    for (int i = i0; i < i1; ++i) {
      const int s = mid[i];
      const int n = (up[i - 1] | up[i] | up[i + 1] | mid[i - 1] | mid[i + 1] | down[i - 1] | down[i] | down[i + 1]) ? 1 : 0;
      // The result is 1 in two cases: an empty pixel with a neighbour, which is the ring, and a
      // glyph pixel without any, which is a lone one. All eight neighbours count here, so the ring
      // closes at the corners.
      const int m = n ^ s;
      if (!s && !m) continue;
      uint8_t* px = d->Pixel(job.x - 3 + i, job.y - 3 + j);
      // Inside the glyph the ink (one less for a lone pixel, never below 0); black on the ring.
      px[0] = static_cast<uint8_t>(s ? std::max(job.b - m, 0) : 0);
      px[1] = static_cast<uint8_t>(s ? std::max(job.g - m, 0) : 0);
      px[2] = static_cast<uint8_t>(s ? std::max(job.r - m, 0) : 0);
    }
  }
}

void CFontDraw::DibOutlinedAntiAliased(CDIB* d, const Job& job) {
  int c0, c1, r0, r1;
  ClipSpan(job.x, job.boxW, d->width, c0, c1);
  ClipSpan(job.y, job.boxH, d->height, r0, r1);
  // The samples of a pixel reach column 8 + 2c + 1 and look two further, so this limit is tighter
  // than the one in DibAntiAliased.
  c1 = std::min(c1, (kStride - 12) / 2);
  r1 = std::min(r1, (kRows - 12) / 2);
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      uint8_t* px = d->Pixel(job.x + c, job.y + r);
      int sum[3] = {0, 0, 0};
      for (int b = 0; b < 2; ++b) {
        const uint8_t* g0 = &glyph_[static_cast<size_t>(8 + 2 * r + b) * kStride + 8 + 2 * c];
        for (int a = 0; a < 2; ++a) {
          const uint8_t* g = g0 + a;
          if (g[0]) {
            sum[0] += job.b;
            sum[1] += job.g;
            sum[2] += job.r;
          } else if (g[-1] | g[1] | g[-kStride] | g[kStride]) {
            sum[0] += 128;
            sum[1] += 128;
            sum[2] += 128;
          } else if (g[-2] | g[2] | g[-2 * kStride] | g[2 * kStride]) {
            // black adds nothing
          } else {
            // Samples away from the glyph contribute the background, and that softens the outer
            // edge. Two ink samples of 255, one grey and one background sample of 100 add up to
            // 738, which gives 184.
            sum[0] += px[0];
            sum[1] += px[1];
            sum[2] += px[2];
          }
        }
      }
      px[0] = static_cast<uint8_t>(sum[0] >> 2);
      px[1] = static_cast<uint8_t>(sum[1] >> 2);
      px[2] = static_cast<uint8_t>(sum[2] >> 2);
    }
  }
}

int CFontDraw::DrawStringDC(CDIB* target, const char* text) {
  const int x = x_, y = y_;
  const int width = std::min(width_, kMaxDrawSize), height = std::min(height_, kMaxDrawSize);
  const Job base{0, 0, 2 * width, height, Clamp(r_, 0, 255), Clamp(g_, 0, 255), Clamp(b_, 0, 255)};
  // Unlike a surface, the bitmap needs no alpha plane and has no format choice: 24 bits are
  // required, and the styles that draw nothing are turned away here.
  const bool drawable = ready_ && target && target->bits && target->bitCount == 24 && text &&
                        base.boxW > 0 && base.boxH > 0 && style_ != 1 && style_ <= 4;
  if (drawable) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    long long penX = x;
    long long byteOffset = 0;
    for (int n = 0; n < kMaxCharacters; ++n) {
      uint16_t code = 0;
      const int len = NextCharacter(p, code);
      if (!len) break;
      p += len;
      Job job = base;
      job.y = y;
      if (style_ == kPlain) {
        // Plain text keeps its places on the W-per-byte grid.
        const long long at = x + byteOffset * width;
        if (at > target->width) break;
        job.x = static_cast<int>(at);
        DrawGlyph(code, height, 4, 4);
        DibPlain(target, job);
      } else {
        if (penX > target->width) break;
        job.x = static_cast<int>(penX);
        // The advance is taken from the glyph at its normal height, even for the looks that render
        // at twice the height, because the pen counts target pixels and not samples.
        penX += cache_.Get(face_, height, weight_, code).advance;
        switch (style_) {
          case kAntiAliased:
            DrawGlyph(code, 2 * height, 8, 8);
            DibAntiAliased(target, job);
            break;
          case kOutlined:
            DrawGlyph(code, height, 4, 4);
            DibOutlined(target, job);
            break;
          case kOutlinedAntiAliased:
            DrawGlyph(code, 2 * height, 8, 8);
            DibOutlinedAntiAliased(target, job);
            break;
        }
      }
      byteOffset += len;
    }
  }
  // As in DrawString, the position is unchanged and the colours remain clamped.
  x_ = x;
  y_ = y;
  r_ = base.r;
  g_ = base.g;
  b_ = base.b;
  return 0;
}
