// Writes 0xFFRRGGBB pictures (or 0xAARRGGBB ones with their transparency) as PNG files.
#pragma once
#include <cstdint>
#include <string>

bool WritePngRgb32(const std::string& path, const uint32_t* pixels, int width, int height);
bool WritePngArgb32(const std::string& path, const uint32_t* pixels, int width, int height);
