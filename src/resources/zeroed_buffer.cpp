#include "resources/zeroed_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {
// Under AddressSanitizer every block comes from calloc, so that a read or write past the end of
// a picture lands in the sanitizer's guard zone instead of the rest of a mapped page.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapBlocks = false;
#else
constexpr bool kMapBlocks = true;
#endif
bool Mapped(size_t bytes) { return kMapBlocks && bytes >= ZeroedBuffer::kMappedFrom; }
}  // namespace

ZeroedBuffer ZeroedBuffer::Allocate(size_t bytes, bool writtenAtOnce) {
  ZeroedBuffer buffer;
  if (bytes == 0) bytes = 1;
  if (Mapped(bytes)) {
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (writtenAtOnce ? MAP_POPULATE : 0);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED) return buffer;
    buffer.data_ = static_cast<uint8_t*>(p);
  } else {
    buffer.data_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!buffer.data_) return buffer;
  }
  buffer.size_ = bytes;
  return buffer;
}

void ZeroedBuffer::reset() {
  if (!data_) return;
  if (Mapped(size_)) {
    munmap(data_, size_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
}

void ZeroedBuffer::Clear() {
  if (!data_) return;
  // A private anonymous mapping reads as fresh zero pages after MADV_DONTNEED.
  if (Mapped(size_) && madvise(data_, size_, MADV_DONTNEED) == 0) return;
  std::memset(data_, 0, size_);
}
