// Conversion of pixel rows between the 24-bit B, G, R layout and the surface formats.
// Narrowing keeps the top bits of each channel; widening repeats the top bits into the low
// ones, so that 5- and 6-bit fields reach 0 and 255 exactly.
#pragma once
#include <cstdint>

// dst in format, src 24-bit; w pixels. Unknown formats write nothing.
void RowFrom24(int format, uint8_t* dst, const uint8_t* src, int w);
// dst 24-bit, src in format.
void RowTo24(int format, uint8_t* dst, const uint8_t* src, int w);

// One colour as a pixel value of a format (the fill rule: channels cut to their top bits;
// 8888 has its fourth byte 0).
uint32_t PackColor(int format, int red, int green, int blue);
