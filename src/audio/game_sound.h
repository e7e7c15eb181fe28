// The game's sound: the eight script channels (bgm01, bgm02, se01–se03, voice01–voice03), the
// system BGM and SE channels of the screens, the class volumes and mutes, the lowering of music
// while a voice plays, the script commands SndLoad / SndPlay / SndStop and the saved channel
// records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/sound_channel.h"
#include "state/sound_record.h"

class CArchive;
class CSoundManager;

// The sound settings of the system data (levels 0–100, 0 loudest; flags 0/1).
struct SoundSettings {
  int seLevel = 0;
  int bgmLevel = 0;
  int voiceLevel = 0;
  int seMute = 0;
  int bgmMute = 0;
  int voiceMute = 0;
  int allMute = 0;
  int lowerMusicDuringVoice = 1;
};

// What a sound command needs from the interpreter and gives back to it.
struct SoundCommandContext {
  // Message skipping is on: voices are recorded but not played, "FADES" does not wait.
  int messageSkipping = 0;
  // The current message page's voice slots for voice01–voice03 (null: nothing is recorded).
  char (*pageVoices)[32] = nullptr;
  // Evaluates a numeric argument (a variable's value or a leading decimal number); null: the
  // leading decimal number.
  int (*evaluateNumber)(const char* text, void* user) = nullptr;
  void* user = nullptr;
  // Out: milliseconds the script waits after the command ("FADES"), 0 for none.
  uint32_t waitMs = 0;
};

enum SoundClass { kSoundClassBgm = 0, kSoundClassSe = 1, kSoundClassVoice = 2 };

class CGameSound {
 public:
  static constexpr int kScriptChannels = 8;
  static constexpr size_t kRecordsSize = kScriptChannels * SoundChannelRecord::kSize;  // 320
  static constexpr int kResultContinue = 1;
  static constexpr int kResultStopFrame = 9;
  static constexpr int kResultError = 21;

  CGameSound();

  void Bind(CSoundManager* manager, CTaskManager* tasks, CMsgReceiverList* receivers);
  // Channels 0–1 and the system BGM read the music archive, 2–4 and the system SE the effect
  // archive, 5–7 the voice archive (may be null: no voices).
  void BindArchives(CArchive* bgm, CArchive* se, CArchive* voice);

  // 0–7 for a script channel name (any case), else −1.
  static int FindChannel(const char* name);
  static SoundClass ClassOf(int channel);
  // −70 × level, the level kept within 0–100.
  static int ClassVolumeFor(int level);
  int ClassVolume(SoundClass c) const;

  CSoundChannel& Channel(int index) { return channels_[index]; }

  // The screens' music and effects.
  void PlaySystemBgm(const char* file, int loop, int restartIfSame, int fade, int fadeMs);
  void PlaySystemBgm(const char* file, int loop) { PlaySystemBgm(file, loop, 0, 0, 0); }
  void StopSystemBgm(int fade, int fadeMs);
  void PlaySystemSe(const char* file);
  const char* CurrentSystemBgm() const { return currentBgm_; }

  // Stores the settings and gives every channel its class's mute and volume.
  void ApplySoundSettings(const SoundSettings& settings);
  const SoundSettings& Settings() const { return settings_; }
  // Once per frame (the game screen).
  void LowerMusicDuringVoice();
  bool MusicLowered() const { return lowered_; }

  // The script commands: args are the command's arguments (a0 first), count how many there
  // are. They return the interpreter's result code (1 for SndLoad, 9 for SndPlay and SndStop,
  // 21 for a channel name that is none of the eight).
  int SndLoad(const char* const args[], int count, SoundCommandContext* context);
  int SndPlay(const char* const args[], int count, SoundCommandContext* context);
  int SndStop(const char* const args[], int count, SoundCommandContext* context);

  // The records as stored in a saved game (kRecordsSize bytes), and back.
  void SaveChannelRecords(uint8_t* out) const;
  void LoadChannelRecords(const uint8_t* in);
  // After a saved game was loaded: every channel plays (or holds) what its record says.
  void RestoreChannels();
  // A new game: every record empty.
  void ClearChannelRecords();

  SoundChannelRecord records[kScriptChannels];
  CSoundChannel systemBgm;
  CSoundChannel systemSe;

 private:
  // The volume a channel returns to after a command without a fade.
  void CompleteCommand(int channel);
  int MusicVolume() const;

  CSoundChannel channels_[kScriptChannels];
  SoundSettings settings_;
  bool lowered_ = false;
  char currentBgm_[CSoundChannel::kFileNameSize] = {};
};
