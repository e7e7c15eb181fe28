// The script's sound commands.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "audio/game_sound.h"

namespace {

// A missing or null argument reads as an empty string, so the commands can compare and copy it
// without null checks.
const char* Arg(const char* const args[], int count, int i) {
  return (args && i < count && args[i]) ? args[i] : "";
}

// Stops taking digits once the value reaches 100000000, so the largest result is 999999999 and
// fits an int: "12345678901" gives 123456789.
int LeadingNumber(const char* text) {
  // Only the leading decimal digits count ("500ms" is 500, "x" is 0).
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long v = 0;
  while (*p >= '0' && *p <= '9' && v < 100000000) v = v * 10 + (*p++ - '0');
  return static_cast<int>(negative ? -v : v);
}

// The context's evaluator gets the whole text when there is one; otherwise just the leading digits
// count.
int Number(SoundCommandContext* ctx, const char* text) {
  if (ctx && ctx->evaluateNumber) return ctx->evaluateNumber(text, ctx->user);
  return LeadingNumber(text);
}

// 0 none, 1 "FADE", 2 "FADES".
int FadeKind(const char* text) {
  if (strcasecmp(text, "FADES") == 0) return 2;
  if (strcasecmp(text, "FADE") == 0) return 1;
  return 0;
}

}  // namespace

// Stores the class volume as the level later fades refer to and sets the buffer at once. Music
// takes its buffer level from MusicVolume() instead.
void CGameSound::CompleteCommand(int channel) {
  CSoundChannel& c = channels_[channel];
  SoundClass cls = ClassOf(channel);
  int volume = ClassVolume(cls);
  c.configuredVolume = volume;
  c.fadeTarget = volume;
  c.buffer.SetVolume(cls == kSoundClassBgm ? MusicVolume() : volume);
}

int CGameSound::SndLoad(const char* const args[], int count, SoundCommandContext*) {
  int ch = FindChannel(Arg(args, count, 0));
  if (ch < 0) return kResultError;
  const char* file = Arg(args, count, 1);
  channels_[ch].StopNow();
  records[ch].SetFileName(file);
  channels_[ch].Load(2, file);
  return kResultContinue;
}

int CGameSound::SndPlay(const char* const args[], int count, SoundCommandContext* ctx) {
  // Cleared before the channel lookup, so an error return leaves no wait from an earlier command.
  if (ctx) ctx->waitMs = 0;
  int ch = FindChannel(Arg(args, count, 0));
  if (ch < 0) return kResultError;
  const char* file = Arg(args, count, 1);
  int loop = strcasecmp(Arg(args, count, 2), "loop") == 0 ? 1 : 0;
  (void)Arg(args, count, 3);  // the pan ("LEFT" / "RIGHT") is read and has no effect
  int fade = FadeKind(Arg(args, count, 4));
  // The time argument is evaluated only after a fade word.
  int fadeMs = fade ? Number(ctx, Arg(args, count, 5)) : 0;
  bool skipping = ctx && ctx->messageSkipping;
  CSoundChannel& c = channels_[ch];

  if (ClassOf(ch) == kSoundClassVoice) {
    if (ctx && ctx->pageVoices) {
      // Channel 5 writes slot 0. A slot needs at least 32 bytes: up to 31 of the name and the
      // terminator.
      char* slot = ctx->pageVoices[ch - 5];
      std::strncpy(slot, file, 31);
      slot[31] = '\0';
    }
    // The voice name is noted above even while skipping, but the channel itself is left as it was.
    if (skipping) return kResultStopFrame;
  }

  // The record keeps a name for a loop but an empty one for a single play. Repeating a running
  // loop therefore lets it carry on, while repeating a single sound starts it again.
  bool same = c.IsPlaying() && std::strcmp(records[ch].fileName, file) == 0 && file[0];
  if (!same) {
    c.StopNow();
    SoundChannelRecord& r = records[ch];
    r.loop = loop;
    r.SetFileName("");
    if (loop) {
      r.looping = 1;
      r.SetFileName(file);
    }
    // "BUF" in any case starts what the channel already holds, and is tested before the fade.
    if (strcasecmp(file, "BUF") == 0)
      c.PlayLoaded(loop);
    else if (fade == 0)
      c.LoadPlay(2, file, loop);
    else
      c.FadeIn(2, file, loop, fadeMs);
  }
  // Without a fade the class volume is applied even to a loop that was left running.
  if (fade == 0) {
    CompleteCommand(ch);
  } else if (fade == 2 && !skipping && ctx) {
    // "FADES" with 500 sets a wait of 500 ms; "FADE" leaves it 0, and a negative time counts as 0.
    ctx->waitMs = fadeMs > 0 ? static_cast<uint32_t>(fadeMs) : 0;
  }
  return kResultStopFrame;
}

int CGameSound::SndStop(const char* const args[], int count, SoundCommandContext* ctx) {
  if (ctx) ctx->waitMs = 0;
  int ch = FindChannel(Arg(args, count, 0));
  if (ch < 0) return kResultError;
  int fade = FadeKind(Arg(args, count, 1));
  // Forgotten before the fade ends, so playing the same file during the fade-out starts it anew
  // instead of matching the record.
  records[ch].looping = 0;
  records[ch].SetFileName("");
  if (fade == 0) {
    channels_[ch].StopNow();
    CompleteCommand(ch);
    return kResultStopFrame;
  }
  int ms = Number(ctx, Arg(args, count, 2));
  channels_[ch].FadeOut(ms);
  if (fade == 2 && ctx && !(ctx->messageSkipping)) ctx->waitMs = ms > 0 ? static_cast<uint32_t>(ms) : 0;
  return kResultStopFrame;
}
