/*
 * Loads a sound from an archive into one buffer, plays it, and fades its volume in or out over
 * time. A fade is a task: FadeIn or FadeOut stores its mode, start time, length and target,
 * StartFadeTask lists the channel, and FadeFrame then sets the volume from the elapsed time until
 * it calls EndFade. Bind has to come first, because without a task list no fade runs and without a
 * manager nothing loads.
 */
#include "audio/sound_channel.h"

#include <cstring>
#include <new>
#include <vector>

#include "audio/sound_manager.h"
#include "base/diagnostics.h"
#include "platform/clock.h"
#include "resources/archive.h"

CSoundChannel::CSoundChannel() : CMsgReceiver("CSoundChannel") {
  CTask::name = "CSoundChannel::FadeFrame";
  SetProc<&CSoundChannel::FadeFrame>(0);
}

CSoundChannel::~CSoundChannel() {
  if (tasks_ && tasks_->Contains(this)) tasks_->Remove(this);
  if (receivers_) receivers_->Forget(this);
}

void CSoundChannel::Bind(CSoundManager* manager, CTaskManager* tasks, CMsgReceiverList* receivers) {
  manager_ = manager;
  tasks_ = tasks;
  receivers_ = receivers;
}

bool CSoundChannel::InTaskList() const { return tasks_ && tasks_->Contains(this); }

// After EndFade the channel may stay listed until the task is withdrawn, so being listed is not
// enough to call it a fade.
bool CSoundChannel::Fading() const { return InTaskList() && !killRequested; }

void CSoundChannel::SetFileName(const char* file) {
  std::strncpy(fileName, file ? file : "", kFileNameSize - 1);
  fileName[kFileNameSize - 1] = '\0';
}

void CSoundChannel::EndFade() {
  if (!InTaskList()) return;
  killRequested = 1;
  // Withdrawn at the end of the current dispatch, never from under it.
  if (receivers_ && receivers_->Contains(this)) removePending = 1;
}

void CSoundChannel::StartFadeTask() {
  if (!tasks_) return;
  // A fade that ended earlier in this frame may still be listed: it runs on.
  killRequested = 0;
  tasks_->Add(this, kPriorityNormal);
  if (receivers_) receivers_->AddReceiver(this, 0);
}

void CSoundChannel::ComputeFadeParameters() {
  fadeRange = 5000 - fadeTarget;
  if (fadeDuration < 1) fadeDuration = 1;
  // With a target of 0 and 1000 ms, the step is 1 ms and 5 units, so 500 ms give 2500. With 10000
  // ms it is 2 ms and 1 unit. The lower bounds of 1 keep FadeFrame from dividing by 0 or standing
  // still.
  fadeMsPerUnit = fadeRange > 0 ? fadeDuration / fadeRange : 1;
  if (fadeMsPerUnit < 1) fadeMsPerUnit = 1;
  fadeUnitsPerStep = fadeRange / fadeDuration;
  if (fadeUnitsPerStep < 1) fadeUnitsPerStep = 1;
}

int CSoundChannel::Load(int loadKind, const char* file) {
  EndFade();
  int result = -2;
  uint32_t size = 0;
  if (manager_ && archive_ && file && *file && archive_->GetSize(file, size) && size > 0) {
    std::vector<uint8_t> image;
    try {
      image.resize(size);
    } catch (const std::bad_alloc&) {
      image.clear();
    }
    if (!image.empty() && archive_->Read(file, image.data(), image.size()) &&
        manager_->CreateBuffer(buffer, image.data(), image.size(), loadKind) == 0) {
      kind = loadKind;
      SetFileName(file);
      result = 0;
    } else if (!image.empty()) {
      Diagnose("the sound %s cannot be decoded", file);
    }
  } else if (archive_ && archive_->IsOpen() && file && *file) {
    Diagnose("the sound %s is not in %s", file, archive_->ShortName().c_str());
  }
  // The EndFade above leaves the task listed, so this undoes a volume left halfway by a fade cut
  // short.
  if (InTaskList()) buffer.SetVolume(fadeTarget);
  return result;
}

int CSoundChannel::LoadPlay(int loadKind, const char* file, int loop) {
  int rc = Load(loadKind, file);
  if (rc != 0) return rc;
  return buffer.Play(loop) == 0 ? 0 : -3;
}

int CSoundChannel::PlayLoaded(int loop) {
  EndFade();
  // Play also refuses a sound that is already playing, which gives -1 here while it goes on.
  return buffer.Play(loop) == 0 ? 0 : -1;
}

void CSoundChannel::StopNow() {
  EndFade();
  if (buffer.DeviceBuffer()) {
    fileName[0] = '\0';
    buffer.Stop();
  }
  if (InTaskList()) buffer.SetVolume(fadeTarget);
}

void CSoundChannel::StopAndRelease() {
  fileName[0] = '\0';
  buffer.Stop();
  buffer.Destroy();
}

int CSoundChannel::FadeIn(int loadKind, const char* file, int loop, int ms) {
  if (Fading()) buffer.SetVolume(fadeTarget);
  int target = configuredVolume;
  auto start = [&]() { return file ? LoadPlay(loadKind, file, loop) : PlayLoaded(loop); };
  if (target > kFadeFloor || buffer.Muted()) {
    buffer.SetVolume(kFadeFloor);
    int rc = start();
    if (rc != 0) {
      buffer.SetVolume(target);
      return rc;
    }
    fadeMode = 0;
    fadeStart = TimeGetTime();
    fadeDuration = ms < 1 ? 1 : ms;
    fadeTarget = target;
    ComputeFadeParameters();
    // Load may have put the old fadeTarget back, so the floor is set again before the first frame.
    buffer.SetVolume(kFadeFloor);
    StartFadeTask();
    return 0;
  }
  return start();
}

void CSoundChannel::FadeOut(int ms) {
  // The fade counts down from the target, not from the present volume, so an unfinished one is
  // first brought to its target.
  if (Fading()) buffer.SetVolume(fadeTarget);
  int target = configuredVolume;
  if (target <= kFadeFloor && !buffer.Muted()) {
    StopNow();
    return;
  }
  fadeMode = 1;
  fadeStart = TimeGetTime();
  fadeDuration = ms < 1 ? 1 : ms;
  fadeTarget = target;
  ComputeFadeParameters();
  StartFadeTask();
}

int CSoundChannel::FadeFrame() {
  ComputeFadeParameters();
  uint32_t elapsed = TimeGetTime() - fadeStart;
  int64_t n = elapsed / static_cast<uint32_t>(fadeMsPerUnit);
  if (n == 0) return 0;
  n *= fadeUnitsPerStep;
  if (fadeMode == 0) {
    int volume = n < fadeRange ? static_cast<int>(n) - 5000 : fadeTarget;
    buffer.SetVolume(volume);
    if (volume >= fadeTarget) EndFade();
  } else {
    int64_t v = fadeTarget - n;
    int volume = v < kFadeFloor ? kFadeFloor : static_cast<int>(v);
    buffer.SetVolume(volume);
    if (volume <= kFadeFloor) {
      fileName[0] = '\0';
      buffer.Stop();
      // The volume goes back up only after the stop, so that the restored level is not heard.
      buffer.SetVolume(fadeTarget);
      EndFade();
    }
  }
  return 0;
}
