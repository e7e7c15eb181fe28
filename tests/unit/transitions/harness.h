// Shared test harness: a task list and receiver list on the virtual clock, surfaces made in a
// chosen pixel format, and pixel helpers that decode a surface pixel into 8-bit channels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "effects/transitions/transition.h"
#include "graphics/cpu_features.h"
#include "graphics/surface.h"
#include "platform/clock.h"

namespace trans_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Raw pixel value at (x, y): 16 bits, or the low 24 bits of 888 / 8888.
inline uint32_t RawPixel(const CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + x * BytesPerPixel(s.FormatCode());
  switch (s.FormatCode()) {
    case kFormat555:
    case kFormat565: return static_cast<uint32_t>(p[0] | (p[1] << 8));
    default: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
  }
}

// Field values as stored (5/6-bit fields for 16-bit formats, bytes otherwise).
inline Rgb Fields(const CDirectDrawSurface& s, int x, int y) {
  const uint32_t v = RawPixel(s, x, y);
  switch (s.FormatCode()) {
    case kFormat565: return {static_cast<int>(v >> 11), static_cast<int>((v >> 5) & 63), static_cast<int>(v & 31)};
    case kFormat555: return {static_cast<int>((v >> 10) & 31), static_cast<int>((v >> 5) & 31), static_cast<int>(v & 31)};
    default: return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }
}

// The stored fields of an 8-bit colour in the surface's format (as FillRect stores it).
inline Rgb FieldsOf(int format, Rgb c) {
  switch (format) {
    case kFormat565: return {c.r >> 3, c.g >> 2, c.b >> 3};
    case kFormat555: return {c.r >> 3, c.g >> 3, c.b >> 3};
    default: return c;
  }
}

// The constant-alpha blend of the scalar path, per stored field: the byte tables for 24/32-bit
// formats, the shifts for 565.
inline int TableSrc(int v, int a) { return v * a / 255; }
inline int TableDst(int v, int a) {
  int d = v * (255 - a) / 255;
  if (TableSrc(v, a) + d != v) d += 1;
  return d;
}
inline Rgb BlendFields(int format, Rgb back, Rgb front, int alpha) {
  auto one = [&](int b, int f) {
    if (format == kFormat565) return (b * (255 - alpha) + f * (alpha + 1)) >> 8;
    if (format == kFormat555) return (b * (255 - alpha) + f * alpha) >> 8;
    return TableSrc(f, alpha) + TableDst(b, alpha);
  };
  return {one(back.r, front.r), one(back.g, front.g), one(back.b, front.b)};
}

inline std::unique_ptr<CDirectDrawSurface> MakeSurface(int format, int w, int h) {
  auto s = std::make_unique<CDirectDrawSurface>();
  EXPECT_EQ(s->CreateInFormat(w, h, CDirectDrawSurface::kCapsSystemMemory, format), 0);
  return s;
}

inline std::unique_ptr<CDirectDrawSurface> MakeSolid(int format, int w, int h, Rgb c) {
  auto s = MakeSurface(format, w, h);
  s->FillRect(0, 0, w, h, c.r, c.g, c.b);
  return s;
}

// A colour that tells its own column and row.
inline Rgb Coded(int x, int y) { return {6 * x, 77, 10 * y}; }

// An 8888 picture of w × h whose pixel (x, y) is Coded(x, y).
inline std::unique_ptr<CDirectDrawSurface> MakeCoded(int w, int h) {
  auto s = MakeSurface(kFormat8888, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = Coded(x, y);
      s->FillRect(x, y, 1, 1, c.r, c.g, c.b);
    }
  return s;
}

// True when every pixel of the rectangle has the given stored fields.
inline ::testing::AssertionResult RegionIs(const CDirectDrawSurface& s, int x0, int y0, int w,
                                           int h, Rgb fields) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (!(Fields(s, x, y) == fields))
        return ::testing::AssertionFailure()
               << "pixel (" << x << "," << y << ") is " << Fields(s, x, y) << ", expected "
               << fields;
  return ::testing::AssertionSuccess();
}

// Task list, receiver list and virtual clock for one test. Frames run Run(0), Run(1),
// EndFrame after the clock has been moved to an absolute time since the start.
class Harness {
 public:
  explicit Harness(uint32_t clockStart = 1000) : base_(clockStart) {
    UseVirtualClock(clockStart);
    SetMmxEnabled(false);
    env.tasks = &tasks;
    env.receivers = &receivers;
    env.showError = [this](const char* text) { errors.emplace_back(text); };
  }
  ~Harness() {
    tasks.Clear();
    SetMmxEnabled(true);
    UseRealClock();
  }

  // Moves the clock to `ms` after the harness start (never backwards) and runs one frame.
  void FrameAt(uint32_t ms) {
    // Every new surface re-detects the processor, so the scalar blend paths, whose formulas
    // the expectations use, are selected again right before drawing.
    SetMmxEnabled(vectorPaths);
    const uint32_t target = base_ + ms;
    const uint32_t now = TimeGetTime();
    if (target > now) AdvanceVirtualClock(target - now);
    tasks.Run(0);
    tasks.Run(1);
    tasks.EndFrame();
  }
  uint32_t Now() const { return TimeGetTime() - base_; }
  void Send(UINT message, WPARAM wParam = 0) {
    SetMmxEnabled(vectorPaths);
    receivers.Dispatch(nullptr, message, wParam, 0);
  }
  bool Listed(CTransition& t) { return tasks.Contains(&t) != 0 && receivers.Contains(&t); }

  CTaskManager tasks;
  CMsgReceiverList receivers;
  TransitionEnv env;
  std::vector<std::string> errors;
  bool vectorPaths = false;

 private:
  uint32_t base_;
};

// A waiting caller: its record is linked to the transition the way the executor links it.
struct Waiter {
  CWaitLink link;
  bool StillWaiting() { return link.Poll(); }
};

}  // namespace trans_test

#include "effects/transitions/circle.h"

namespace trans_test {

// Synthetic per-pixel tables for a w × h screen (the mask logic only needs some spread of
// values), and the ramp by its definition.
struct OwnedCircleTables {
  OwnedCircleTables(int w, int h) : angle(size_t(w) * h), radial(size_t(w) * h), ramp(1024 * 1024) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        angle[size_t(y) * w + x] = static_cast<int16_t>((x * 13 + y * 7) % 1024);
        radial[size_t(y) * w + x] = static_cast<int16_t>((x * 29 + y * 31 + 100) % 1024);
      }
    for (int k = 0; k < 1024; ++k)
      for (int i = 0; i < 1024; ++i) ramp[size_t(k) * 1024 + i] = RampValue(k);
    tables.angle = angle.data();
    tables.radial = radial.data();
    tables.ramp = ramp.data();
    tables.width = w;
    tables.height = h;
  }
  static uint8_t RampValue(int k) { return k < 512 ? 0 : static_cast<uint8_t>((k - 512) / 2); }

  std::vector<int16_t> angle, radial;
  std::vector<uint8_t> ramp;
  CircleTables tables;
};

}  // namespace trans_test
