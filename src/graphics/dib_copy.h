// Copying a whole picture between a CDIB and a surface of exactly the same size, converting
// between the picture's 24-bit pixels and the surface's format.
#pragma once

class CDIB;
class CDirectDrawSurface;

// 0, or 1 when the sizes differ (or either side holds no pixels).
int CopyDibToSurface(const CDIB& dib, CDirectDrawSurface* surface);
int CopySurfaceToDib(CDIB& dib, const CDirectDrawSurface* surface);
