// CSoundChannel: a named channel that plays files from its archive through one CSoundBuffer,
// with volume fades. The channel is a task only while a fade runs: it is then in the task list
// at priority 0x80000000 (and its receiver in the receiver list) and steps the fade each frame.
#pragma once
#include <cstdint>

#include "base/msg_receiver.h"
#include "base/task.h"
#include "audio/sound_buffer.h"

class CArchive;
class CSoundManager;

class CSoundChannel : public CTask, public CMsgReceiver {
 public:
  static constexpr int kFadeFloor = -5000;
  static constexpr size_t kFileNameSize = 260;

  CSoundChannel();
  ~CSoundChannel() override;

  // Where the channel finds what it needs; tasks and receivers may be null (no fades then).
  void Bind(CSoundManager* manager, CTaskManager* tasks, CMsgReceiverList* receivers);
  void SetArchive(CArchive* archive) { archive_ = archive; }

  // Results: 0 success, −2 the buffer could not be made, −3 the buffer refused to start.
  int Load(int kind, const char* file);
  int LoadPlay(int kind, const char* file, int loop);
  // 0, or −1 when the buffer refuses to start.
  int PlayLoaded(int loop);
  void StopNow();
  void StopAndRelease();
  // file may be null: fade in what is loaded.
  int FadeIn(int kind, const char* file, int loop, int ms);
  void FadeOut(int ms);

  int IsPlaying() { return buffer.IsPlaying(); }
  bool Fading() const;
  // One fade step at the engine clock's current time (the task's frame handler).
  int FadeFrame();

  CSoundBuffer buffer;
  int kind = 2;
  char fileName[kFileNameSize] = {};
  int configuredVolume = 0;

  // Fade state.
  int fadeMode = 0;  // 0 in, 1 out
  uint32_t fadeStart = 0;
  int fadeDuration = 1;
  int fadeTarget = 0;
  int fadeRange = 0;
  int fadeMsPerUnit = 1;
  int fadeUnitsPerStep = 1;

 private:
  void ComputeFadeParameters();
  void EndFade();
  void StartFadeTask();
  bool InTaskList() const;
  void SetFileName(const char* file);

  CSoundManager* manager_ = nullptr;
  CTaskManager* tasks_ = nullptr;
  CMsgReceiverList* receivers_ = nullptr;
  CArchive* archive_ = nullptr;
};
