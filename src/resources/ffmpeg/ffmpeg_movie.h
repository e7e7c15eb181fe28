// A movie file decoded by FFmpeg: its pictures, converted (and scaled when asked) into pixel
// rows of a surface format, and its sound as 44100 Hz 16-bit stereo PCM. The file is opened by
// us and handed to FFmpeg as bytes, so a name can never reach a protocol or another file; the
// picture and the sound are read through two demuxers of their own so that neither waits for the
// other however the file is interleaved. Damaged data is skipped; a file that keeps failing ends.
//
// The runtime reaches this class only through the movie module (movie_module_entry.cpp) and
// CMovieDecoder; tools, tests and the fuzz build may link it directly.
#pragma once
#include <memory>

#include "resources/movie_stream.h"

class CFfmpegMovie final : public IMovieStream {
 public:
  CFfmpegMovie();
  ~CFfmpegMovie() override;
  CFfmpegMovie(const CFfmpegMovie&) = delete;
  CFfmpegMovie& operator=(const CFfmpegMovie&) = delete;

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

// FFmpeg's version and those of the four libraries movies use, as one line for --version.
std::string FfmpegVersions();
