/*
 * Turns coded sound held in memory into PCM. OpenChunked reads the format record and puts one of
 * three decoders behind CPcmConverter: a plain copy for 8-bit and 16-bit PCM, mpg123 for tag 0x55,
 * libsndfile for the rest. OpenConversion also decodes everything into a buffer that ConvertAll
 * copies out, and Open does this for an MP3 image. ConvertNext pulls sound from the decoder piece
 * by piece instead. The decoders read the caller's bytes in place, so these must outlive the
 * conversion.
 */
#include "audio/acm.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/riff_reader.h"

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Only the top byte needs the cast: a value of 0x80 or more shifted by 24 does not fit a signed
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void InitMpg123() {
  // The library is initialised once per process, even when several threads open their first
  // converter together.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

// A memory file for libsndfile's virtual I/O: a WAVE header made here, followed by the coded
// bytes where the caller keeps them (they are not copied; like the other decoders', the data
// must outlive the conversion).
struct MemoryFile {
  std::vector<uint8_t> header;
  const uint8_t* data = nullptr;
  size_t dataLength = 0;
  sf_count_t pos = 0;
  sf_count_t Size() const { return static_cast<sf_count_t>(header.size() + dataLength); }
};
sf_count_t VioLength(void* user) { return static_cast<MemoryFile*>(user)->Size(); }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // Any whence other than SEEK_SET and SEEK_CUR counts from the end. A position past the end is
  // accepted, and VioRead then returns 0; a negative one is refused and leaves pos as it was.
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->Size();
  sf_count_t p = base + offset;
  if (p < 0) return -1;
  f->pos = p;
  return p;
}
sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = f->Size();
  if (f->pos >= size || count <= 0) return 0;
  const sf_count_t n = std::min(count, size - f->pos);
  auto* out = static_cast<uint8_t*>(ptr);
  const sf_count_t headerSize = static_cast<sf_count_t>(f->header.size());
  sf_count_t done = 0;
  // A read may straddle the header and the data. With a 44-byte header, 100 bytes from position 40
  // take 4 from the header and 96 from the start of the data.
  if (f->pos < headerSize) {
    done = std::min(n, headerSize - f->pos);
    std::memcpy(out, f->header.data() + f->pos, static_cast<size_t>(done));
  }
  if (done < n)
    std::memcpy(out + done, f->data + (f->pos + done - headerSize), static_cast<size_t>(n - done));
  f->pos += n;
  return n;
}
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

// One decoder behind a conversion.
class CPcmConverter {
 public:
  virtual ~CPcmConverter() = default;
  // Writes at most cap bytes and returns how many. Implementations only ever raise failed and
  // never clear it, so the caller sets it to false beforehand, as ConvertNext does.
  virtual size_t Next(uint8_t* dst, size_t cap, bool* atEnd, bool* failed) = 0;
  virtual void Rewind() = 0;
};

