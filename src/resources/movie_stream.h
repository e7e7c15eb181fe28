// What a movie decoder offers, whichever library does the decoding: the result codes of opening,
// the pixel layouts pictures are written in, and the decoder itself as an interface. The FFmpeg
// decoder lives in a module of its own (libmirasol-movie.so) that the runtime loads when a movie
// is first opened; the module hands out its decoders through MovieModuleEntry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The steps of opening, in order; a failure names the step that failed.
enum MovieOpenResult : int {
  kMovieOpened = 0,
  kMovieNotFound = 1,     // no such regular file, or it cannot be read (also: no movie module)
  kMovieOpenFailed = 2,   // not a movie FFmpeg can read (also an empty file)
  kMovieNoTiming = 3,     // the picture stream has no usable time base
  kMovieNoDecoder = 4,    // no picture stream, or no decoder for it
  kMovieNoPicture = 5,    // the first picture cannot be decoded or converted
};

// The byte layouts a picture can be written in (little-endian pixels, rows top-down).
enum class MoviePixels {
  kBgr24,   // bytes B, G, R
  kBgrx32,  // bytes B, G, R, 0
  kRgb565,  // 16 bits RRRRRGGGGGGBBBBB
  kRgb555,  // 16 bits 0RRRRRGGGGGBBBBB
};

// One movie file being decoded; the calls are those of CMovieDecoder (movie_decoder.h), which
// documents them. No call throws.
class IMovieStream {
 public:
  static constexpr uint32_t kSoundRate = 44100;

  virtual ~IMovieStream() = default;
  virtual int Open(const std::string& path) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual uint32_t FrameMs() const = 0;
  virtual bool HasSound() const = 0;
  virtual bool SetOutput(int width, int height, MoviePixels layout) = 0;
  virtual uint32_t PictureTimeMs() const = 0;
  virtual bool NextPicture() = 0;
  virtual void KeepPicture() = 0;
  virtual void ConvertPicture(uint8_t* pixels, int pitch) = 0;
  virtual size_t ReadSound(int16_t* out, size_t frames) = 0;
  virtual bool SoundEnded() const = 0;
};

// What the module's one exported function (kMovieModuleEntryName) returns. A module built from
// other sources than the runtime's answers another abi and is not used.
struct MovieModuleEntry {
  uint32_t abi;
  // A new decoder with nothing open, or null when there is no memory for one.
  IMovieStream* (*create)();
  void (*destroy)(IMovieStream* stream);
  // The decoding libraries' versions as one line ("FFmpeg 5.1 (libavformat 59.27.100, ...)").
  const char* (*versions)();
};

constexpr uint32_t kMovieModuleAbi = 1;
constexpr const char kMovieModuleEntryName[] = "mirasol_movie_module_entry";
constexpr const char kMovieModuleFile[] = "libmirasol-movie.so";
