#include "audio/mp3_stream.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "audio/riff_reader.h"

int CMp3::Open(const uint8_t* image, size_t length) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Close();
  if (!image || length == 0) return 1;
  try {
    image_.assign(image, image + length);
  } catch (const std::bad_alloc&) {
    g_log.Write("CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n");
    return 1;
  }
  const uint8_t* img = image_.data();
  int rc;
  if (IsRiffWave(img, length)) {
    RiffWave wave;
    rc = ParseRiffWave(img, length, &wave);
    if (rc != kRiffOk) {
      Close();
      return rc;
    }
    if (wave.dataSize == 0) {
      Close();
      return kRiffNoData;
    }
    rc = OpenChunked(wave.fmt, wave.fmtSize, wave.data, wave.dataSize, wave.factSamples);
    // About a sixteenth of a second per chunk, whole blocks: the ring then holds two seconds.
    destChunk_ = std::max<size_t>(destFormat_.blockAlign, destFormat_.avgBytesPerSec / 16);
    destChunk_ -= destChunk_ % std::max<uint16_t>(destFormat_.blockAlign, 1);
  } else {
    rc = ReadMp3Header(img, length, &header_);
    if (rc != kMp3Ok) {
      Close();
      return rc;
    }
    std::vector<uint8_t> format = SerialiseLayer3Format(header_.format);
    rc = OpenChunked(format.data(), static_cast<uint32_t>(format.size()), img + header_.frameStart,
                     header_.audioEnd - header_.frameStart);
    destChunk_ = Mp3DestChunkBytes(header_);
  }
  if (rc != 0 || destChunk_ == 0) {
    Close();
    return 1;
  }
  try {
    ring_.assign(kRingChunks * destChunk_, 0);
  } catch (const std::bad_alloc&) {
    Close();
    return 1;
  }
  valid_ = 0;
  passStart_ = kNoPass;
  endReached_ = false;
  failed_ = false;
  open_ = true;
  DecodeAhead(0);
  return 0;
}

int CMp3::DecodeAhead(int loop) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!open_) return 1;
  for (;;) {
    if (endReached_) {
      // A decoder that failed is not started again; a looped sound begins anew.
      if (!loop || failed_) return 0;
      RewindConversion();
      passStart_ = valid_;
      endReached_ = false;
    }
    if (ring_.size() - valid_ < destChunk_) return 2;
    bool atEnd = false, failed = false;
    size_t n = ConvertNext(ring_.data() + valid_, destChunk_, &atEnd, &failed);
    valid_ += n;
    if (atEnd) {
      g_log.Write("Mp3Fileの終端に来てるもよう");
      endReached_ = true;
      failed_ = failed_ || failed;
      if (!loop || failed_) {
        std::memset(ring_.data() + valid_, Silence(), ring_.size() - valid_);
        return 0;
      }
      // A whole pass that began at a rewind is what every later pass decodes to: repeat it
      // while it fits (each copy doubles the repeated run, so even a sound of one frame fills
      // the ring in a few steps), then go on decoding from the start of the sound.
      const size_t pass = passStart_ == kNoPass ? 0 : valid_ - passStart_;
      if (pass > 0) {
        while (ring_.size() - valid_ >= pass) {
          const size_t run = valid_ - passStart_;  // whole passes
          const size_t copy = std::min(run, (ring_.size() - valid_) / pass * pass);
          std::memcpy(ring_.data() + valid_, ring_.data() + passStart_, copy);
          valid_ += copy;
        }
      }
      RewindConversion();
      passStart_ = valid_;
      endReached_ = false;
      // A pass that gave nothing would loop for ever.
      if (pass == 0 && n == 0) return 0;
      continue;
    }
    if (n == 0) return 3;
  }
}

int CMp3::CopyPcm(uint8_t* dest, size_t length, int loop, size_t* produced) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  size_t unused;
  if (!produced) produced = &unused;
  *produced = 0;
  if (!open_ || !dest) return 1;
  size_t done = 0;
  while (valid_ < length - done) {
    g_log.Printf("CMp3::CopyPcmで有効なバッファサイズより大きいサイズを要求された ValidSize %d demandSize %d",
                 static_cast<int>(valid_), static_cast<int>(length - done));
    std::memcpy(dest + done, ring_.data(), valid_);
    done += valid_;
    TakeFromRing(valid_);
    DecodeAhead(loop);
    if (valid_ == 0) {
      *produced = done;
      std::memset(dest + done, Silence(), length - done);
      return 99;
    }
  }
  *produced = length;
  size_t take = length - done;
  std::memcpy(dest + done, ring_.data(), take);
  std::memmove(ring_.data(), ring_.data() + take, valid_ - take);
  TakeFromRing(take);
  DecodeAhead(loop);
  return 0;
}

void CMp3::TakeFromRing(size_t bytes) {
  valid_ -= bytes;
  passStart_ = passStart_ != kNoPass && passStart_ >= bytes ? passStart_ - bytes : kNoPass;
}

void CMp3::Rewind() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!open_) return;
  RewindConversion();
  valid_ = 0;
  passStart_ = 0;
  endReached_ = false;
  failed_ = false;
}

void CMp3::Close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  CloseConversion();
  open_ = false;
  image_.clear();
  image_.shrink_to_fit();
  ring_.clear();
  ring_.shrink_to_fit();
  valid_ = 0;
  passStart_ = kNoPass;
  destChunk_ = 0;
}
