#include "resources/mpeg/mpeg_movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "resources/mpeg/mpeg_sound.h"
#include "resources/mpeg/mpeg_video.h"
#include "resources/mpeg/program_stream.h"
#include "resources/mpeg/yuv_rows.h"

namespace {
// A picture time further than this after the previous one is not believed (damaged timestamps
// must not freeze the movie); the picture follows the previous one at the frame rate instead.
constexpr uint32_t kMaxPictureGapMs = 5000;
constexpr int64_t kClock = 90000;        // PES times
constexpr int64_t kPeriodClock = 27000000;  // the sequence's picture period
}  // namespace

struct CMpegMovie::State {
  int fd = -1;
  std::unique_ptr<CMpegVideo> video;
  std::unique_ptr<CMpegSound> sound;
  uint32_t frameMs = 33;

  // Three pictures: the current one, the kept one (often the same) and the one being decoded,
  // so that keeping a picture copies nothing.
  YuvPicture pictures[3];
  int current = 0, kept = -1;

  int Spare() const {
    for (int i = 0; i < 3; ++i)
      if (i != current && i != kept) return i;
    return 0;  // not reached: current and kept are two of the three at most
  }
  const YuvPicture& Current() const { return pictures[current]; }

  bool anyPicture = false;
  uint32_t pictureMs = 0;
  bool hasOrigin = false;
  int64_t originTs = 0;
  int64_t lastTs = 0;
  uint32_t originMs = 0;

  CYuvConverter converter;
  int outWidth = 0, outHeight = 0;
  MoviePixels layout = MoviePixels::kBgrx32;

  std::vector<int16_t> pending;
  size_t pendingRead = 0;  // in samples

  ~State() {
    video.reset();
    sound.reset();
    if (fd >= 0) close(fd);
  }

  // A picture without a time of its own follows the previous one by the picture period, counted
  // in the stream's clock so that rates like 24/s do not drift by rounding each step to ms.
  void TimePicture(uint32_t period) {
    uint32_t t = anyPicture ? pictureMs + frameMs : 0;
    bool stamped = Current().hasPts;
    int64_t ts = Current().pts;
    if (!stamped && hasOrigin && period != 0) {
      stamped = true;
      ts = lastTs + (int64_t(period) * kClock + kPeriodClock / 2) / kPeriodClock;
    }
    if (stamped) {
      if (!hasOrigin) {
        hasOrigin = true;
        originTs = ts;
        originMs = t;
      }
      const int64_t delta = ts - originTs;
      // Rounded to the nearest ms, halves away from zero.
      const int64_t rel = (delta >= 0 ? delta * 1000 + kClock / 2 : delta * 1000 - kClock / 2) / kClock;
      const int64_t placed = int64_t(originMs) + rel;
      const bool believable =
          !anyPicture || (placed >= int64_t(pictureMs) && placed <= int64_t(pictureMs) + kMaxPictureGapMs);
      if (believable) t = uint32_t(placed);
      else {
        // Start counting again from the picture we place ourselves.
        originTs = ts;
        originMs = t;
      }
      lastTs = ts;
    }
    pictureMs = t;
    anyPicture = true;
  }

  void CompactPending() {
    if (pendingRead == 0) return;
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(pendingRead));
    pendingRead = 0;
  }
};

CMpegMovie::CMpegMovie() = default;
CMpegMovie::~CMpegMovie() = default;

int CMpegMovie::Open(const std::string& path) {
  Close();
  auto s = std::make_unique<State>();
  s->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (s->fd < 0 || fstat(s->fd, &st) != 0 || !S_ISREG(st.st_mode)) return kMovieNotFound;
  uint8_t head[14];
  if (pread(s->fd, head, sizeof head, 0) != ssize_t(sizeof head) ||
      !CProgramStreamReader::LooksLikeProgramStream(head, sizeof head))
    return kMovieOpenFailed;
  const ProgramStreamContents contents = CProgramStreamReader(s->fd, st.st_size).Scan(kScanBytes);
  // Sound only in private streams (AC-3, LPCM...) is left to a decoder that has it.
  if (contents.videoId < 0 || (contents.audioId < 0 && contents.privateSound)) return kMovieNoDecoder;
  s->video = std::make_unique<CMpegVideo>(s->fd, st.st_size, contents.videoId);
  if (contents.audioId >= 0) {
    s->sound = std::make_unique<CMpegSound>(s->fd, st.st_size, contents.audioId);
    if (!s->sound->Usable()) s->sound.reset();
  }
  if (!s->video->Next(s->pictures[s->current])) return s->video->Unsupported() ? kMovieNoDecoder : kMovieNoPicture;
  if (const uint32_t period = s->video->FramePeriod(); period != 0)
    s->frameMs = uint32_t(std::clamp<int64_t>((int64_t(period) * 1000 + kPeriodClock / 2) / kPeriodClock, 1, 1000));
  s->TimePicture(s->video->FramePeriod());
  s_ = std::move(s);
  return kMovieOpened;
}

void CMpegMovie::Close() { s_.reset(); }
bool CMpegMovie::IsOpen() const { return s_ != nullptr; }

int CMpegMovie::Width() const { return s_ ? s_->Current().width : 0; }
int CMpegMovie::Height() const { return s_ ? s_->Current().height : 0; }
uint32_t CMpegMovie::FrameMs() const { return s_ ? s_->frameMs : 33; }
bool CMpegMovie::HasSound() const { return s_ && s_->sound; }
uint32_t CMpegMovie::PictureTimeMs() const { return s_ ? s_->pictureMs : 0; }

bool CMpegMovie::SetOutput(int width, int height, MoviePixels layout) {
  if (!s_) return false;
  if (!s_->converter.Configure(s_->Current().width, s_->Current().height, width, height, layout)) return false;
  s_->outWidth = width, s_->outHeight = height, s_->layout = layout;
  return true;
}

bool CMpegMovie::NextPicture() {
  if (!s_) return false;
  // The current picture stays when the next one cannot be had.
  const int next = s_->Spare();
  if (!s_->video->Next(s_->pictures[next])) return false;
  s_->current = next;
  s_->TimePicture(s_->video->FramePeriod());
  return true;
}

void CMpegMovie::KeepPicture() {
  if (s_) s_->kept = s_->current;
}

void CMpegMovie::ConvertPicture(uint8_t* pixels, int pitch) {
  if (!s_ || !pixels || !s_->converter.Configured() || s_->kept < 0) return;
  State& s = *s_;
  const YuvPicture& kept = s.pictures[s.kept];
  if (kept.width <= 0) return;
  if (!s.converter.Fits(kept) && !s.converter.Configure(kept.width, kept.height, s.outWidth, s.outHeight, s.layout))
    return;
  s.converter.Convert(kept, pixels, pitch);
}

size_t CMpegMovie::ReadSound(int16_t* out, size_t frames) {
  if (!s_ || !s_->sound) return 0;
  State& s = *s_;
  const size_t wanted = frames * 2;
  if (s.pending.size() - s.pendingRead < wanted) s.CompactPending();
  while (s.pending.size() - s.pendingRead < wanted && s.sound->Decode(s.pending)) {
  }
  const size_t n = std::min(wanted, s.pending.size() - s.pendingRead);
  if (n != 0) std::memcpy(out, s.pending.data() + s.pendingRead, n * sizeof(int16_t));
  s.pendingRead += n;
  return n / 2;
}

bool CMpegMovie::SoundEnded() const {
  return !s_ || !s_->sound || (s_->sound->Ended() && s_->pendingRead >= s_->pending.size());
}
