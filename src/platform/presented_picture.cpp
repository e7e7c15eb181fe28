#include "platform/presented_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/frame_convert.h"

PresentedPicture::PresentedPicture(int width, int height) : width_(width), height_(height) {}

const uint8_t* PresentedPicture::Pixels() const {
  if (format_ != 8888) return raw_.data();
  MakeRgb32();
  return reinterpret_cast<const uint8_t*>(rgb32_.data());
}

int PresentedPicture::Pitch() const { return width_ * FrameBytesPerPixel(format_); }

// The part `dirty` of the kept pixels of a format other than 8888, as 0xFFRRGGBB into `out`.
void PresentedPicture::ConvertKept(const HostRect& dirty, uint32_t* out) const {
  PresentFrame kept;
  kept.pixels = raw_.data();
  kept.formatCode = format_;
  kept.pitch = Pitch();
  kept.width = width_;
  kept.height = height_;
  kept.dirty = dirty;
  CopyFrameToRgb32(kept, out, width_, height_);
}

void PresentedPicture::Settle() const {
  if (pending_.Empty() || rgb32_.empty()) return;
  ConvertKept(pending_, rgb32_.data());
  pending_ = HostRect{};
}

// Black before the first frame; in the other formats raw_ holds the whole picture until then.
void PresentedPicture::MakeRgb32() const {
  if (!rgb32_.empty()) return;
  rgb32_.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
  if (format_ == 8888 || raw_.empty()) return;
  pending_ = HostRect{0, 0, width_, height_};
  Settle();
}

const std::vector<uint32_t>& PresentedPicture::Rgb32() const {
  MakeRgb32();
  Settle();
  return rgb32_;
}

void PresentedPicture::CopyRgb32(std::vector<uint32_t>& out) const {
  if (!rgb32_.empty()) {
    out = Rgb32();
    return;
  }
  out.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
  if (format_ == 8888 || raw_.empty()) return;  // no frame yet
  ConvertKept(HostRect{0, 0, width_, height_}, out.data());
}

// Rare (a change of the back buffer's format): the picture so far, in the new format, so that
// a host showing the kept pixels shows the old picture until the new frames cover it.
void PresentedPicture::EncodeFromRgb32() {
  raw_.assign(static_cast<size_t>(Pitch()) * height_, 0);
  uint8_t* out = raw_.data();
  for (uint32_t p : rgb32_) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    uint32_t v = 0;
    switch (format_) {
      case 555: v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
      case 565: v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
      default:
        *out++ = static_cast<uint8_t>(b), *out++ = static_cast<uint8_t>(g), *out++ = static_cast<uint8_t>(r);
        continue;
    }
    *out++ = static_cast<uint8_t>(v), *out++ = static_cast<uint8_t>(v >> 8);
  }
}

void PresentedPicture::Store(const PresentFrame& frame) {
  const int bpp = FrameBytesPerPixel(frame.formatCode);
  if (bpp == 0 || !frame.pixels) return;
  if (frame.formatCode != format_) {
    const bool pictureSoFar = !rgb32_.empty() || format_ != 8888;
    if (pictureSoFar) MakeRgb32();
    Settle();
    format_ = frame.formatCode;
    if (format_ == 8888) {
      raw_ = {};
    } else if (pictureSoFar) {
      EncodeFromRgb32();
    } else {
      raw_.assign(static_cast<size_t>(Pitch()) * height_, 0);  // black in every format
    }
    reencoded_ = format_ != 8888 && pictureSoFar;
  }
  if (format_ == 8888) {
    MakeRgb32();
    CopyFrameToRgb32(frame, rgb32_.data(), width_, height_);
    return;
  }
  const int left = std::max(frame.dirty.left, 0), top = std::max(frame.dirty.top, 0);
  const int right = std::min({frame.dirty.right, frame.width, width_});
  const int bottom = std::min({frame.dirty.bottom, frame.height, height_});
  if (right <= left || bottom <= top) return;
  const int pitch = Pitch();
  for (int y = top; y < bottom; ++y)
    std::memcpy(raw_.data() + static_cast<ptrdiff_t>(y) * pitch + left * bpp,
                frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch + left * bpp,
                static_cast<size_t>(right - left) * bpp);
  if (rgb32_.empty()) return;  // raw_ is the whole picture
  if (reencoded_) {
    // Outside this frame raw_ holds re-encoded pixels, which must not come back into rgb32_:
    // convert exactly this part now, until one frame has covered the whole picture.
    pending_ = HostRect{left, top, right, bottom};
    Settle();
    if (left == 0 && top == 0 && right == width_ && bottom == height_) reencoded_ = false;
  } else if (pending_.Empty()) {
    pending_ = HostRect{left, top, right, bottom};
  } else {
    pending_ = HostRect{std::min(pending_.left, left), std::min(pending_.top, top),
                        std::max(pending_.right, right), std::max(pending_.bottom, bottom)};
  }
}
