/*
 * Keeps the script channels and the two system channels at the volume and mute that the settings
 * give their class. The settings are stored here, and each start, stop or change of settings
 * derives the volumes from them again. Lowering the music under a voice is a separate state that
 * LowerMusicDuringVoice updates and ApplySoundSettings respects. Saved games pass through the
 * channel records: loading only fills them, and RestoreChannels then brings the channels into
 * line.
 */
#include "audio/game_sound.h"

#include <strings.h>

#include <cstring>

namespace {
// The position is the channel number. ClassOf and the voice loop in LowerMusicDuringVoice rely on
// this order: music 0–1, effects 2–4, voices 5–7.
const char* const kChannelNames[CGameSound::kScriptChannels] = {"bgm01", "bgm02",   "se01",    "se02",
                                                                "se03",  "voice01", "voice02", "voice03"};

bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }
}  // namespace

CGameSound::CGameSound() = default;

void CGameSound::Bind(CSoundManager* manager, CTaskManager* tasks, CMsgReceiverList* receivers) {
  for (auto& c : channels_) c.Bind(manager, tasks, receivers);
  systemBgm.Bind(manager, tasks, receivers);
  systemSe.Bind(manager, tasks, receivers);
}

void CGameSound::BindArchives(CArchive* bgm, CArchive* se, CArchive* voice) {
  for (int i = 0; i < kScriptChannels; ++i) {
    SoundClass c = ClassOf(i);
    channels_[i].SetArchive(c == kSoundClassBgm ? bgm : c == kSoundClassSe ? se : voice);
  }
  systemBgm.SetArchive(bgm);
  systemSe.SetArchive(se);
}

int CGameSound::FindChannel(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kScriptChannels; ++i)
    if (strcasecmp(name, kChannelNames[i]) == 0) return i;
  return -1;
}

// There is no range check: a negative number counts as music and anything above 4 as voice, so
// pass a valid index.
SoundClass CGameSound::ClassOf(int channel) {
  if (channel <= 1) return kSoundClassBgm;
  if (channel <= 4) return kSoundClassSe;
  return kSoundClassVoice;
}

// Level 0 gives 0, level 30 gives −2100, and 100 or more gives −7000.
int CGameSound::ClassVolumeFor(int level) {
  if (level < 0) level = 0;
  if (level > 100) level = 100;
  return -70 * level;
}

int CGameSound::ClassVolume(SoundClass c) const {
  switch (c) {
    case kSoundClassBgm: return ClassVolumeFor(settings_.bgmLevel);
    case kSoundClassSe: return ClassVolumeFor(settings_.seLevel);
    default: return ClassVolumeFor(settings_.voiceLevel);
  }
}

// The drop of 700 equals ten levels: at level 20 the music goes from −1400 to −2100.
int CGameSound::MusicVolume() const { return ClassVolume(kSoundClassBgm) - (lowered_ ? 700 : 0); }

void CGameSound::PlaySystemBgm(const char* file, int loop, int restartIfSame, int fade, int fadeMs) {
  if (!file) return;
  if (systemBgm.IsPlaying() && SameName(currentBgm_, file)) {
    // Music that is already playing goes on untouched, so the new loop and fade arguments have no
    // effect either.
    if (!restartIfSame) return;
    systemBgm.StopNow();
  }
  int volume = ClassVolume(kSoundClassBgm);
  systemBgm.buffer.SetMute(settings_.bgmMute);
  systemBgm.buffer.SetVolume(volume);
  systemBgm.configuredVolume = volume;
  if (fade)
    systemBgm.FadeIn(2, file, loop, fadeMs);
  else
    systemBgm.LoadPlay(2, file, loop);
  std::strncpy(currentBgm_, file, sizeof currentBgm_ - 1);
  // strncpy writes no terminator when the name fills the array, so the last byte is set by hand.
  currentBgm_[sizeof currentBgm_ - 1] = '\0';
}

// With a fade, the volume is first put back to the class level, replacing whatever an earlier fade
// had left.
void CGameSound::StopSystemBgm(int fade, int fadeMs) {
  int volume = ClassVolume(kSoundClassBgm);
  systemBgm.buffer.SetMute(settings_.bgmMute);
  systemBgm.buffer.SetVolume(volume);
  if (fade) {
    systemBgm.configuredVolume = volume;
    systemBgm.FadeOut(fadeMs);
  } else {
    systemBgm.StopNow();
  }
  // Cleared even while a fade-out is still running, so a request for the same file during the fade
  // counts as new music and starts again.
  currentBgm_[0] = '\0';
}

