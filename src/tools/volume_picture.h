// The picture above the sound page's mute boxes: a volume wedge rising from quiet on the left
// to loud on the right, 260 × 29 pixels, drawn here rather than read from a file.
#pragma once
#include <cstdint>
#include <vector>

// 24-bit pixels (blue, green, red; top row first, no padding) of width × height.
std::vector<uint8_t> DrawVolumePicture(int width, int height);
