// The off-screen picture several transitions compose their frames in.
#pragma once
#include <memory>

class CDirectDrawSurface;

// A system-memory surface of the screen's size and format; null when the screen has no pixels
// or the surface cannot be made.
std::unique_ptr<CDirectDrawSurface> MakeSurfaceLike(CDirectDrawSurface* screen);