void CGameSound::PlaySystemSe(const char* file) {
  if (!file) return;
  // Repeated requests do not restart an effect that is still sounding; a different file cuts it
  // off.
  if (systemSe.IsPlaying() && SameName(systemSe.fileName, file)) return;
  systemSe.StopAndRelease();
  int volume = ClassVolume(kSoundClassSe);
  systemSe.buffer.SetMute(settings_.seMute);
  systemSe.buffer.SetVolume(volume);
  systemSe.configuredVolume = volume;
  systemSe.LoadPlay(2, file, 0);
}

void CGameSound::ApplySoundSettings(const SoundSettings& settings) {
  settings_ = settings;
  for (int i = 0; i < kScriptChannels; ++i) {
    SoundClass c = ClassOf(i);
    int mute = c == kSoundClassBgm ? settings_.bgmMute : c == kSoundClassSe ? settings_.seMute : settings_.voiceMute;
    int volume = ClassVolume(c);
    channels_[i].buffer.SetMute(mute);
    // configuredVolume holds the full class volume even while the music is lowered; only the
    // buffer gets the reduced value.
    channels_[i].configuredVolume = volume;
    // Music that is lowered for a voice stays lowered at the new level.
    channels_[i].buffer.SetVolume(c == kSoundClassBgm ? MusicVolume() : volume);
  }
  systemBgm.buffer.SetMute(settings_.bgmMute);
  systemBgm.configuredVolume = ClassVolume(kSoundClassBgm);
  systemBgm.buffer.SetVolume(systemBgm.configuredVolume);
  systemSe.buffer.SetMute(settings_.seMute);
  systemSe.configuredVolume = ClassVolume(kSoundClassSe);
  systemSe.buffer.SetVolume(systemSe.configuredVolume);
}

void CGameSound::LowerMusicDuringVoice() {
  if (settings_.lowerMusicDuringVoice != 1) return;
  if (!channels_[0].IsPlaying() && !channels_[1].IsPlaying()) return;
  // A muted voice is not heard, so the music stays; nor is a voice past its last sample.
  bool voice = false;
  for (int c = 5; c <= 7; ++c) voice = voice || (channels_[c].buffer.IsSounding() && !channels_[c].buffer.Muted());
  int level = ClassVolume(kSoundClassBgm);
  // Volumes are written only when the state flips, not on each frame. Both music channels change
  // together, even if just one is playing, because lowered_ covers the pair.
  if (voice && !lowered_) {
    channels_[0].buffer.SetVolume(level - 700);
    channels_[1].buffer.SetVolume(level - 700);
    lowered_ = true;
  } else if (!voice && lowered_) {
    channels_[0].buffer.SetVolume(level);
    channels_[1].buffer.SetVolume(level);
    lowered_ = false;
  }
}

void CGameSound::SaveChannelRecords(uint8_t* out) const {
  for (int i = 0; i < kScriptChannels; ++i) records[i].Serialise(out + i * SoundChannelRecord::kSize);
}

// Fills the records only; nothing is heard until RestoreChannels runs. The input must hold
// kRecordsSize bytes, as no length is checked.
void CGameSound::LoadChannelRecords(const uint8_t* in) {
  for (int i = 0; i < kScriptChannels; ++i) records[i].Deserialise(in + i * SoundChannelRecord::kSize);
}

void CGameSound::ClearChannelRecords() {
  for (auto& r : records) r = SoundChannelRecord{};
}

void CGameSound::RestoreChannels() {
  for (int i = 0; i < kScriptChannels; ++i) {
    CSoundChannel& c = channels_[i];
    // Stopped before the record is looked at, so a channel whose record is empty ends up silent.
    if (c.IsPlaying()) c.StopNow();
    const SoundChannelRecord& r = records[i];
    if (!r.fileName[0]) continue;
    // Only a record with looping equal to 1 starts to play; any other named sound is loaded and
    // held.
    if (r.looping == 1)
      c.LoadPlay(2, r.fileName, r.loop);
    else
      c.Load(2, r.fileName);
  }
}
