// 32-bit signed arithmetic with wrap-around, done through unsigned values so that an overflow is
// never undefined: the script's numbers are any 32-bit values, and what the engine adds to them
// (window offsets, font sizes, priorities) wraps as the script's own arithmetic does.
#pragma once
#include <cstdint>

inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
