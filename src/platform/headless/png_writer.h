// Writes 0xFFRRGGBB pictures as PNG files.
#pragma once
#include <cstdint>
#include <string>

bool WritePngRgb32(const std::string& path, const uint32_t* pixels, int width, int height);
