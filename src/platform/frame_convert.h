// Converts presented frames into 0xFFRRGGBB pixels for the hosts (PNG dumps, the Qt window).
#pragma once
#include <cstdint>

#include "platform/host.h"

// Copies the frame's dirty rectangle (clipped to both pictures) into an image of
// imageWidth x imageHeight 32-bit pixels.
void CopyFrameToRgb32(const PresentFrame& frame, uint32_t* image, int imageWidth, int imageHeight);
