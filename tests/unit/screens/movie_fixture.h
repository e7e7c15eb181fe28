// Movies made by the tests themselves, and a small game frame around the movie players: a
// headless host that records its message boxes, a display on the virtual clock, a task list, a
// sound device whose mix is kept, and a data folder with "Movie/".
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/krv_window.h"
#include "graphics/display_format.h"
#include "graphics/draw.h"
#include "platform/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/wav_writer.h"
#include "platform/sound_device.h"
#include "screens/movies.h"

namespace movie_test {

struct ColourRun {
  uint8_t r, g, b;
  int frames;
};

// A movie of w × h at fps: runs of one colour each, and (toneHz > 0) a sine of that pitch at
// amplitude 8000 for toneMs.
bool MakeMovie(const std::string& path, int w, int h, int fps, const std::vector<ColourRun>& runs, double toneHz,
               int toneMs);
// The three colours of 500 ms each at 30 fps, 320 × 240, with a 441 Hz tone of 1500 ms.
bool MakeColourMovie(const std::string& path);
// The same movie moved into an MPEG transport stream (the coded pictures and sound copied as
// they are): a file that only the movie module plays.
bool RemuxToTransportStream(const std::string& from, const std::string& to);
// The same movie with its pictures copied and its sound made again: a tone of toneHz at
// amplitude 8000 as long as the original sound, at `rate` Hz in `channels` channels, MPEG-1
// layer II, in a program stream again.
bool WithSoundAt(const std::string& from, const std::string& to, int rate, int channels, double toneHz);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Loudness and pitch of the left channel of a stretch of stereo samples.
struct ToneFacts {
  double rms = 0;
  double hz = 0;
};
ToneFacts MeasureTone(const std::vector<int16_t>& stereo, size_t firstFrame, size_t frames);

class RecordingHost : public HeadlessHost {
 public:
  int MessageBox(const char* text, const char* caption, unsigned) override {
    boxes.emplace_back(caption, text);
    return IDOK;
  }
  uint32_t Pixel(int x, int y) const {
    std::vector<uint32_t> p;
    int w = 0, h = 0;
    CaptureScreen(p, w, h);
    return p[static_cast<size_t>(y) * w + x];
  }
  std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
};

// Every channel of 0xAARRGGBB within 10 of (r, g, b).
inline bool Near(uint32_t argb, int r, int g, int b) {
  return std::abs(int((argb >> 16) & 255) - r) <= 10 && std::abs(int((argb >> 8) & 255) - g) <= 10 &&
         std::abs(int(argb & 255) - b) <= 10;
}

class MovieTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A display in the format (0 = DIB mode) with a grey back buffer on the screen, and the players
  // bound to it.
  void Start(int format);
  // Frames of 33 ms (the players', the display's) until ms have passed.
  void RunFor(uint32_t ms);
  int Send(UINT message, WPARAM wParam = 0) {
    return window.Receivers().Dispatch(window.Handle(), message, wParam, 0);
  }
  std::string MoviePath(const std::string& name) const { return dir + "/Movie/" + name; }
  uint32_t Elapsed() const { return TimeGetTime() - start_; }
  // Captured mix frames since the start.
  const std::vector<int16_t>& Mix() const { return pump->Captured(); }

  RecordingHost host;
  CKRVWindow window;
  std::unique_ptr<CDirectDrawManager> manager;
  std::unique_ptr<CDraw> draw;
  CTaskManager tasks;
  CSoundDeviceStandIn device;
  std::unique_ptr<CVirtualSoundPump> pump;
  std::unique_ptr<CMovies> movies;
  CWaitLink waiter;
  int movieSkip = 0;
  std::string dir;

 private:
  IHost* previousHost_ = nullptr;
  int previousFormat_ = 0;
  uint32_t start_ = 0;
};

}  // namespace movie_test
