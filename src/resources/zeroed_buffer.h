// Zero-filled pixel memory. Large blocks are mapped from the system directly: fresh pages are
// zero already and take no memory until they are first written, so a plane or a surface that is
// never drawn into costs nothing and nothing is filled twice; and a freed block goes back to the
// system at once instead of staying in the allocator's heap, where the next block of its size
// would be handed out already touched. Small blocks come from calloc.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

class ZeroedBuffer {
 public:
  // Blocks from this size on are mapped (except under AddressSanitizer); smaller ones are not
  // worth a system call.
  static constexpr size_t kMappedFrom = 64 * 1024;

  ZeroedBuffer() = default;
  ~ZeroedBuffer() { reset(); }
  ZeroedBuffer(ZeroedBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ZeroedBuffer& operator=(ZeroedBuffer&& other) noexcept {
    if (this != &other) {
      reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ZeroedBuffer(const ZeroedBuffer&) = delete;
  ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;

  // Empty when the memory cannot be had. writtenAtOnce: the caller is about to write the whole
  // block (a picture being decoded), so its pages are made present in one go instead of one
  // fault at a time.
  static ZeroedBuffer Allocate(size_t bytes, bool writtenAtOnce = false);

  uint8_t* get() const { return data_; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  void reset();
  // Every byte 0 again; a mapped block gives its pages back to the system until it is written
  // again.
  void Clear();

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;  // the asked size
};

inline ZeroedBuffer AllocateZeroed(size_t bytes, bool writtenAtOnce = false) {
  return ZeroedBuffer::Allocate(bytes, writtenAtOnce);
}
