// A movie in an MPEG program stream decoded by the runtime itself: our demuxer, MPEG-1/2 video
// through libmpeg2, MPEG audio through libmpg123. The picture and the sound are read through
// readers of their own so that neither waits for the other however the file is interleaved.
// Pictures carry the times of their packets (the frame rate places those without one, and a time
// that jumps too far is not believed); damaged data is skipped, and a stream that keeps failing
// ends. Files it does not take (another container, pictures that are not 4:2:0, sound only in
// other formats) are refused at Open, so that the caller can hand them to the movie module.
#pragma once
#include <memory>

#include "resources/movie_stream.h"

class CMpegMovie final : public IMovieStream {
 public:
  // How far into the file the streams are looked for.
  static constexpr int64_t kScanBytes = 4 << 20;

  CMpegMovie();
  ~CMpegMovie() override;
  CMpegMovie(const CMpegMovie&) = delete;
  CMpegMovie& operator=(const CMpegMovie&) = delete;

  // kMovieNotFound for a file that cannot be read, kMovieOpenFailed for one that is not a program
  // stream, kMovieNoDecoder for one without a video stream or with nothing it decodes, and
  // kMovieNoPicture when no first picture comes.
  int Open(const std::string& path) override;
  void Close();
  bool IsOpen() const;

  int Width() const override;
  int Height() const override;
  uint32_t FrameMs() const override;
  bool HasSound() const override;
  bool SetOutput(int width, int height, MoviePixels layout) override;
  uint32_t PictureTimeMs() const override;
  bool NextPicture() override;
  void KeepPicture() override;
  void ConvertPicture(uint8_t* pixels, int pitch) override;
  size_t ReadSound(int16_t* out, size_t frames) override;
  bool SoundEnded() const override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};
