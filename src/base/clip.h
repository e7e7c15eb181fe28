// Clipping of rectangle operations between two pixel grids (surfaces or grey maps).
#pragma once

struct ClipResult {
  int dx, dy, sx, sy, w, h;
};

// Cuts the w × h rectangle at (sx, sy) of a source of srcW × srcH, mapped onto (dx, dy) of a
// destination of dstW × dstH, to the pixels inside both. False when nothing remains.
inline bool ClipPair(int dx, int dy, int w, int h, int sx, int sy, int dstW, int dstH, int srcW,
                     int srcH, ClipResult* out) {
  long long ldx = dx, ldy = dy, lsx = sx, lsy = sy, lw = w, lh = h;
  if (ldx < 0) { lsx -= ldx; lw += ldx; ldx = 0; }
  if (ldy < 0) { lsy -= ldy; lh += ldy; ldy = 0; }
  if (lsx < 0) { ldx -= lsx; lw += lsx; lsx = 0; }
  if (lsy < 0) { ldy -= lsy; lh += lsy; lsy = 0; }
  if (ldx + lw > dstW) lw = dstW - ldx;
  if (ldy + lh > dstH) lh = dstH - ldy;
  if (lsx + lw > srcW) lw = srcW - lsx;
  if (lsy + lh > srcH) lh = srcH - lsy;
  if (lw <= 0 || lh <= 0) return false;
  *out = ClipResult{static_cast<int>(ldx), static_cast<int>(ldy), static_cast<int>(lsx),
                    static_cast<int>(lsy), static_cast<int>(lw), static_cast<int>(lh)};
  return true;
}

// Cuts a rectangle to a grid of width × height. False when nothing remains.
inline bool ClipOne(int x, int y, int w, int h, int width, int height, ClipResult* out) {
  return ClipPair(x, y, w, h, x, y, width, height, width, height, out);
}
