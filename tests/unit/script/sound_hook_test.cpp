/*
 * Sends sound tags through the engine and hook and checks that the channel records kept by the
 * sound object are mirrored in the engine's state, from which a saved game restores looping music.
 */
#include <gtest/gtest.h>

#include "audio/game_sound.h"
#include "script/script_engine.h"
#include "script/sound_hook.h"

namespace {

TEST(SoundHook, ChannelRecordsFollowTheCommandsIntoTheState) {
  CGameSound sound;
  CSoundScriptHook hook(sound);
  ScriptEngine engine;
  engine.Hooks().sound = &hook;
  struct Step {
    const char* tag;
    int code;
    const char* bgm01;
    int looping;
  };
  const Step steps[] = {
      {"<SndPlay bgm01, town.ogg, loop>", 9, "town.ogg", 1},
      {"<SndPlay BGM01, other.ogg>", 9, "", 0},  // not looped: nothing to restore
      {"<SndPlay bgm01, town.ogg, LOOP>", 9, "town.ogg", 1},
      {"<SndStop bgm01>", 9, "", 0},
      {"<SndPlay organ, x.ogg>", 21, "", 0},
  };
  // The steps share one engine, so each starts from the records the last one left. The unlooped
  // play must therefore clear "town.ogg", and the unknown channel gives code 21 and changes
  // nothing.
  for (const Step& s : steps) {
    const int code = engine.ParseCommand(s.tag);
    EXPECT_EQ(code, s.code) << s.tag;
    engine.ExecuteCommand(code);
    EXPECT_STREQ(engine.state.channels[0].fileName, s.bgm01) << s.tag;
    // All eight channels are compared, so a command that touched the wrong one is noticed.
    for (int i = 0; i < 8; ++i) {
      EXPECT_STREQ(engine.state.channels[i].fileName, sound.records[i].fileName) << s.tag;
      EXPECT_EQ(engine.state.channels[i].looping, sound.records[i].looping) << s.tag;
      EXPECT_EQ(engine.state.channels[i].loop, sound.records[i].loop) << s.tag;
    }
    if (s.looping) {
      EXPECT_EQ(engine.state.channels[0].looping, 1) << s.tag;
    }
  }
}

}  // namespace
