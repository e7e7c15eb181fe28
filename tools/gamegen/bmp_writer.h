// Writing canvases as Windows BMP files in the three forms the engine reads: 24-bit opaque,
// 24-bit followed by an 8-bit alpha plane (flagged in the file header's first reserved word),
// and 32-bit with alpha in the fourth byte.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"

// Keyed24 is opaque and keeps pure green, the colour key of sprites drawn with the key.
enum class BmpForm { Opaque24, AlphaPlane24, Alpha32, Keyed24 };

std::vector<unsigned char> EncodeBmp(const Canvas& c, BmpForm form);
// False when the file cannot be written; the message names the path.
bool WriteBmp(const std::string& path, const Canvas& c, BmpForm form);
