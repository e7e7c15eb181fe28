/*
 * Converts the whole script state to and from one fixed block, a member at a time. Writing clears
 * the block, then seeks to each area's offset and hands nested structures to the Put overloads;
 * reading visits the same offsets through the matching Get overloads. The block carries no tags or
 * lengths, so a Put and its Get must agree in field order, widths and filler bytes, and a change
 * to one needs the same change in the other. Reading also forces counts and some indices into
 * range, because a stored number can be anything.
 */
#include "state/script_state.h"

#include <cstring>

#include "base/byte_codec.h"

namespace L = state_layout;

void ScriptState::Reset() {
  *this = ScriptState{};
  // Has to follow the assignment, which overwrites windows along with the other members.
  windows.Reset();
}

namespace {

// ---- writing ----

void Put(ByteWriter& w, const Layer& l) {
  w.I32(l.used);
  w.I32(l.blitMode);
  w.Bytes(l.fileName, sizeof l.fileName);
  w.I32(l.slot);
  w.I32(l.x);
  w.I32(l.y);
  w.I32(l.priority);
  w.I32(l.rate);
  w.I32(l.washOn);
  w.U8(l.washA);
  w.U8(l.washR);
  w.U8(l.washG);
  w.U8(l.washB);
  w.U8(l.r);
  w.U8(l.g);
  w.U8(l.b);
  w.U8(0);
}

void Put(ByteWriter& w, const LayerSet& s) {
  for (const Layer& l : s.layers) Put(w, l);
  for (int i : s.order) w.I32(i);
  for (const LayerPart& p : s.parts) {
    w.Bytes(p.fileName, sizeof p.fileName);
    w.I32(p.x);
    w.I32(p.y);
  }
  w.I32(s.currentLayer);
  w.I32(s.scrollX);
  w.I32(s.scrollY);
  w.Bytes(s.effectName, sizeof s.effectName);
  w.I32(s.effectOn);
  w.I32(s.mirror);
}

void Put(ByteWriter& w, const MessageCell& c) {
  w.Bytes(c.text, sizeof c.text);
  w.U8(0);
  w.I32(c.width);
  w.I32(c.height);
  w.I32(c.x);
  w.I32(c.y);
  w.U8(c.r);
  w.U8(c.g);
  w.U8(c.b);
  w.U8(0);
  w.I32(c.iconFlag);
  w.I32(c.iconIndex);
}

void Put(ByteWriter& w, const MessagePage& p) {
  // The full cell array is written and the count put behind it, so a page takes the same space
  // whether it holds no cells or the maximum. Rubies and ruby cells follow the same pattern.
  for (const MessageCell& c : p.cells) Put(w, c);
  w.I32(p.cellCount);
  for (const RubyRecord& r : p.rubies) {
    w.I32(r.firstCell);
    w.Bytes(r.text, sizeof r.text);
    w.I32(r.baseBytes);
  }
  w.I32(p.rubyCount);
  for (const MessageCell& c : p.rubyCells) Put(w, c);
  w.I32(p.rubyCellCount);
  w.Bytes(p.speakerName, sizeof p.speakerName);
  w.I32(p.speakerIndex);
  for (const auto& v : p.voices) w.Bytes(v, sizeof v);
  w.I32(p.cellsAtLastKW);
  w.I32(p.right);
  w.I32(p.bottom);
}

void Put(ByteWriter& w, const WindowSettings& s) {
  w.U8(s.r);
  w.U8(s.g);
  w.U8(s.b);
  w.U8(0);
  w.I32(s.originX);
  w.I32(s.originY);
  w.I32(s.charWidth);
  w.I32(s.charHeight);
  w.Bytes(s.faceName, sizeof s.faceName);
  w.I32(s.frameFlag);
  w.Bytes(s.framePicture, sizeof s.framePicture);
  w.U8(s.priority);
  w.Zeros(3);
}

void Put(ByteWriter& w, const ChoiceRecord& c) {
  // Counted from here, the fields take 2 + 32 + 150 + 3 = 187 bytes, so 29 zero bytes fill the
  // record up to 216. New fields may use up that filler, but past 216 the unsigned subtraction
  // would wrap to a huge count.
  const size_t start = w.Position();
  w.U8(c.kind);
  w.U8(c.number);
  w.Bytes(c.label, sizeof c.label);
  w.Bytes(c.text, sizeof c.text);
  w.U8(c.r);
  w.U8(c.g);
  w.U8(c.b);
  w.Zeros(L::kChoiceRecordSize - (w.Position() - start));
}

// ---- reading ----

void Get(ByteReader& r, Layer& l) {
  l.used = r.I32();
  l.blitMode = r.I32();
  r.Text(l.fileName, sizeof l.fileName);
  l.slot = r.I32();
  l.x = r.I32();
  l.y = r.I32();
  l.priority = r.I32();
  l.rate = r.I32();
  l.washOn = r.I32();
  l.washA = r.U8();
  l.washR = r.U8();
  l.washG = r.U8();
  l.washB = r.U8();
  l.r = r.U8();
  l.g = r.U8();
  l.b = r.U8();
  r.Skip(1);
}

void Get(ByteReader& r, LayerSet& s) {
  for (Layer& l : s.layers) Get(r, l);
  for (int& i : s.order) {
    i = r.I32();
    // An entry outside 0 to kLayers - 1 becomes 0, so what is kept is a layer index. Two entries
    // may then both name layer 0.
    if (i < 0 || i >= LayerSet::kLayers) i = 0;
  }
  for (LayerPart& p : s.parts) {
    r.Text(p.fileName, sizeof p.fileName);
    p.x = r.I32();
    p.y = r.I32();
  }
  s.currentLayer = r.I32();
  s.scrollX = r.I32();
  s.scrollY = r.I32();
  r.Text(s.effectName, sizeof s.effectName);
  s.effectOn = r.I32();
  s.mirror = r.I32();
}

void Get(ByteReader& r, MessageCell& c) {
  r.Text(c.text, sizeof c.text);
  r.Skip(1);
  c.width = r.I32();
  c.height = r.I32();
  c.x = r.I32();
  c.y = r.I32();
  c.r = r.U8();
  c.g = r.U8();
  c.b = r.U8();
  r.Skip(1);
  c.iconFlag = r.I32();
  c.iconIndex = r.I32();
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void Get(ByteReader& r, MessagePage& p) {
  for (MessageCell& c : p.cells) Get(r, c);
  // A negative count becomes 0 and one above kMaxCells becomes kMaxCells, so later loops over the
  // cells stay within the limit whatever the block held.
  p.cellCount = Clamp(r.I32(), 0, MessagePage::kMaxCells);
  for (RubyRecord& ruby : p.rubies) {
    ruby.firstCell = r.I32();
    r.Text(ruby.text, sizeof ruby.text);
    ruby.baseBytes = r.I32();
  }
  p.rubyCount = Clamp(r.I32(), 0, MessagePage::kMaxRubies);
  for (MessageCell& c : p.rubyCells) Get(r, c);
  p.rubyCellCount = Clamp(r.I32(), 0, MessagePage::kMaxRubyCells);
  r.Text(p.speakerName, sizeof p.speakerName);
  p.speakerIndex = r.I32();
  for (auto& v : p.voices) r.Text(v, sizeof v);
  p.cellsAtLastKW = Clamp(r.I32(), 0, MessagePage::kMaxCells);
  p.right = r.I32();
  p.bottom = r.I32();
}

void Get(ByteReader& r, WindowSettings& s) {
  s.r = r.U8();
  s.g = r.U8();
  s.b = r.U8();
  r.Skip(1);
  s.originX = r.I32();
  s.originY = r.I32();
  s.charWidth = r.I32();
  s.charHeight = r.I32();
  r.Text(s.faceName, sizeof s.faceName);
  s.frameFlag = r.I32();
  r.Text(s.framePicture, sizeof s.framePicture);
  s.priority = r.U8();
  r.Skip(3);
}

void Get(ByteReader& r, ChoiceRecord& c) {
  const size_t start = r.Position();
  c.kind = r.U8();
  c.number = r.U8();
  r.Text(c.label, sizeof c.label);
  r.Text(c.text, sizeof c.text);
  c.r = r.U8();
  c.g = r.U8();
  c.b = r.U8();
  // Jumping by the record size passes over the filler and puts the next record where Put started
  // it, however many bytes the fields took.
  r.Seek(start + L::kChoiceRecordSize);
}

}  // namespace

// Touches just the slot area, bytes 72516 to 77315, so it can refresh the table inside a block
// that is already filled. slots must point to kSlots records, and block to the start of a full
// block, because the offset counts from there.
void SerializeSlotTable(const ImageSlotRecord* slots, uint8_t* block) {
  ByteWriter w(block, L::kSize);
  w.Seek(L::kSlotTable);
  for (int i = 0; i < ScriptState::kSlots; ++i) {
    const ImageSlotRecord& s = slots[i];
    w.I32(s.refCount);
    w.Bytes(s.fileName, sizeof s.fileName);
    w.U8(s.r);
    w.U8(s.g);
    w.U8(s.b);
    w.U8(0);
    w.I32(s.width);
    w.I32(s.height);
  }
}

void SerializeState(const ScriptState& s, uint8_t* block) {
  // Clearing has to come first: gaps such as bytes 32 to 35 before the counter are stepped over by
  // Seek and would otherwise keep whatever the buffer held.
  std::memset(block, 0, L::kSize);
  ByteWriter w(block, L::kSize);
  w.Seek(L::kFileName);
  w.Bytes(s.fileName, sizeof s.fileName);
  w.Seek(L::kCounter);
  w.I32(s.counter);
  w.Bytes(s.sceneName, sizeof s.sceneName);
  w.Seek(L::kCallStack);
  for (const CallFrame& f : s.callStack) {
    w.Bytes(f.fileName, sizeof f.fileName);
    w.I32(f.counter);
  }
  w.Seek(L::kDepth);
  w.I32(s.depth);
  w.Seek(L::kFlags);
  w.I32(s.waitIcon);
  w.I32(s.lock);
  w.I32(s.windowDisplay);
  w.I32(s.systemIcon);
  w.U32(s.syncStart);
  w.I32(s.choiceState);
  w.Seek(L::kChoices);
  for (const ChoiceRecord& c : s.textChoices) Put(w, c);
  for (const ChoiceRecord& c : s.pictureChoices) Put(w, c);
  // Ten choice records of 216 bytes run from 26540 to 28700, so the mask name lands at 28700 and
  // the running flag at 28732 without a seek of their own.
  w.Bytes(s.choiceMask, sizeof s.choiceMask);
  w.I32(s.choiceRunning);
  w.Seek(L::kPendingSet);
  Put(w, s.pending);
  w.Seek(L::kShownSet);
  Put(w, s.shown);
  w.Seek(L::kWeather);
  const WeatherSettings& we = s.weather;
  w.I32(we.rainOn);
  w.I32(we.snowOn);
  w.I32(we.leafOn);
  w.I32(we.rainCount);
  w.I32(we.snowCount);
  w.I32(we.leafCount);
  w.I32(we.snowInterval);
  w.Bytes(we.snowPicture, sizeof we.snowPicture);
  for (float f : we.cameraPosition) w.F32(f);
  for (float f : we.cameraDirection) w.F32(f);
  for (float f : we.wind) w.F32(f);
  w.F32(we.leafThreshold);
  w.I32(we.leafKind);
  w.Bytes(we.maskName, sizeof we.maskName);
  w.Seek(L::kWindows);
  for (const WindowSettings& ws : s.windows.settings) Put(w, ws);
  for (const MessagePage& p : s.windows.pages) Put(w, p);
  w.I32(s.windows.currentWindow);
  w.Seek(L::kChannels);
  for (const SoundChannelRecord& c : s.channels) {
    uint8_t record[SoundChannelRecord::kSize];
    c.Serialise(record);
    w.Bytes(record, sizeof record);
  }
  // These belong to the window group but lie behind the channels, so they are written apart from
  // the rest of it.
  w.Seek(L::kWindowParts);
  for (const WindowPart& p : s.windows.parts) {
    w.I32(p.shown);
    w.I32(p.enabled);
    w.I32(p.blitMode);
    w.I32(p.slot);
    w.I32(p.x);
    w.I32(p.y);
    w.I32(p.priority);
  }
  // Must stay after the memset, which would wipe the table. It ends at 77316, leaving the last 20
  // bytes of the block zero.
  SerializeSlotTable(s.slots, block);
}

void DeserializeState(ScriptState& s, const uint8_t* block, size_t size) {
  // The reader is cut to the block size even when more bytes are passed, so data behind the block
  // is not read.
  ByteReader r(block, size < L::kSize ? size : L::kSize);
  r.Seek(L::kFileName);
  r.Text(s.fileName, sizeof s.fileName);
  r.Seek(L::kCounter);
  s.counter = r.I32();
  r.Text(s.sceneName, sizeof s.sceneName);
  r.Seek(L::kCallStack);
  for (CallFrame& f : s.callStack) {
    r.Text(f.fileName, sizeof f.fileName);
    f.counter = r.I32();
  }
  r.Seek(L::kDepth);
  // The stack has 100 entries, so the result is a valid index into it: a stored 250 becomes 99 and
  // -3 becomes 0.
  s.depth = Clamp(r.I32(), 0, ScriptState::kMaxDepth);
  r.Seek(L::kFlags);
  s.waitIcon = r.I32();
  s.lock = r.I32();
  s.windowDisplay = r.I32();
  s.systemIcon = r.I32();
  s.syncStart = r.U32();
  s.choiceState = r.I32();
  r.Seek(L::kChoices);
  for (ChoiceRecord& c : s.textChoices) Get(r, c);
  for (ChoiceRecord& c : s.pictureChoices) Get(r, c);
  r.Text(s.choiceMask, sizeof s.choiceMask);
  s.choiceRunning = r.I32();
  r.Seek(L::kPendingSet);
  Get(r, s.pending);
  r.Seek(L::kShownSet);
  Get(r, s.shown);
  r.Seek(L::kWeather);
  WeatherSettings& we = s.weather;
  we.rainOn = r.I32();
  we.snowOn = r.I32();
  we.leafOn = r.I32();
  we.rainCount = r.I32();
  we.snowCount = r.I32();
  we.leafCount = r.I32();
  we.snowInterval = r.I32();
  r.Text(we.snowPicture, sizeof we.snowPicture);
  for (float& f : we.cameraPosition) f = r.F32();
  for (float& f : we.cameraDirection) f = r.F32();
  for (float& f : we.wind) f = r.F32();
  we.leafThreshold = r.F32();
  we.leafKind = r.I32();
  r.Text(we.maskName, sizeof we.maskName);
  r.Seek(L::kWindows);
  for (WindowSettings& ws : s.windows.settings) Get(r, ws);
  for (MessagePage& p : s.windows.pages) Get(r, p);
  // An index, not a count, so the upper bound is one less than the number of windows.
  s.windows.currentWindow = Clamp(r.I32(), 0, MessageWindowGroup::kWindows - 1);
  r.Seek(L::kChannels);
  for (SoundChannelRecord& c : s.channels) {
    uint8_t record[SoundChannelRecord::kSize];
    r.Bytes(record, sizeof record);
    c.Deserialise(record);
  }
  r.Seek(L::kWindowParts);
  for (WindowPart& p : s.windows.parts) {
    p.shown = r.I32();
    p.enabled = r.I32();
    p.blitMode = r.I32();
    p.slot = r.I32();
    p.x = r.I32();
    p.y = r.I32();
    p.priority = r.I32();
  }
  r.Seek(L::kSlotTable);
  for (ImageSlotRecord& slot : s.slots) {
    slot.refCount = r.I32();
    r.Text(slot.fileName, sizeof slot.fileName);
    slot.r = r.U8();
    slot.g = r.U8();
    slot.b = r.U8();
    r.Skip(1);
    slot.width = r.I32();
    slot.height = r.I32();
  }
}
