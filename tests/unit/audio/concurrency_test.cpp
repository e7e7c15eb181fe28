// The real threads: the mixing thread, the refill and the main thread working on the same
// buffers at once must neither deadlock nor corrupt anything.
#include <gtest/gtest.h>
#include <pthread.h>

#include <time.h>

#include <atomic>

#include "audio/sound_buffer.h"
#include "audio/sound_manager.h"
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "sound_fixtures.h"

using namespace soundtest;

namespace {
// Runs one thread that mixes and one that refills against a single streamed buffer, while the main
// thread plays, stops, resets and recreates it. The threads reach the device and buffer through
// Shared and leave their loops once its stop flag is set. The short sleep between passes gives the
// other threads room to get in.
void Pause() {
  timespec ts{0, 100000};
  nanosleep(&ts, nullptr);
}

struct Shared {
  CSoundDeviceStandIn* device;
  CSoundBuffer* buffer;
  std::atomic<bool> stop{false};
  std::atomic<long> mixes{0};
  std::atomic<long> refills{0};
};

void* MixLoop(void* p) {
  auto* s = static_cast<Shared*>(p);
  std::vector<int16_t> out(2 * 256);
  while (!s->stop) {
    s->device->Mix(out.data(), 256);
    ++s->mixes;
    Pause();
  }
  return nullptr;
}

void* RefillLoop(void* p) {
  auto* s = static_cast<Shared*>(p);
  while (!s->stop) {
    s->buffer->ReadStream();
    ++s->refills;
    Pause();
  }
  return nullptr;
}
}  // namespace

TEST(SoundThreads, MixRefillAndMainThreadOperationsRunTogether) {
  UseRealClock();
  CSoundManager manager;
  ASSERT_EQ(manager.Init(nullptr), 0);
  Bytes ogg = Ogg(Tone(44100, 2, 44100, 440, 8000), 2, 44100);
  Bytes wav = Wav(Ramp(44100 * 2), 2, 44100);
  CSoundBuffer buffer;
  ASSERT_EQ(manager.CreateBuffer(buffer, wav.data(), wav.size(), 2), 0);
  Shared s;
  // Both pointers are set before the threads start, so they need no atomics of their own.
  s.device = manager.Device();
  s.buffer = &buffer;
  pthread_t mixer, refiller;
  pthread_create(&mixer, nullptr, MixLoop, &s);
  pthread_create(&refiller, nullptr, RefillLoop, &s);
  for (int i = 0; i < 300; ++i) {
    switch (i % 6) {
      case 0: buffer.Play(1); break;
      // Volumes run from -7 down to -2065 over the loop.
      case 1: buffer.SetVolume(-(i * 7) % 10000); break;
      case 2: buffer.Stop(); break;
      case 3: buffer.Play(0); break;
      case 4: buffer.Reset(); break;
      case 5: {
        // Alternates between WAV and Ogg data, so the decoder changes under the running threads.
        const Bytes& img = (i / 6) % 2 ? ogg : wav;
        ASSERT_EQ(manager.CreateBuffer(buffer, img.data(), img.size(), 2), 0);
        break;
      }
    }
  }
  // The threads must be joined before the buffer they use is destroyed.
  s.stop = true;
  pthread_join(mixer, nullptr);
  pthread_join(refiller, nullptr);
  EXPECT_GT(s.mixes.load(), 0);
  EXPECT_GT(s.refills.load(), 0);
  buffer.Destroy();
  // Fifty recreations must leave no device buffer behind.
  EXPECT_EQ(manager.Device()->BufferCount(), 0u);
}
