// Zero-filled pixel memory. calloc hands large blocks out as fresh pages of the system, which are
// zero already and take no memory until they are first written: a plane or a surface that is
// never drawn into costs nothing, and nothing is filled twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using ZeroedBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// Null when the memory cannot be had.
inline ZeroedBuffer AllocateZeroed(size_t bytes) {
  return ZeroedBuffer(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
}
