#include "resources/movie_decoder.h"

#include <cstdio>

#include "base/log.h"
#include "resources/movie_module.h"
#include "resources/mpeg/mpeg_movie.h"

CMovieDecoder::CMovieDecoder() = default;
CMovieDecoder::~CMovieDecoder() { Close(); }

int CMovieDecoder::Open(const std::string& path) {
  // A program stream is decoded here; whatever the built-in decoder refuses goes to the module.
  auto builtIn = std::make_unique<CMpegMovie>();
  const int builtInResult = builtIn->Open(path);
  if (builtInResult == kMovieOpened || builtInResult == kMovieNotFound) {
    Close();
    if (builtInResult == kMovieNotFound) return kMovieNotFound;
    builtIn_ = std::move(builtIn);
    stream_ = builtIn_.get();
    return kMovieOpened;
  }
  builtIn.reset();
  // The module is taken before the movie open now lets it go, so that opening one movie after
  // another does not unload and load it again in between.
  CMovieModule& module = ProgramMovieModule();
  std::string why;
  const MovieModuleEntry* entry = module.Acquire(&why);
  Close();
  if (!entry) {
    g_log.Printf("%s cannot be played: %s", path.c_str(), why.c_str());
    std::fprintf(stderr, "mirasol: %s cannot be played: %s\n", path.c_str(), why.c_str());
    // A program stream the built-in decoder refused keeps its reason; any other file is one
    // that cannot be read without the module.
    return builtInResult == kMovieOpenFailed ? kMovieNotFound : builtInResult;
  }
  IMovieStream* stream = entry->create();
  const int opened = stream ? stream->Open(path) : kMovieNoDecoder;
  if (opened != kMovieOpened) {
    if (stream) entry->destroy(stream);
    module.Release();
    return opened;
  }
  module_ = &module;
  entry_ = entry;
  stream_ = stream;
  return kMovieOpened;
}

void CMovieDecoder::Close() {
  if (!stream_) return;
  if (builtIn_) {
    builtIn_.reset();
    stream_ = nullptr;
    return;
  }
  entry_->destroy(stream_);
  stream_ = nullptr;
  entry_ = nullptr;
  module_->Release();
  module_ = nullptr;
}

bool CMovieDecoder::IsOpen() const { return stream_ != nullptr; }

int CMovieDecoder::Width() const { return stream_ ? stream_->Width() : 0; }
int CMovieDecoder::Height() const { return stream_ ? stream_->Height() : 0; }
uint32_t CMovieDecoder::FrameMs() const { return stream_ ? stream_->FrameMs() : 33; }
bool CMovieDecoder::HasSound() const { return stream_ && stream_->HasSound(); }
bool CMovieDecoder::SetOutput(int width, int height, MoviePixels layout) {
  return stream_ && stream_->SetOutput(width, height, layout);
}
uint32_t CMovieDecoder::PictureTimeMs() const { return stream_ ? stream_->PictureTimeMs() : 0; }
bool CMovieDecoder::NextPicture() { return stream_ && stream_->NextPicture(); }
void CMovieDecoder::KeepPicture() {
  if (stream_) stream_->KeepPicture();
}
void CMovieDecoder::ConvertPicture(uint8_t* pixels, int pitch) {
  if (stream_) stream_->ConvertPicture(pixels, pitch);
}
size_t CMovieDecoder::ReadSound(int16_t* out, size_t frames) { return stream_ ? stream_->ReadSound(out, frames) : 0; }
bool CMovieDecoder::SoundEnded() const { return !stream_ || stream_->SoundEnded(); }
