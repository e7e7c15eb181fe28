/*
 * Converts the live game into a slot header and a save file, and back. DescribeGame fills the
 * header, SaveTo adds a thumbnail and the current sound records before writing, and LoadFrom reads
 * the file into the application's script state and variables and then resumes the game. Both
 * directions work directly on the application's state, so a load replaces the running game in
 * place.
 */
#include "app/game_saves.h"

#include <cstring>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "persist/saved_game.h"
#include "platform/clock.h"
#include "platform/frame_convert.h"
#include "platform/paths.h"
#include "resources/data_keys.h"
#include "script/script_program.h"
#include "text/page_text.h"

std::string CGameSaves::SaveFolder() const { return JoinPath(app_.dataDirectory, "save"); }

void CGameSaves::DescribeGame(SlotHeader& header) {
  ScriptState& state = app_.game.state;
  std::memset(header.sceneName, 0, sizeof header.sceneName);
  // One byte less than the field is copied into zeroed memory, so a long scene name is cut but
  // still terminated.
  std::memcpy(header.sceneName, state.sceneName, std::min(sizeof header.sceneName - 1, std::strlen(state.sceneName)));
  std::memset(header.text, 0, sizeof header.text);
  const MessagePage& page = state.windows.CurrentPage();
  std::string text;
  for (int i = 0; i < page.cellCount && i < MessagePage::kMaxCells; ++i)
    text += page_text::IsLineBreak(page.cells[i]) ? std::string("\r\n") : std::string(page.cells[i].text);
  AppendHeaderText(header, text);
}

int CGameSaves::SaveTo(const std::string& path, const SlotHeader& header) {
  SaveHeaderBlock block;
  block.slot = header;
  // The thumbnail of the picture the player sees.
  if (CDirectDrawSurface* back = app_.BackBuffer(); back && back->HasPixels()) {
    // One 32-bit value per pixel: an 800 by 600 buffer needs 480,000. The frame is converted at
    // full size and MakeThumbnail reduces it.
    std::vector<uint32_t> pixels(static_cast<size_t>(back->Width()) * back->Height());
    PresentFrame frame;
    frame.pixels = back->memory;
    frame.formatCode = back->FormatCode();
    frame.pitch = back->Pitch();
    frame.width = back->Width();
    frame.height = back->Height();
    frame.dirty = HostRect{0, 0, frame.width, frame.height};
    CopyFrameToRgb32(frame, pixels.data(), frame.width, frame.height);
    MakeThumbnail(pixels.data(), frame.width, frame.height, block.thumbnail);
  }
  ScriptState& state = app_.game.state;
  // The sound channels' records as they are now.
  for (int i = 0; i < CGameSound::kScriptChannels && i < ScriptState::kChannels; ++i)
    state.channels[i] = app_.gameSound.records[i];
  MakeDirectory(SaveFolder());
  // A failed write returns 0 before the system files are touched. Once the save is written the
  // result is 1, even if those files then fail.
  if (!SaveGame(path, block, state, app_.variableBinding, SaveFileKey())) return 0;
  // The read marks (and the settings) reach the disk with every save.
  app_.WriteSystemFiles();
  return 1;
}

int CGameSaves::LoadFrom(const std::string& path) {
  SaveHeaderBlock header;
  // Tells LoadGame how many statements a script holds, or -1 when the script cannot be read.
  StatementCounter statements = [this](const char* name) {
    std::string text;
    if (app_.scriptFiles.ReadFile(name, text) != IScriptFiles::kRead) return -1;
    ScriptProgram program;
    program.Tokenize(text);
    return program.Count();
  };
  int result = LoadGame(path, statements, SaveFileKey(), header, app_.game.state, app_.variableBinding);
  // A file that loads but cannot be resumed is reported as damaged.
  if (result == kLoadDone && !app_.StartLoadedGame()) result = kLoadDamaged;
  return result;
}
