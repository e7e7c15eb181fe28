#include "screens/movie_player_mci.h"

#include "graphics/draw.h"
#include "platform/clock.h"

namespace {

// The caption of an initialisation failure names the step that failed.
const char* InitFailedCaption(int opened) {
  switch (opened) {
    case kMovieOpenFailed: return "ERROR.Mci.0x00";
    case kMovieNoTiming: return "ERROR.Mci.0x01";
    case kMovieNoDecoder: return "ERROR.Mci.0x02";
    default: return "ERROR.Mci.0x03";
  }
}

}  // namespace

int CMoviePlayerMci::Open(const char* file) {
  const int width = env_.draw ? env_.draw->BackBuffer()->Width() : 800;
  const int height = env_.draw ? env_.draw->BackBuffer()->Height() : 600;
  const int opened = OpenPlayback(file, width, height);
  if (opened == kMovieNotFound) {
    ShowNotFound();
    return 0;
  }
  if (opened != kMovieOpened) {
    ShowMessage(kInitFailedText, InitFailedCaption(opened));
    return 0;
  }
  endFlag = 0;
  SetProc<&CMoviePlayerMci::FrameStep>(0);
  BeginPlaying(file);
  // The window shows the movie from the start.
  playback_.Update(TimeGetTime());
  PresentPicture();
  return 1;
}

int CMoviePlayerMci::FrameStep() {
  if (endFlag && playing_) {
    Finish();
    return 0;
  }
  return Frame();
}

int CMoviePlayerMci::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!playing_) return 0;
  if ((message == WM_KEYUP && wParam == VK_RETURN) || message == WM_LBUTTONUP) {
    endFlag = 1;
    skipped = 1;
  } else if ((message == WM_ACTIVATE || message == WM_ACTIVATEAPP) && wParam != 0) {
    PresentPicture();
  }
  return 0;
}

// The window is repainted from the back buffer, which the movie never touched.
void CMoviePlayerMci::OnFinished() {
  endFlag = 0;
  CDirectDrawSurface* back = env_.draw ? env_.draw->BackBuffer() : nullptr;
  if (back && back->HasPixels()) back->AddDirty(0, 0, back->Width(), back->Height());
}

