/*
 * Writes a picture held in memory as a PNG file through libpng, with 8 bits a channel. The two
 * public functions differ just in whether the top byte of each pixel is written as alpha or
 * dropped; WritePng does the work for both, one row at a time, and returns false on failure.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, bool alpha) {
  // Checked before fopen, whose "wb" mode would empty an existing file.
  if (!pixels || width <= 0 || height <= 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  const int channels = alpha ? 4 : 3;
  // Created before setjmp: libpng reports errors by jumping back there, and the vector then still
  // exists and is freed by the normal return.
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rows filtered with None, Sub or Up only: a reader undoes these a whole row at a time, where
  // Average and Paeth take a step per byte (the end-to-end tests read hundreds of these shots).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &row[static_cast<size_t>(x) * channels];
      // Shifts pick the channels, so the host's byte order does not matter: 0xFF102030 is written
      // as 10 20 30.
      out[0] = static_cast<uint8_t>(src[x] >> 16);
      out[1] = static_cast<uint8_t>(src[x] >> 8);
      out[2] = static_cast<uint8_t>(src[x]);
      if (alpha) out[3] = static_cast<uint8_t>(src[x] >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose writes out what is still buffered, so a full disk may show only here.
  return std::fclose(f) == 0;
}

}  // namespace

bool WritePngRgb32(const std::string& path, const uint32_t* pixels, int width, int height) {
  return WritePng(path, pixels, width, height, false);
}

bool WritePngArgb32(const std::string& path, const uint32_t* pixels, int width, int height) {
  return WritePng(path, pixels, width, height, true);
}
