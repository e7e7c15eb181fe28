/*
 * Turns PCM pulled from a callback into something the sound device can take: at the device rate
 * with at most two channels it goes through untouched, otherwise it becomes 16-bit, mixed down to
 * stereo and resampled through soxr as needed. Open picks the route and Read follows it. When
 * resampling, control runs backwards: Read asks soxr for output, and soxr calls back into
 * SoxrInput, which has PullShaped fetch and shape the source frames. ConvertAll drives the same
 * path over a whole buffer.
 */
#include "audio/pcm_adapter.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace {
// Source frames taken from the decoder at a time.
constexpr size_t kChunkFrames = 2048;
}  // namespace

CPcmAdapter::CPcmAdapter() = default;
CPcmAdapter::~CPcmAdapter() { Close(); }

void CPcmAdapter::Close() {
  if (soxr_) soxr_delete(soxr_);
  soxr_ = nullptr;
  pull_ = nullptr;
  passThrough_ = true;
  downmix_ = false;
  sourceEnded_ = outputEnded_ = false;
}

bool CPcmAdapter::Open(const SoundFormat& source, const SpeakerLayout& layout, Source pull) {
  Close();
  // PullShaped divides by blockAlign and sizes its buffers from it, so a block size that disagrees
  // with channels and sample width is refused here.
  if (source.channels < 1 || source.channels > SpeakerLayout::kMaxChannels ||
      (source.bitsPerSample != 8 && source.bitsPerSample != 16) || source.samplesPerSec < 100 ||
      source.samplesPerSec > 192000 || source.blockAlign != source.channels * source.bitsPerSample / 8)
    return false;
  source_ = source;
  pull_ = std::move(pull);
  const uint32_t rate = CSoundDeviceStandIn::kRate;
  // The sample width plays no part: 8-bit mono at the device rate stays 8-bit.
  passThrough_ = source.samplesPerSec == rate && source.channels <= 2;
  if (passThrough_) {
    output_ = source;
    return true;
  }
  downmix_ = source.channels > 2;
  if (downmix_) {
    if (layout.channels != source.channels) return false;
    matrix_ = MakeDownmix(layout);
  }
  output_ = SoundFormat::Pcm(downmix_ ? 2 : source.channels, rate, 16);
  if (source.samplesPerSec != rate) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags = SOXR_NO_DITHER;  // digital silence stays silence
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(source.samplesPerSec, rate, output_.channels, &error, &io, &quality, &runtime);
    if (!soxr_ || error) {
      Close();
      return false;
    }
    // soxr keeps this pointer for its callbacks, so the adapter must stay at the same address
    // while open.
    if (soxr_set_input_fn(soxr_, reinterpret_cast<soxr_input_fn_t>(&CPcmAdapter::SoxrInput), this, kChunkFrames)) {
      Close();
      return false;
    }
  }
  return true;
}

// Clears the latched ends and what soxr has buffered, but does not move the source; rewinding that
// is up to the caller.
void CPcmAdapter::Reset() {
  sourceEnded_ = outputEnded_ = false;
  if (soxr_) {
    soxr_clear(soxr_);
    soxr_set_input_fn(soxr_, reinterpret_cast<soxr_input_fn_t>(&CPcmAdapter::SoxrInput), this, kChunkFrames);
  }
}

// Leaves up to the requested number of frames in shaped_ as 16-bit samples in the output's channel
// count. Returns 0 once the source has ended.
size_t CPcmAdapter::PullShaped(size_t frames) {
  if (sourceEnded_ || frames == 0) return 0;
  raw_.resize(frames * source_.blockAlign);
  size_t produced = raw_.size();
  // Sound delivered together with 99 is still used; only the next call returns 0.
  if (pull_(raw_.data(), raw_.size(), loop_, &produced) == 99) sourceEnded_ = true;
  produced = std::min(produced, raw_.size());
  size_t got = produced / source_.blockAlign;
  const size_t samples = got * source_.channels;
  const int16_t* wide;
  if (source_.bitsPerSample == 8) {
    wide_.resize(samples);
    // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < samples; ++i) wide_[i] = static_cast<int16_t>((raw_[i] - 128) * 256);
    wide = wide_.data();
  } else {
    wide_.resize(samples);
    if (samples != 0) std::memcpy(wide_.data(), raw_.data(), samples * 2);  // data() may be null when empty
    wide = wide_.data();
  }
  shaped_.resize(got * output_.channels);
  if (downmix_)
    Downmix(matrix_, wide, got, shaped_.data());
  else
    std::copy(wide, wide + samples, shaped_.begin());
  return got;
}