namespace {

class CPassThrough : public CPcmConverter {
 public:
  // A trailing partial block is dropped: 1003 bytes in blocks of 4 count as 1000. The block size
  // must not be 0, which OpenChunked ensures by checking it against channels and bits.
  CPassThrough(const uint8_t* data, size_t length, uint16_t blockAlign)
      : data_(data), length_(length - length % blockAlign), block_(blockAlign) {}
  size_t Next(uint8_t* dst, size_t cap, bool* atEnd, bool*) override {
    // Only whole blocks are copied, so a cap below one block yields 0 bytes without reaching the
    // end.
    size_t n = std::min(cap - cap % block_, length_ - pos_);
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    *atEnd = pos_ >= length_;
    return n;
  }
  void Rewind() override { pos_ = 0; }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t pos_ = 0;
  size_t block_;
};

class CMpegConverter : public CPcmConverter {
 public:
  ~CMpegConverter() override {
    if (handle_) mpg123_delete(handle_);
  }
  bool Open(const uint8_t* data, size_t length, uint32_t rate, int channels, size_t feedChunk) {
    InitMpg123();
    int err = 0;
    handle_ = mpg123_new(nullptr, &err);
    if (!handle_) return false;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing all output formats and then allowing a single one ties the decoder to the rate,
    // channel count and 16-bit samples that OpenChunked announces in destFormat_.
    mpg123_format_none(handle_);
    if (mpg123_format(handle_, static_cast<long>(rate), channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16) != MPG123_OK)
      return false;
    data_ = data;
    length_ = length;
    // A chunk of 0 bytes would never move pos_ forward, hence the minimum of 1.
    feed_ = std::max<size_t>(feedChunk, 1);
    return mpg123_open_feed(handle_) == MPG123_OK;
  }
  // Drains what the decoder holds, then feeds at most one chunk of input and drains again. A
  // result shorter than cap therefore does not mean the end; only atEnd does.
  size_t Next(uint8_t* dst, size_t cap, bool* atEnd, bool* failed) override {
    size_t got = 0;
    *atEnd = false;
    // Whatever the decoder already holds comes first, so that its backlog stays small.
    for (;;) {
      size_t done = 0;
      int rc = mpg123_decode(handle_, nullptr, 0, dst + got, cap - got, &done);
      got += done;
      if (rc == MPG123_NEW_FORMAT) continue;
      if (rc == MPG123_OK && got < cap && done > 0) continue;
      if (rc == MPG123_NEED_MORE || rc == MPG123_OK || rc == MPG123_DONE) break;
      *failed = true;
      *atEnd = true;
      return got;
    }
    if (got >= cap) return got;
    if (pos_ >= length_) {
      *atEnd = true;
      return got;
    }
    size_t n = std::min(feed_, length_ - pos_);
    const uint8_t* in = data_ + pos_;
    pos_ += n;
    for (;;) {
      size_t done = 0;
      int rc = mpg123_decode(handle_, in, n, dst + got, cap - got, &done);
      in = nullptr;
      // The chunk is handed over once; later rounds pass no input and only collect the output it
      // produced.
      n = 0;
      got += done;
      if (rc == MPG123_NEW_FORMAT) {
        long rate;
        int ch, enc;
        mpg123_getformat(handle_, &rate, &ch, &enc);
        continue;
      }
      if (rc == MPG123_OK && got < cap && done > 0) continue;
      if (rc == MPG123_NEED_MORE || rc == MPG123_OK || rc == MPG123_DONE) break;
      *failed = true;
      *atEnd = true;
      return got;
    }
    // A full buffer may leave decoded sound behind in the decoder, so the end is then left for the
    // next call to find.
    if (pos_ >= length_ && got < cap) *atEnd = true;
    return got;
  }
  void Rewind() override {
    // Closing drops the decoder's buffered sound, and the new feed starts again with the first
    // byte.
    mpg123_close(handle_);
    mpg123_open_feed(handle_);
    pos_ = 0;
  }

 private:
  mpg123_handle* handle_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t length_ = 0;
  size_t pos_ = 0;
  size_t feed_ = 4096;
};

class CSndfileConverter : public CPcmConverter {
 public:
  ~CSndfileConverter() override {
    if (file_) sf_close(file_);
  }
  // Puts a minimal WAVE header in front of the format record's data, for libsndfile to read.
  bool Open(const uint8_t* format, uint32_t formatSize, const uint8_t* data, size_t length, uint32_t factSamples) {
    // Leaves room in the 32-bit RIFF size for the header that is added to the length.
    if (length > 0x7FFFFF00u) return false;
    auto& b = memory_.header;
    b.reserve(40 + formatSize + 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes. A 16-byte format record without a fact chunk
    // and 1000 data bytes give 4 + 8 + 16 + 8 + 1000 = 1036, in a file of 1044.
    Put32(b, static_cast<uint32_t>(4 + 8 + formatSize + (formatSize & 1) + (factSamples ? 12 : 0) + 8 + length));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, formatSize);
    b.insert(b.end(), format, format + formatSize);
    if (formatSize & 1) b.push_back(0);
    if (factSamples) {
      b.insert(b.end(), {'f', 'a', 'c', 't'});
      Put32(b, 4);
      Put32(b, factSamples);
    }
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, static_cast<uint32_t>(length));
    memory_.data = data;
    memory_.dataLength = length;
    SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
    // libsndfile keeps the address of memory_ and calls back through it, so this object must stay
    // where it is while file_ is open.
    file_ = sf_open_virtual(&io, SFM_READ, &info_, &memory_);
    if (!file_) return false;
    if (info_.channels < 1 || info_.channels > SpeakerLayout::kMaxChannels || info_.samplerate < 100 ||
        info_.samplerate > 192000)
      return false;
    // The padding of a coded format's last block is not part of the sound.
    limit_ = factSamples && static_cast<sf_count_t>(factSamples) < info_.frames ? factSamples : info_.frames;
    const int subtype = info_.format & SF_FORMAT_SUBMASK;
    // libsndfile does not scale floating-point samples by itself when asked for shorts, so Next
    // sends these through ReadFloat.
    floating_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    return true;
  }
  size_t Next(uint8_t* dst, size_t cap, bool* atEnd, bool* failed) override {
    // Counts in frames, not bytes: 65536 bytes hold 16384 stereo frames of 16 bits. The second
    // bound stops the sound at limit_.
    sf_count_t want = std::min(static_cast<sf_count_t>(cap / (2 * info_.channels)), limit_ - read_);
    sf_count_t got = want > 0 ? (floating_ ? ReadFloat(reinterpret_cast<int16_t*>(dst), want)
                                           : sf_readf_short(file_, reinterpret_cast<short*>(dst), want))
                              : 0;
    if (got < 0) {
      *failed = true;
      got = 0;
    }
    read_ += got;
    *atEnd = got < want || read_ >= limit_;
    if (sf_error(file_) != SF_ERR_NO_ERROR) *failed = true;
    return static_cast<size_t>(got) * 2 * info_.channels;
  }
  void Rewind() override {
    sf_seek(file_, 0, SEEK_SET);
    read_ = 0;
  }
  const SF_INFO& Info() const { return info_; }

