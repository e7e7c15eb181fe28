// Writing movie files (used by the demo generator and by tests that need fixture movies): MPEG-1
// video with MPEG-1 layer II sound in an MPEG program stream, encoded by FFmpeg. Pictures come as
// 24-bit B, G, R rows; sound as 44100 Hz 16-bit stereo PCM, interleaved into the file at the
// pictures' times. The file is written beside the target and renamed over it when complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CMovieEncoder {
 public:
  CMovieEncoder();
  ~CMovieEncoder();
  CMovieEncoder(const CMovieEncoder&) = delete;
  CMovieEncoder& operator=(const CMovieEncoder&) = delete;

  // fps must be one of MPEG-1's rates (24, 25, 30, 50, 60); width and height even. False with a
  // reason in error.
  bool Open(const std::string& path, int width, int height, int fps, bool withSound, std::string& error);
  // Sound to be played from the current end of the sound on (frames = stereo sample pairs).
  bool AddSound(const int16_t* stereo, size_t frames);
  // One picture of width × height, rows `pitch` bytes apart.
  bool AddPicture(const uint8_t* bgr24, int pitch);
  // Writes what is left and completes the file. False (and no file) on any failure.
  bool Finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> s_;
};
