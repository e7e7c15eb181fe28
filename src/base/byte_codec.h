// Little-endian writing and reading of fixed-layout records, member by member. Writes past
// the end are dropped and reads past the end give zeros, so a short buffer never overruns;
// fixed string fields read back are always terminated.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Seek(size_t offset) { pos_ = offset; }
  size_t Position() const { return pos_; }
  void U8(uint8_t v) { Put(&v, 1); }
  void I32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    Put(b, 4);
  }
  void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
  // An array of 32-bit fields, in one copy where the machine is little-endian as the files are.
  void I32s(const int32_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      Put(reinterpret_cast<const uint8_t*>(v), n * sizeof *v);
    } else {
      for (size_t i = 0; i < n; ++i) I32(v[i]);
    }
  }
  void F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Bytes(const void* p, size_t n) { Put(static_cast<const uint8_t*>(p), n); }
  void Zeros(size_t n) {
    if (pos_ < size_) std::memset(data_ + pos_, 0, n < size_ - pos_ ? n : size_ - pos_);
    pos_ += n;
  }

 private:
  // One copy per field, not a test per byte: records of tens of kilobytes go through here.
  void Put(const uint8_t* p, size_t n) {
    if (pos_ < size_) std::memcpy(data_ + pos_, p, n < size_ - pos_ ? n : size_ - pos_);
    pos_ += n;
  }
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Seek(size_t offset) { pos_ = offset; }
  size_t Position() const { return pos_; }
  uint8_t U8() {
    uint8_t v = 0;
    Get(&v, 1);
    return v;
  }
  int32_t I32() {
    uint8_t b[4] = {};
    Get(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  uint32_t U32() { return static_cast<uint32_t>(I32()); }
  void I32s(int32_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      Get(reinterpret_cast<uint8_t*>(v), n * sizeof *v);
    } else {
      for (size_t i = 0; i < n; ++i) v[i] = I32();
    }
  }
  float F32() {
    const uint32_t u = U32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  void Bytes(void* p, size_t n) { Get(static_cast<uint8_t*>(p), n); }
  // A fixed string field: n bytes, the last forced to NUL.
  void Text(char* p, size_t n) {
    Get(reinterpret_cast<uint8_t*>(p), n);
    if (n) p[n - 1] = '\0';
  }
  void Skip(size_t n) { pos_ += n; }

 private:
  void Get(uint8_t* p, size_t n) {
    size_t present = 0;
    if (pos_ < size_) {
      present = n < size_ - pos_ ? n : size_ - pos_;
      std::memcpy(p, data_ + pos_, present);
    }
    if (present < n) std::memset(p + present, 0, n - present);
    pos_ += n;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Copies text into a fixed field of size bytes, cut so that it stays terminated and whole
// two-byte characters are kept together.
void CopyField(char* field, size_t size, const char* text);
