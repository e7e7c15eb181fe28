#include "effects/transitions/instant_change.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/diagnostics.h"
#include "effects/transitions/fades.h"
#include "graphics/surface.h"
#include "platform/clock.h"
#include "resources/csv_table.h"


CInstantChange::CInstantChange(const TransitionEnv* env) : CTransition("CInstantChange", env) {}

CInstantChange::~CInstantChange() = default;

int CInstantChange::Load(CArchive* scriptArchive, const std::string& looseFolder) {
  std::vector<uint8_t> bytes;
  if (!LoadTable("InstantChange.csv", scriptArchive, looseFolder, bytes)) return 0;
  return SetTable(bytes.data(), bytes.size());
}

int CInstantChange::SetTable(const uint8_t* bytes, size_t length) {
  table_.Clear();
  table_.Parse(bytes, length);
  return 1;
}

void CInstantChange::ReleaseFrames() {
  frames_.clear();
  picture_.reset();
  decodedFrame_ = -1;
}

int CInstantChange::Refuse(const char* code) {
  ReleaseFrames();
  std::string text = "InstantChange.csvの定義に誤りがあります。";
  text += code;
  Diagnose("%s", text.c_str());
  if (env_) env_->ShowError(text.c_str());
  return 0;
}

bool CInstantChange::Decode(int index) {
  if (index == decodedFrame_ && picture_) return true;
  // The picture shown before goes first, so that no more than one is ever held.
  picture_.reset();
  decodedFrame_ = -1;
  auto picture = std::make_unique<CDirectDrawSurface>();
  if (!env_ || !env_->LoadPicture(frames_[index].name, format_, *picture)) return false;
  picture_ = std::move(picture);
  decodedFrame_ = index;
  return true;
}

void CInstantChange::Show(int index) {
  if (index < 0 || index >= FrameCount()) return;
  // A picture that could be read at the start but no longer can (its file changed on disk)
  // leaves the screen as it was; the sequence keeps its time.
  if (!Decode(index)) {
    Diagnose("InstantChange: %s cannot be read", frames_[index].name);
    return;
  }
  CopyWholeSurface(screen, picture_.get());
}

int CInstantChange::Start(CDirectDrawSurface* screenSurface, const char* sequenceName,
                          int repeats) {
  // A start while a sequence runs replaces it; its pictures go first.
  ReleaseFrames();
  const std::string base = sequenceName ? sequenceName : "";
  const std::string count = table_.Get(base + "_枚数");
  // A count that is missing, not a number, 0 or negative describes no picture at all.
  if (count.empty() || !HasLeadingInt(count)) return Refuse("0ｘ00");
  const int32_t n = ReadLeadingInt(count);
  if (n <= 0) return Refuse("0ｘ00");

  format_ = screenSurface ? screenSurface->FormatCode() : 0;
  for (int32_t i = 0; i < n; ++i) {
    const std::string entry = table_.Get(base + "_" + std::to_string(i));
    if (entry.empty()) return Refuse("0ｘ02");
    const size_t comma = entry.find(',');
    const std::string pictureName = entry.substr(0, comma);
    std::string timeText;
    if (comma != std::string::npos) {
      const size_t next = entry.find(',', comma + 1);
      timeText = entry.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    }
    Frame frame;
    CopyTableField(frame.name, sizeof frame.name, pictureName);
    frame.time = ReadLeadingInt(timeText);
    // Every picture is read once now, so that a sequence that cannot be shown whole is refused
    // before anything changes; only the first is kept, the others are decoded when they are due.
    auto picture = std::make_unique<CDirectDrawSurface>();
    if (!env_ || !env_->LoadPicture(frame.name, format_, *picture)) return Refuse("0ｘ01");
    if (i == 0) {
      picture_ = std::move(picture);
      decodedFrame_ = 0;
    }
    frames_.push_back(frame);
  }

  Begin(screenSurface, nullptr, nullptr, 1);
  current_ = 0;
  repeatsLeft_ = repeats;
  passStart_ = TimeGetTime();
  notify = 1;
  Show(0);
  if (env_ && env_->scene) {
    for (const Frame& f : frames_) env_->scene->MarkPictureSeen(f.name);
    env_->scene->SetBackgroundPicture(frames_.back().name);
  }
  return 1;
}

bool CInstantChange::DrawStep(uint32_t now) {
  if (frames_.empty()) return true;
  const int last = FrameCount() - 1;
  const uint32_t elapsed = now - passStart_;
  int shown = current_;
  while (elapsed >= static_cast<uint32_t>(std::max(0, frames_[current_].time))) {
    if (current_ < last) {
      ++current_;
      continue;
    }
    // The last picture's time has passed: one pass is over.
    if (repeatsLeft_ > 0 && --repeatsLeft_ == 0) return true;
    passStart_ = now;
    current_ = 0;
    shown = -1;
    break;
  }
  if (current_ != shown) Show(current_);
  return false;
}

void CInstantChange::DrawEnd() {
  if (!frames_.empty()) Show(FrameCount() - 1);
  ReleaseFrames();
}
