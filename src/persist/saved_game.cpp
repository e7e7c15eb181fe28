/*
 * Packs the running script state and the variable values into one fixed-size block for the save
 * file, and unpacks it again. Saving builds the block and passes it on with the header and key.
 * Loading goes through stages that can each refuse: reading the file, testing the names in the raw
 * block, checking the ranges of the decoded state, and comparing the statement index with the
 * script. The caller's state, variables and header are assigned only after the last stage, so a
 * refused load leaves them as they were.
 */
#include "persist/saved_game.h"

#include <cstring>
#include <memory>

#include "base/byte_codec.h"
#include "state/script_state.h"
#include "state/script_variables.h"

namespace L = save_layout;
namespace S = state_layout;

namespace {

bool Terminated(const uint8_t* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The counts are checked before the loops that run up to them, so a damaged count cannot carry an
// index past the rubies or cells.
bool PageSound(const MessagePage& p) {
  if (!InRange(p.cellCount, 0, MessagePage::kMaxCells) || !InRange(p.rubyCount, 0, MessagePage::kMaxRubies) ||
      !InRange(p.rubyCellCount, 0, MessagePage::kMaxRubyCells) || !InRange(p.cellsAtLastKW, 0, MessagePage::kMaxCells) ||
      !InRange(p.speakerIndex, -1, 39))
    return false;
  for (int i = 0; i < p.rubyCount; ++i)
    if (!InRange(p.rubies[i].firstCell, 0, MessagePage::kMaxCells) || !InRange(p.rubies[i].baseBytes, 0, 400))
      return false;
  for (int i = 0; i < p.cellCount; ++i)
    if (!InRange(p.cells[i].iconFlag, 0, 1) || !InRange(p.cells[i].width, 0, 800) || !InRange(p.cells[i].height, 0, 600))
      return false;
  return true;
}

// A slot may be −1 or an index into the image slots; order entries and currentLayer must be layer
// indices.
bool LayerSetSound(const LayerSet& s) {
  for (int i = 0; i < LayerSet::kLayers; ++i) {
    const Layer& l = s.layers[i];
    if (!InRange(l.slot, -1, ScriptState::kSlots - 1) || !InRange(s.order[i], 0, LayerSet::kLayers - 1) ||
        !InRange(l.rate, 0, 10000) || !InRange(l.blitMode, 0, 16))
      return false;
  }
  return InRange(s.currentLayer, 0, LayerSet::kLayers - 1);
}

bool StateSound(const ScriptState& s) {
  if (!InRange(s.depth, 0, ScriptState::kMaxDepth) || s.counter < 0) return false;
  // Only entries below the depth must name a script; the ones above it are not in use and may be
  // blank. The depth was checked first because it bounds this loop.
  for (int i = 0; i < s.depth; ++i)
    if (s.callStack[i].fileName[0] == 0 || s.callStack[i].counter < 0) return false;
  const MessageWindowGroup& w = s.windows;
  if (!InRange(w.currentWindow, 0, MessageWindowGroup::kWindows - 1)) return false;
  for (const MessagePage& p : w.pages)
    if (!PageSound(p)) return false;
  for (const WindowSettings& ws : w.settings)
    if (!InRange(ws.charWidth, 0, 800) || !InRange(ws.charHeight, 0, 600)) return false;
  for (const WindowPart& part : w.parts)
    if (!InRange(part.slot, -1, ScriptState::kSlots - 1)) return false;
  if (!LayerSetSound(s.pending) || !LayerSetSound(s.shown)) return false;
  for (const ImageSlotRecord& r : s.slots)
    if (r.refCount < 0 || !InRange(r.width, 0, 8192) || !InRange(r.height, 0, 8192)) return false;
  const WeatherSettings& we = s.weather;
  if (!InRange(we.rainCount, 0, 100000) || !InRange(we.snowCount, 0, 100000) || !InRange(we.leafCount, 0, 100000) ||
      !InRange(we.snowInterval, 0, 100000))
    return false;
  for (int i = 0; i < ScriptState::kChoices; ++i)
    if (!InRange(s.textChoices[i].kind, 0, 1) || !InRange(s.pictureChoices[i].kind, 0, 1)) return false;
  return InRange(s.choiceState, 0, 2) && InRange(s.choiceRunning, 0, 1) && InRange(s.systemIcon, 0, 1) &&
         InRange(s.lock, 0, 1);
}

}  // namespace

void BuildStateBlock(const ScriptState& state, const IScriptVariables& variables, uint8_t* block) {
  std::memset(block, 0, L::kStateBlockSize);
  SerializeState(state, block);
  ByteWriter w(block, L::kStateBlockSize);
  w.Seek(L::kGameStateSize);
  const int count = variables.SlotCount();
  // The block has a fixed number of variable places. With 3 slots in the table, places 0 to 2 take
  // their values and the others get 0.
  for (size_t i = 0; i < L::kVariables; ++i) w.I32(static_cast<int>(i) < count ? variables.SlotValue(static_cast<int>(i)) : 0);
}

bool ReadStateBlock(const uint8_t* block, const StatementCounter& statements, ScriptState& state,
                    std::vector<int32_t>& values) {
  // The names the loader uses as they are stored: unterminated means damaged.
  if (!Terminated(block + S::kFileName, sizeof state.fileName) || block[S::kFileName] == 0 ||
      !Terminated(block + S::kSceneName, sizeof state.sceneName))
    return false;
  // Records are 264 bytes apart, so entry 2 starts 528 bytes after kCallStack. All entries are
  // tested, in use or not, because the depth has not been decoded yet.
  for (int i = 0; i < ScriptState::kStackEntries; ++i)
    if (!Terminated(block + S::kCallStack + i * 264, sizeof state.callStack[0].fileName)) return false;
  state.Reset();
  DeserializeState(state, block, L::kGameStateSize);
  if (!StateSound(state)) return false;
  // Without a counting function the script counts as not found and the block is refused. A counter
  // equal to count passes: with 50 statements, 0 to 50 are accepted.
  const int count = statements ? statements(state.fileName) : -1;
  if (count < 0 || state.counter > count) return false;
  ByteReader r(block, L::kStateBlockSize);
  r.Seek(L::kGameStateSize);
  values.resize(L::kVariables);
  for (int32_t& v : values) v = r.I32();
  return true;
}

// A value belongs to a variable by table position alone, so the loop ends at the shorter of the
// two. System variables keep their current values, as the system data stores those.
void ApplySavedVariables(IScriptVariables& variables, const std::vector<int32_t>& values) {
  const int count = variables.SlotCount();
  for (int i = 0; i < count && static_cast<size_t>(i) < values.size(); ++i)
    if (!IsSystemVariableName(variables.SlotName(i))) variables.SetSlotValue(i, values[i]);
}

int SaveGame(const std::string& path, const SaveHeaderBlock& header, const ScriptState& state,
             const IScriptVariables& variables, const std::string& key) {
  std::vector<uint8_t> block(L::kStateBlockSize);
  BuildStateBlock(state, variables, block.data());
  return WriteSaveFile(path, header, block.data(), key);
}

int LoadGame(const std::string& path, const StatementCounter& statements, const std::string& key,
             SaveHeaderBlock& header, ScriptState& state, IScriptVariables& variables) {
  SaveHeaderBlock readHeader;
  std::vector<uint8_t> block;
  int result = ReadSaveFile(path, readHeader, block, key);
  if (result != kSaveFileOk) return result == kSaveFileMissing ? kLoadMissing : kLoadDamaged;
  // Decoding goes into a separate object because ReadStateBlock may leave its output half filled
  // when it refuses.
  auto loaded = std::make_unique<ScriptState>();
  std::vector<int32_t> values;
  if (!ReadStateBlock(block.data(), statements, *loaded, values)) return kLoadDamaged;
  state = *loaded;
  ApplySavedVariables(variables, values);
  header = readHeader;
  return kLoadDone;
}
