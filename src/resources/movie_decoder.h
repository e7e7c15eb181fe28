// A movie file: its pictures, converted (and scaled when asked) into pixel rows of a surface
// format, and its sound as 44100 Hz 16-bit stereo PCM. MPEG program streams are decoded by the
// runtime itself (resources/mpeg/); every other file, and a program stream the built-in decoder
// refuses, goes to the movie module (FFmpeg, loaded on the first such Open; see movie_module.h).
// The file is opened by us and handed to FFmpeg as bytes, so a name can never reach a protocol or
// another file. Damaged data is skipped; a file that keeps failing ends. Without a loadable module
// such a file fails to open (kMovieNotFound, or the built-in decoder's reason for a program
// stream) and the reason is left in the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "resources/movie_stream.h"

class CMovieModule;
class CMpegMovie;

class CMovieDecoder {
 public:
  static constexpr uint32_t kSoundRate = IMovieStream::kSoundRate;

  CMovieDecoder();
  ~CMovieDecoder();
  CMovieDecoder(const CMovieDecoder&) = delete;
  CMovieDecoder& operator=(const CMovieDecoder&) = delete;

  // Opens the file and decodes its first picture. One of MovieOpenResult.
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const;

  int Width() const;
  int Height() const;
  // The nominal length of one picture in ms (from the frame rate; 33 when it is unknown).
  uint32_t FrameMs() const;
  bool HasSound() const;

  // The size and layout that ConvertPicture writes (the picture is scaled to the size); false
  // when the conversion cannot be made.
  bool SetOutput(int width, int height, MoviePixels layout);
  // The decoded picture that is current: its display time in ms from the start of the movie.
  uint32_t PictureTimeMs() const;
  // Decodes the next picture; false at the end of the pictures (the current one stays).
  bool NextPicture();
  // Keeps the current picture as the one ConvertPicture writes; it survives NextPicture, so a
  // player catching up can decode past pictures it will never show without converting them.
  void KeepPicture();
  // Writes the kept picture into rows of the output size and format.
  void ConvertPicture(uint8_t* pixels, int pitch);

  // Up to `frames` stereo frames of sound into out; fewer (0 at the end) when the sound ends.
  size_t ReadSound(int16_t* out, size_t frames);
  bool SoundEnded() const;

 private:
  CMovieModule* module_ = nullptr;
  const MovieModuleEntry* entry_ = nullptr;
  IMovieStream* stream_ = nullptr;
  std::unique_ptr<CMpegMovie> builtIn_;  // the stream when it is decoded built in
};
