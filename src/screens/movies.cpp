/*
 * Turns a movie name from the script into a playing movie: Play checks the name, finds the file,
 * opens it with the player that suits the back buffer and links the waiter to that player's end.
 * Bind supplies the folder, the waiter and the skip setting that Play uses. Stop, Pause and Resume
 * go to both players, as an idle one ignores them.
 */
#include "screens/movies.h"

#include <dirent.h>
#include <strings.h>

#include "base/diagnostics.h"
#include "graphics/draw.h"
#include "platform/encoding.h"
#include "platform/paths.h"

void CMovies::Bind(const MovieEnv& env, const std::string& dataDirectory, CWaitLink* waiter, const int* movieSkip) {
  ds.SetEnv(env);
  mci.SetEnv(env);
  draw_ = env.draw;
  dataDirectory_ = dataDirectory;
  waiter_ = waiter;
  movieSkip_ = movieSkip;
}

CMoviePlayer& CMovies::Current() {
  if (draw_ && draw_->BackBufferFormat() == kFormatDib) return mci;
  return ds;
}

bool CMovies::IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The bytes 83 5C are one character and pass, while a lone 5C is refused below.
    if (IsCp932LeadByte(c) && p[1]) {
      ++p;  // the trail byte may be 0x5C and is no backslash
      continue;
    }
    if (c == '/' || c == '\\') return false;
    if (c == '.' && p[1] == '.') return false;
  }
  return true;
}

std::string CMovies::MoviePath(const char* name) const {
  const std::string folder = JoinPath(dataDirectory_, "Movie");
  const std::string wanted = Cp932ToUtf8(name);
  const std::string exact = JoinPath(folder, wanted);
  if (FileExists(exact)) return exact;
  std::string found;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (strcasecmp(e->d_name, wanted.c_str()) == 0) {
        found = JoinPath(folder, e->d_name);
        break;
      }
    closedir(d);
  }
  // Without a match the exact path is returned, so opening it fails and the player shows its
  // message.
  return found.empty() ? exact : found;
}

int CMovies::Play(const char* file) {
  CMoviePlayer& player = Current();
  // A request during a movie is dropped without a message, and the running movie goes on.
  if (Playing()) return 0;
  if (!IsPlainFileName(file)) {
    Diagnose("the movie name %s is not a plain file name", file ? file : "");
    player.ShowNotFound();
    return 0;
  }
  ds.skippable = movieSkip_ && *movieSkip_ ? 1 : 0;
  const std::string path = MoviePath(file);
  if (!FileExists(path)) Diagnose("the movie %s is not in Movie/", file);
  if (!player.Open(path.c_str())) {
    // A missing file has been logged above already.
    if (FileExists(path)) Diagnose("the movie %s cannot be played", file);
    return 0;
  }
  // Linked only after a successful start, since a failed movie would never signal and the script
  // would hang.
  if (waiter_) waiter_->WaitFor(player.waitLink);
  return 1;
}

void CMovies::Stop() {
  ds.Stop();
  mci.Stop();
}

void CMovies::Pause() {
  ds.Pause();
  mci.Pause();
}

void CMovies::Resume() {
  ds.Resume();
  mci.Resume();
}

bool CMovies::ConsumeSkipped() {
  const bool skipped = ds.skipped || mci.skipped;
  ds.skipped = mci.skipped = 0;
  return skipped;
}
