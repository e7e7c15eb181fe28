/*
 * Opens a movie at its own size and reports a failure with a message and 0. During play a released
 * Enter or left button asks for a skip, if that is allowed. At the end the window's pixels are
 * read back and converted row by row into the back buffer's format.
 */
#include "screens/movie_player_ds.h"

#include <vector>

#include "graphics/draw.h"
#include "graphics/pixel_convert.h"
#include "platform/host.h"

int CMoviePlayerDS::Open(const char* file) {
  const int opened = OpenPlayback(file, 0, 0);
  if (opened == kMovieNotFound) {
    ShowNotFound();
    return 0;
  }
  if (opened != kMovieOpened) {
    ShowMessage(kInitFailedText, "ERROR.DxShow");
    return 0;
  }
  BeginPlaying(file);
  return 1;
}

int CMoviePlayerDS::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!playing_ || !skippable) return 0;
  if ((message == WM_KEYUP && wParam == VK_RETURN) || message == WM_LBUTTONUP) {
    // This only marks the movie; the next Frame sees it through Ended and finishes there, outside
    // the message handler.
    playback_.Skip();
    skipped = 1;
  }
  return 0;
}

// The window's picture, as the player sees it, becomes the back buffer.
void CMoviePlayerDS::OnFinished() {
  IHost* host = GetHost();
  CDirectDrawSurface* back = env_.draw ? env_.draw->BackBuffer() : nullptr;
  if (!host || !back || !back->HasPixels()) return;
  std::vector<uint32_t> screen;
  int w = 0, h = 0;
  host->CaptureScreen(screen, w, h);
  w = std::min(w, back->Width());
  h = std::min(h, back->Height());
  if (w <= 0 || screen.size() < static_cast<size_t>(w) * h) return;
  const int screenWidth = static_cast<int>(screen.size() / std::max(h, 1));
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = screen.data() + static_cast<size_t>(y) * screenWidth;
    for (int x = 0; x < w; ++x) {
      // The lowest byte goes first: a captured pixel 0x00112233 becomes the bytes 33 22 11.
      row[x * 3] = static_cast<uint8_t>(src[x]);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
    RowFrom24(back->FormatCode(), back->Row(y), row.data(), w);
  }
  back->AddDirty(0, 0, w, h);
}
