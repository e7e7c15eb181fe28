// Converts presented frames into 0xFFRRGGBB pixels for the hosts (PNG dumps, the Qt window).
#pragma once
#include <cstdint>

#include "platform/host.h"

// Copies the frame's dirty rectangle (clipped to both pictures) into an image of
// imageWidth x imageHeight 32-bit pixels.
void CopyFrameToRgb32(const PresentFrame& frame, uint32_t* image, int imageWidth, int imageHeight);

// Bytes per pixel of a frame format code (0 for an unknown code).
int FrameBytesPerPixel(int formatCode);

// The row conversions run vectorised (SSE2, SSSE3 for 24-bit rows where the processor has it)
// unless switched off; both give the same pixels.
void SetFrameConvertVectorised(bool on);
bool FrameConvertVectorised();