 private:
  // Floating-point samples (full scale ±1) rounded to 16 bits.
  sf_count_t ReadFloat(int16_t* dst, sf_count_t frames) {
    floats_.resize(static_cast<size_t>(frames) * info_.channels);
    sf_count_t got = sf_readf_float(file_, floats_.data(), frames);
    // An error result below 0 becomes zero samples here, while got itself goes back to Next, which
    // reports the failure.
    const size_t samples = static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info_.channels;
    for (size_t i = 0; i < samples; ++i) {
      float v = floats_[i] * 32768.0f;
      // Full scale needs the clamp: 1.0 becomes 32768, one more than 16 bits hold, and is stored
      // as 32767, while -1.0 fits exactly as -32768.
      dst[i] = static_cast<int16_t>(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : std::lrint(v));
    }
    return got;
  }

  MemoryFile memory_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  sf_count_t limit_ = 0;
  sf_count_t read_ = 0;
  bool floating_ = false;
  std::vector<float> floats_;
};

uint32_t SamplesPerFrame(const Mp3Header& h) {
  if (h.layer == 1) return 384;
  if (h.layer == 2 || h.mpeg1) return 1152;
  return 576;
}

}  // namespace

// Writes the fields one after another in little-endian order, 30 bytes in all, so padding in the
// struct cannot shift the offsets at which OpenChunked reads them.
std::vector<uint8_t> SerialiseLayer3Format(const MpegLayer3Format& f) {
  std::vector<uint8_t> v;
  Put16(v, f.formatTag);
  Put16(v, f.channels);
  Put32(v, f.samplesPerSec);
  Put32(v, f.avgBytesPerSec);
  Put16(v, f.blockAlign);
  Put16(v, f.bitsPerSample);
  Put16(v, f.extraSize);
  Put16(v, f.id);
  Put32(v, f.flags);
  Put16(v, f.blockSize);
  Put16(v, f.framesPerBlock);
  Put16(v, f.codecDelay);
  return v;
}

// Constructor and destructor are defined here because deleting the converter needs the complete
// CPcmConverter, which only this file has.
CAcm::CAcm() = default;
CAcm::~CAcm() = default;

void CAcm::CloseConversion() {
  converter_.reset();
  converted_.clear();
  converted_.shrink_to_fit();
  destSize_ = 0;
}

// An error of the header reader is returned as it is. Otherwise only the bytes from frameStart to
// audioEnd are decoded, so anything around the frames stays out.
int CAcm::Open(const uint8_t* image, size_t length) {
  CloseConversion();
  int rc = ReadMp3Header(image, length, &header_);
  if (rc != kMp3Ok) return rc;
  std::vector<uint8_t> format = SerialiseLayer3Format(header_.format);
  return OpenConversion(format.data(), static_cast<uint32_t>(format.size()), image + header_.frameStart,
                        header_.audioEnd - header_.frameStart);
}

