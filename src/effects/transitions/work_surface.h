// The off-screen picture several transitions compose their frames in.
#pragma once
#include <memory>

class CDirectDrawSurface;

// A system-memory surface of the screen's size and format; null when the screen has no pixels
// or the surface cannot be made. writtenAtOnce: the caller copies a whole picture into it at
// once, so its pages are taken in one go (a fault per page would cost a millisecond or more in
// 8888 at 800 × 600, in the script's part of the frame).
std::unique_ptr<CDirectDrawSurface> MakeSurfaceLike(CDirectDrawSurface* screen, bool writtenAtOnce = false);

// A band of the screen's width and format, rows high (at most the screen's height), for the
// kinds that compose a frame a band at a time while it is in the cache: a few dozen rows cost
// a few dozen pages where a whole picture would take hundreds, each touched for the first time
// in a run's first frame. Null as MakeSurfaceLike.
std::unique_ptr<CDirectDrawSurface> MakeBandLike(CDirectDrawSurface* screen, int rows);
