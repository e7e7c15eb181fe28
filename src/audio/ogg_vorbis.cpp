#include "audio/ogg_vorbis.h"

#include <algorithm>
#include <cstring>

#include "audio/ogg_links.h"
#include "base/log.h"

namespace {
// Library results below zero that follow each other without any PCM: past this many the stream
// counts as broken (a hole is skipped; a stream that only yields errors would never end).
constexpr int kMaxErrorsInARow = 16;

bool IsOggImage(const uint8_t* image, size_t length) {
  return image && length >= 4 && std::memcmp(image, "OggS", 4) == 0;
}
}  // namespace

COggVorbis::COggVorbis() = default;
COggVorbis::~COggVorbis() { Close(); }

size_t COggVorbis::ReadMemory(void* dest, size_t size, size_t count, void* self) {
  auto* o = static_cast<COggVorbis*>(self);
  if (size == 0 || count == 0 || o->position_ >= o->length_) return 0;
  size_t want = size * count;
  if (want / size != count) want = SIZE_MAX;
  size_t n = std::min(want, o->length_ - o->position_);
  std::memcpy(dest, o->image_ + o->position_, n);
  o->position_ += n;
  return n / size;
}

int COggVorbis::SeekMemory(void* self, ogg_int64_t offset, int origin) {
  auto* o = static_cast<COggVorbis*>(self);
  int64_t off = static_cast<int32_t>(offset);
  int64_t target;
  switch (origin) {
    case SEEK_SET: target = off; break;
    case SEEK_CUR: target = static_cast<int64_t>(o->position_) + off; break;
    case SEEK_END: target = static_cast<int64_t>(o->length_) + off; break;
    default:
      g_log.Write("COggVorbis::fseek_memoryで無効なorigin");
      o->position_ = 0;
      return 0;
  }
  if (target < 0) return -1;
  o->position_ = static_cast<size_t>(target);
  return 0;
}

int COggVorbis::CloseMemory(void*) { return 0; }

long COggVorbis::TellMemory(void* self) { return static_cast<long>(static_cast<COggVorbis*>(self)->position_); }

// The part of the image the library is given: all of it, or a chained image up to where its
// link search would fail (see ogg_links.h); a loop reopens the same part.
size_t COggVorbis::PlayablePart(const uint8_t* image, size_t length) {
  const size_t playable = OggPlayableLength(image, length);
  if (playable < length) g_log.Write("COggVorbis::連結の壊れたリンクから後ろは読まない");
  return playable;
}

int COggVorbis::OpenImage(const uint8_t* image, size_t length) {
  if (length == 0) return 3;
  image_ = image;
  length_ = length;
  position_ = 0;
  ov_callbacks callbacks{ReadMemory, SeekMemory, CloseMemory, TellMemory};
  if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0) {
    image_ = nullptr;
    return 3;
  }
  vorbis_info* info = ov_info(&file_, -1);
  ogg_int64_t total = ov_pcm_total(&file_, -1);
  (void)ov_comment(&file_, -1);
  if (!info || info->channels < 1 || info->channels > SpeakerLayout::kMaxChannels || info->rate < 100 || info->rate > 192000 || total < 0) {
    ov_clear(&file_);
    image_ = nullptr;
    return 4;
  }
  format_ = SoundFormat::Pcm(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
  pcmBytes_ = static_cast<uint64_t>(total) * format_.blockAlign;
  carryCount_ = 0;
  broken_ = false;
  open_ = true;
  return 0;
}

int COggVorbis::OpenStatic(const uint8_t* image, size_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (open_) {
    ov_clear(&file_);
    open_ = false;
  }
  copy_.clear();
  if (!IsOggImage(image, length)) return 2;
  return OpenImage(image, PlayablePart(image, length));
}

int COggVorbis::OpenStream(const uint8_t* image, size_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (open_) {
    ov_clear(&file_);
    open_ = false;
  }
  if (!IsOggImage(image, length)) return 2;
  try {
    copy_.assign(image, image + PlayablePart(image, length));
  } catch (const std::bad_alloc&) {
    return 3;
  }
  int rc = OpenImage(copy_.data(), copy_.size());
  if (rc != 0) {
    copy_.clear();
    copy_.shrink_to_fit();
  }
  return rc;
}

// Back to the start for a loop: the stream is opened again from its image. Seeking back inside
// the library left some damaged streams in a state its next read broke on (it moved a negative
// length); a fresh open reads the same headers and gives the same samples from the start.
bool COggVorbis::ReopenAtStart() {
  ov_clear(&file_);
  open_ = false;
  position_ = 0;
  ov_callbacks callbacks{ReadMemory, SeekMemory, CloseMemory, TellMemory};
  if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0) return false;
  open_ = true;
  return true;
}

int COggVorbis::Read(uint8_t* dest, size_t length, int loop, size_t* produced) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t unused;
  if (!produced) produced = &unused;
  *produced = 0;
  if (!dest) return 99;
  if (!open_) {
    std::memset(dest, 0, length);
    return 99;
  }
  if (carryCount_ >= length) {
    std::memcpy(dest, carry_, length);
    std::memmove(carry_, carry_ + length, carryCount_ - length);
    carryCount_ -= length;
    *produced = length;
    return 0;
  }
  size_t done = carryCount_;
  std::memcpy(dest, carry_, carryCount_);
  carryCount_ = 0;
  char chunk[kCarrySize];
  int errors = 0;
  bool loopedWithoutData = false;
  while (done < length && !broken_) {
    int section = 0;
    long n = ov_read(&file_, chunk, static_cast<int>(sizeof chunk), 0, 2, 1, &section);
    if (n < 0) {
      if (++errors > kMaxErrorsInARow) broken_ = true;
      continue;
    }
    if (n == 0) {
      // A stream with no samples at all would loop for ever.
      if (!loop || loopedWithoutData) break;
      if (!ReopenAtStart()) {
        broken_ = true;
        break;
      }
      loopedWithoutData = true;
      continue;
    }
    errors = 0;
    loopedWithoutData = false;
    size_t take = std::min(static_cast<size_t>(n), length - done);
    std::memcpy(dest + done, chunk, take);
    done += take;
    if (take < static_cast<size_t>(n)) {
      carryCount_ = static_cast<size_t>(n) - take;
      std::memcpy(carry_, chunk + take, carryCount_);
    }
  }
  *produced = done;
  if (done >= length) return 1;
  std::memset(dest + done, 0, length - done);
  return 99;
}

void COggVorbis::SeekTime(uint32_t ms) {
  std::lock_guard<std::mutex> guard(lock_);
  // After a seek that failed the library's state is not one it can read on from (a damaged
  // stream then made it move a negative length): the stream counts as broken.
  if (open_ && !broken_ && ov_time_seek(&file_, ms / 1000.0) != 0) {
    broken_ = true;
    carryCount_ = 0;
  }
}

void COggVorbis::ClearCarry() {
  std::lock_guard<std::mutex> guard(lock_);
  carryCount_ = 0;
}

void COggVorbis::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  if (open_) ov_clear(&file_);
  open_ = false;
  image_ = nullptr;
  length_ = 0;
  carryCount_ = 0;
  copy_.clear();
  copy_.shrink_to_fit();
}