// Prepares a decoder without decoding yet. It returns 1 for a format record it rejects, 2 when the
// decoder cannot be opened, and 0 on success.
int CAcm::OpenChunked(const uint8_t* format, uint32_t formatSize, const uint8_t* data, size_t length,
                      uint32_t factSamples) {
  CloseConversion();
  if (!format || formatSize < 16 || !data) return 1;
  uint16_t tag = Le16(format);
  uint16_t channels = Le16(format + 2);
  uint32_t rate = Le32(format + 4);
  uint16_t blockAlign = Le16(format + 12);
  uint16_t bits = Le16(format + 14);
  // Only an extensible record, tag 0xFFFE with its full 40 bytes, carries a speaker mask; for
  // other records the mask is 0.
  channelMask_ = tag == 0xFFFE && formatSize >= 40 ? Le32(format + 20) : 0;
  // PCM of other widths, such as 24 bits, does not match here and goes through libsndfile, which
  // delivers 16 bits.
  if (tag == 1 && (bits == 8 || bits == 16)) {
    if (channels < 1 || channels > SpeakerLayout::kMaxChannels || (bits != 8 && bits != 16) || blockAlign != channels * bits / 8 ||
        rate < 100 || rate > 192000)
      return 1;
    destFormat_ = SoundFormat::Pcm(channels, rate, bits);
    converter_ = std::make_unique<CPassThrough>(data, length, blockAlign);
    return 0;
  }
  if (tag == 0x55) {
    if ((channels != 1 && channels != 2) || rate == 0) return 1;
    auto mpeg = std::make_unique<CMpegConverter>();
    // Ten MP3 frames are fed at a time: a frame length of 417 bytes gives chunks of 4170. Without
    // a known frame length it is 4096.
    size_t feed = header_.frameLength ? header_.frameLength * 10u : 4096u;
    if (!mpeg->Open(data, length, rate, channels, feed)) return 2;
    destFormat_ = SoundFormat::Pcm(channels, rate, 16);
    converter_ = std::move(mpeg);
    return 0;
  }
  auto sf = std::make_unique<CSndfileConverter>();
  if (!sf->Open(format, formatSize, data, length, factSamples)) return 2;
  destFormat_ = SoundFormat::Pcm(static_cast<uint16_t>(sf->Info().channels),
                                 static_cast<uint32_t>(sf->Info().samplerate), 16);
  converter_ = std::move(sf);
  return 0;
}

int CAcm::OpenConversion(const uint8_t* format, uint32_t formatSize, const uint8_t* data, size_t length,
                         uint32_t factSamples) {
  int rc = OpenChunked(format, formatSize, data, length, factSamples);
  if (rc != 0) return rc;
  // The size of the result is only known once it is decoded; decode it now, in one go.
  try {
    std::vector<uint8_t> out;
    const size_t step = 1 << 16;
    bool atEnd = false, failed = false;
    while (!atEnd) {
      size_t have = out.size();
      out.resize(have + step);
      size_t n = ConvertNext(out.data() + have, step, &atEnd, &failed);
      out.resize(have + n);
      // A decoder that gives nothing and reports no end would otherwise keep this loop running
      // forever.
      if (n == 0 && !atEnd) break;
      if (out.size() > decodeLimit_) {
        failed = true;
        break;
      }
    }
    // A failure after some output is not fatal: what was decoded so far becomes the result.
    if (failed && out.empty()) {
      CloseConversion();
      return 2;
    }
    converted_ = std::move(out);
  } catch (const std::bad_alloc&) {
    CloseConversion();
    return 2;
  }
  destSize_ = static_cast<uint32_t>(converted_.size());
  if (destSize_ == 0) {
    CloseConversion();
    return 4;
  }
  return 0;
}

// Copies from the finished buffer and leaves the decoder alone, so it can be repeated. The
// destination must hold destSize_ bytes.
int CAcm::ConvertAll(uint8_t* destination) {
  if (!destination || !converter_ || converted_.size() != destSize_) return 1;
  std::memcpy(destination, converted_.data(), destSize_);
  return 0;
}

size_t CAcm::ConvertNext(uint8_t* dst, size_t cap, bool* atEnd, bool* failed) {
  *atEnd = true;
  *failed = false;
  if (!converter_ || cap == 0) return 0;
  return converter_->Next(dst, cap, atEnd, failed);
}

// OpenConversion leaves the decoder where its full decode stopped, so reading the sound again with
// ConvertNext requires this call first.
void CAcm::RewindConversion() {
  if (converter_) converter_->Rewind();
}

// The PCM size of ten frames, with 2 bytes per sample: stereo MPEG-1 layer 3 gives 10 * 1152 * 2 *
// 2 = 46080.
uint32_t Mp3DestChunkBytes(const Mp3Header& h) { return 10u * SamplesPerFrame(h) * h.format.channels * 2u; }