size_t CPcmAdapter::SoxrInput(void* self, const void** data, size_t requested) {
  auto* a = static_cast<CPcmAdapter*>(self);
  size_t got = a->PullShaped(std::min(requested, kChunkFrames));
  // Keeps data() from being null, since soxr takes a null pointer with 0 frames as a failed read,
  // not as the end of the input.
  a->shaped_.resize(std::max<size_t>(a->shaped_.size(), 1));
  *data = a->shaped_.data();  // with 0 frames: the end of the input
  return got;
}

int CPcmAdapter::Read(uint8_t* dest, size_t bytes, int loop, size_t* produced) {
  size_t dummy;
  if (!produced) produced = &dummy;
  *produced = 0;
  if (!dest || bytes == 0) return 1;
  if (!pull_) {
    std::memset(dest, output_.bitsPerSample == 8 ? 0x80 : 0, bytes);
    return 99;
  }
  if (passThrough_) return pull_(dest, bytes, loop, produced);
  // Kept in a member because soxr's callback has no argument to carry it to PullShaped.
  loop_ = loop;
  const size_t block = output_.blockAlign;
  const size_t frames = bytes / block;
  size_t done = 0;
  if (soxr_) {
    if (!outputEnded_) done = soxr_output(soxr_, dest, frames);
    // A short count means soxr is drained; later calls give silence without asking it again, until
    // Reset.
    if (done < frames) outputEnded_ = true;
  } else {
    while (done < frames) {
      size_t got = PullShaped(std::min(frames - done, kChunkFrames));
      std::memcpy(dest + done * block, shaped_.data(), got * block);
      done += got;
      if (got == 0) break;
    }
  }
  *produced = done * block;
  if (done == frames) return 1;
  std::memset(dest + done * block, 0, bytes - done * block);
  return 99;
}

bool CPcmAdapter::ConvertAll(const SoundFormat& source, const SpeakerLayout& layout, const std::vector<uint8_t>& pcm,
                             size_t bytes, SoundFormat* format, std::vector<uint8_t>* out, size_t limit) {
  size_t pos = 0;
  bytes = std::min(bytes, pcm.size());
  CPcmAdapter a;
  bool ok = a.Open(source, layout, [&](uint8_t* dest, size_t n, int, size_t* produced) {
    size_t take = std::min(n, bytes - pos);
    std::memcpy(dest, pcm.data() + pos, take);
    pos += take;
    *produced = take;
    // A request that uses up the last byte exactly still returns 1; the next one takes 0 bytes and
    // returns 99.
    if (take == n) return 1;
    std::memset(dest + take, source.bitsPerSample == 8 ? 0x80 : 0, n - take);
    return 99;
  });
  if (!ok) return false;
  *format = a.Format();
  if (a.PassesThrough()) {
    out->assign(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
  }
  // A little more than the converted length, then read in steps until the end.
  const size_t frames = bytes / source.blockAlign;
  // The division rounds down, hence the extra frame: 1000 frames at double the rate give 2001.
  const size_t expect = static_cast<size_t>(static_cast<uint64_t>(frames) * a.Format().samplesPerSec /
                                            source.samplesPerSec) + 1;
  out->clear();
  out->reserve(std::min((expect + 64) * a.Format().blockAlign, limit + 4096 * a.Format().blockAlign));
  std::vector<uint8_t> step(static_cast<size_t>(a.Format().blockAlign) * 4096);
  for (;;) {
    size_t produced = 0;
    int r = a.Read(step.data(), step.size(), 0, &produced);
    // Appended before the end is tested, as the step that returns 99 can still hold sound.
    out->insert(out->end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(produced));
    if (r == 99) break;
    if (out->size() > limit) return false;
  }
  return !out->empty();
}
