/*
 * Turns layer commands into 800 × 600 pictures. Layer commands change the pending set, whose
 * pictures sit in a counted slot table; UpDate composes the pending set as the new picture and the
 * shown set as the old one, copies pending over shown, and then starts a transition or asks for a
 * redraw. Parts and washes are painted into a slot's own pixels, so changing one starts from a
 * reloaded picture, then adds the part, then the wash. Bind must come first: without a state,
 * commands and updates do nothing. RestoreScene repeats these steps from the saved state.
 */
#include "script/scene.h"

#include <cstring>
#include <set>

#include "persist/system_data.h"
#include "base/byte_codec.h"
#include "script/picture_source.h"
#include "script/script_engine.h"
#include "state/script_state.h"
#include "state/script_variables.h"

namespace {

using Id = ScriptCommandId;

// With a variable store bound, an argument may be whatever Evaluate accepts; without one only
// plain digits count, and other text gives 0.
int Num(ScriptEngine& engine, const char* text) {
  if (IScriptVariables* v = engine.Variables()) return v->Evaluate(text);
  return std::atoi(text);
}

int Byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

bool ValidCharacter(int n) { return n >= 0 && n < LayerSet::kCharacters; }

}  // namespace

// The length test runs before the carriage return is removed, so an empty line ending in CR LF
// (one byte left) also ends the table. Anything after a second comma is ignored: "a,b,c" gives
// picture "a" and mask "b". A line without a comma gives an entry with an empty mask name.
std::vector<PictureMaskEntry> ParsePictureMaskTable(const std::string& text) {
  std::vector<PictureMaskEntry> table;
  size_t pos = 0;
  while (pos < text.size() && table.size() < static_cast<size_t>(CScene::kMaxMaskEntries)) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // For a last line without a line end this moves past the text, which ends the loop.
    pos = end + 1;
    if (line.size() < 3) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t comma = line.find(',');
    PictureMaskEntry e;
    CopyField(e.picture, sizeof e.picture, line.substr(0, comma).c_str());
    if (comma != std::string::npos) {
      std::string mask = line.substr(comma + 1);
      const size_t next = mask.find(',');
      if (next != std::string::npos) mask.resize(next);
      CopyField(e.mask, sizeof e.mask, mask.c_str());
    }
    table.push_back(e);
  }
  return table;
}

CScene::CScene() = default;

// Only the pointers are kept, so the state, the picture source and the system data must outlive
// the scene or be bound anew.
void CScene::Bind(ScriptState* state, IPictureSource* pictures, SystemData* system) {
  state_ = state;
  pictures_ = pictures;
  system_ = system;
  slots_.Bind(state ? state->slots : nullptr, pictures);
}

int CScene::CreateSurfaces() {
  int ok = 1;
  for (CDirectDrawSurface* s : {&scenePicture_, &oldPicture_})
    if (!Ensure(*s)) ok = 0;
  return ok;
}

// A surface that already has pixels is kept with its contents, so this may be called before every
// use.
bool CScene::Ensure(CDirectDrawSurface& surface) {
  return surface.HasPixels() || surface.Create(kWidth, kHeight) == 0;
}

CDirectDrawSurface& CScene::Preview() {
  // The flag is lowered only after composing; if the surface cannot be created, the next call
  // tries again.
  if (previewStale_ && state_ && Ensure(preview_)) {
    ComposeLayers(&preview_, state_->pending);
    previewStale_ = false;
  }
  return preview_;
}

// Gives the layer a new slot for the file and gives up its old one. Position, priority and a rate
// already set are kept, so ChrSetXY may come before ChrSet.
void CScene::LoadLayerPicture(LayerSet& set, int index, const char* file) {
  Layer& layer = set.layers[index];
  if (layer.slot >= 0) slots_.Release(layer.slot);
  layer.slot = -1;
  // Copy first: file may be the layer's own name.
  char name[sizeof layer.fileName];
  CopyField(name, sizeof name, file);
  std::memcpy(layer.fileName, name, sizeof name);
  layer.slot = slots_.LoadImageSlot(name);
  layer.used = 1;
  CDirectDrawSurface* s = slots_.Surface(layer.slot);
  // Mode 2 makes Compose use the picture's alpha plane; a load that yields no surface falls back
  // to 0.
  layer.blitMode = (s && s->hasAlpha) ? 2 : 0;
  if (layer.rate == 0) layer.rate = 100;
}

// Brings back the layer's clean pixels, without part or wash. Callers must paint both again, in
// that order.
void CScene::ReloadLayer(LayerSet& set, int index) {
  Layer& layer = set.layers[index];
  if (layer.fileName[0] != '\0') {
    LoadLayerPicture(set, index, layer.fileName);
    return;
  }
  // A colour layer has no file: it starts again from a fresh box of its colour, so that a
  // picture shared with the shown set is never changed in place.
  if (layer.slot < 0) return;
  // The size is read before the release, since the old surface may be gone afterwards.
  CDirectDrawSurface* old = slots_.Surface(layer.slot);
  const int w = old ? old->Width() : kWidth;
  const int h = old ? old->Height() : kHeight;
  slots_.Release(layer.slot);
  layer.slot = slots_.ColourSlot(w, h, layer.r, layer.g, layer.b);
}

// Paints a part into the slot's picture, colour first and then alpha. The part's file is loaded
// anew each time and dropped on return; if it cannot be loaded, the slot stays as it was.
void CScene::DrawPart(int slot, const LayerPart& part) {
  CDirectDrawSurface* target = slots_.Surface(slot);
  if (!target || !target->HasPixels() || part.fileName[0] == '\0' || !pictures_) return;
  CDirectDrawSurface picture;
  if (pictures_->LoadPicture(part.fileName, picture) != 0 || !picture.HasPixels()) return;
  target->InnerAlphaBlt(part.x, part.y, picture.Width(), picture.Height(), &picture, 0, 0);
  // The part's coverage joins the picture's own: a = p + d × (255 − p) / 255.
  if (target->alpha.Empty() || picture.alpha.Empty()) return;
  // The part may hang over any edge, so rows and columns outside the target are skipped. For p =
  // 128 and d = 100 the sum is 128 + 100 × 127 / 255 = 177; it cannot pass 255, since d adds at
  // most 255 − p.
  for (int y = 0; y < picture.Height(); ++y) {
    const int ty = part.y + y;
    if (ty < 0 || ty >= target->alpha.height) continue;
    const uint8_t* src = picture.alpha.Row(y);
    uint8_t* dst = target->alpha.Row(ty);
    for (int x = 0; x < picture.Width(); ++x) {
      const int tx = part.x + x;
      if (tx < 0 || tx >= target->alpha.width) continue;
      dst[tx] = static_cast<uint8_t>(src[x] + dst[tx] * (255 - src[x]) / 255);
    }
  }
}

void CScene::ApplyWash(int slot, const Layer& layer) {
  CDirectDrawSurface* s = slots_.Surface(slot);
  if (s && s->HasPixels() && layer.washA != 0) s->TintAll(layer.washA, layer.washR, layer.washG, layer.washB);
}

// The values are stored even when the layer has no slot. Otherwise the picture is rebuilt first,
// so that a second wash replaces the earlier one instead of tinting on top of it; alpha 0 leaves
// the picture with its part only.
void CScene::Wash(LayerSet& set, int index, int a, int r, int g, int b) {
  Layer& layer = set.layers[index];
  layer.washA = static_cast<uint8_t>(Byte(a));
  layer.washR = static_cast<uint8_t>(Byte(r));
  layer.washG = static_cast<uint8_t>(Byte(g));
  layer.washB = static_cast<uint8_t>(Byte(b));
  layer.washOn = layer.washA != 0 ? 1 : 0;
  set.currentLayer = index;
  if (layer.slot < 0) return;
  ReloadLayer(set, index);
  DrawPart(layer.slot, set.parts[index]);
  ApplyWash(layer.slot, layer);
}

void CScene::SetParts(LayerSet& set, int index, const char* file, int x, int y) {
  LayerPart& part = set.parts[index];
  set.currentLayer = index;
  if (EqualsNoCase(file, "del")) {
    part = LayerPart{};
    return;
  }
  CopyField(part.fileName, sizeof part.fileName, file);
  part.x = x;
  part.y = y;
  Layer& layer = set.layers[index];
  if (layer.slot < 0) return;
  ReloadLayer(set, index);
  DrawPart(layer.slot, part);
  // The reload removed the wash as well, so it is applied again, after the part, and tints both.
  if (layer.washOn) ApplyWash(layer.slot, layer);
}

void CScene::RemoveLayer(LayerSet& set, int index) {
  Layer& layer = set.layers[index];
  if (layer.slot >= 0) slots_.Release(layer.slot);
  layer.slot = -1;
  std::memset(layer.fileName, 0, sizeof layer.fileName);
  layer.r = layer.g = layer.b = 255;
  set.parts[index] = LayerPart{};
}

// Character n lives in layer n + 1, because layer 0 is the background. Character numbers outside
// the set are ignored. Nothing changed here reaches the scene picture before UpDate.
void CScene::ExecuteSceneCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& c) {
  if (!state_) return;
  LayerSet& set = state_->pending;
  auto markSeen = [&](const char* file) {
    if (system_ && pictures_) system_->MarkSeen(pictures_->PictureIndex(file));
  };
  switch (id) {
    case Id::kBgSet:
      LoadLayerPicture(set, 0, c.Arg(0));
      markSeen(c.Arg(0));
      break;
    case Id::kChrSet: {
      const int n = Num(engine, c.Arg(0));
      if (!ValidCharacter(n)) break;
      // A part belongs to the picture it was placed on, so a new picture starts without one.
      set.parts[n + 1] = LayerPart{};
      LoadLayerPicture(set, n + 1, c.Arg(1));
      markSeen(c.Arg(1));
      break;
    }
    case Id::kBgSetColor: {
      Layer& bg = set.layers[0];
      if (bg.slot >= 0) slots_.Release(bg.slot);
      bg.r = static_cast<uint8_t>(Byte(Num(engine, c.Arg(0))));
      bg.g = static_cast<uint8_t>(Byte(Num(engine, c.Arg(1))));
      bg.b = static_cast<uint8_t>(Byte(Num(engine, c.Arg(2))));
      // The empty name marks a colour layer: ReloadLayer and RestoreScene then use r, g and b
      // instead of a file.
      std::memset(bg.fileName, 0, sizeof bg.fileName);
      bg.slot = slots_.ColourSlot(kWidth, kHeight, bg.r, bg.g, bg.b);
      bg.used = 1;
      bg.blitMode = 2;
      bg.rate = 100;
      break;
    }
    case Id::kBgSetXY:
      set.scrollX = Num(engine, c.Arg(0));
      set.scrollY = Num(engine, c.Arg(1));
      break;
    case Id::kChrSetXY: {
      const int n = Num(engine, c.Arg(0));
      if (!ValidCharacter(n)) break;
      Layer& layer = set.layers[n + 1];
      layer.x = Num(engine, c.Arg(1));
      layer.y = Num(engine, c.Arg(2));
      // The count is tested because a missing argument reads as "", which would not give the
      // default of 100.
      layer.rate = c.argumentCount >= 4 ? Num(engine, c.Arg(3)) : 100;
      break;
    }
    case Id::kBgSetRate:
      set.layers[0].rate = EqualsNoCase(c.Arg(0), "Def") ? 100 : Num(engine, c.Arg(0));
      break;
    case Id::kBgSetARGB:
    case Id::kChrSetARGB: {
      const int n = Num(engine, c.Arg(0));
      // Here −1 is allowed and means the background: −1 + 1 is layer 0.
      if (n < -1 || n >= LayerSet::kCharacters) break;
      Wash(set, n + 1, Num(engine, c.Arg(1)), Num(engine, c.Arg(2)), Num(engine, c.Arg(3)), Num(engine, c.Arg(4)));
      break;
    }
    case Id::kChrSetParts: {
      const int n = Num(engine, c.Arg(0));
      if (!ValidCharacter(n)) break;
      SetParts(set, n + 1, c.Arg(1), Num(engine, c.Arg(2)), Num(engine, c.Arg(3)));
      break;
    }
    case Id::kChrSetPry:
      // Every character is first set to −1, which Compose skips, so those left out of the list are
      // hidden. With the arguments 2, 0, character 2 gets priority 1 and character 0 gets priority
      // 2.
      for (int i = 1; i < LayerSet::kLayers; ++i) set.layers[i].priority = -1;
      for (int j = 1; j <= c.argumentCount && j <= LayerSet::kCharacters; ++j) {
        const int who = Num(engine, c.Arg(j - 1));
        if (who >= 0 && who < 5) set.layers[who + 1].priority = j;
      }
      break;
    case Id::kChrDel:
      if (EqualsNoCase(c.Arg(0), "ALL")) {
        for (int i = 1; i < LayerSet::kLayers; ++i) RemoveLayer(set, i);
      } else {
        const int n = Num(engine, c.Arg(0));
        if (ValidCharacter(n)) RemoveLayer(set, n + 1);
      }
      break;
    case Id::kUpDate:
      UpdateScene(&engine, c);
      break;
    case Id::kSatouEffect:
      if (EqualsNoCase(c.Arg(0), "ON")) {
        CopyField(set.effectName, sizeof set.effectName, c.Arg(1));
        set.effectOn = 1;
      } else {
        std::memset(set.effectName, 0, sizeof set.effectName);
        set.effectOn = 0;
      }
      break;
    case Id::kReversal:
      set.mirror = EqualsNoCase(c.Arg(0), "ON") ? 1 : 0;
      break;
    default:
      break;
  }
}

// The match is exact, including case, and the first of two equal entries wins. A colour layer has
// an empty name and so never matches.
const PictureMaskEntry* CScene::FindMask(const char* picture) const {
  for (const PictureMaskEntry& e : maskTable_)
    if (picture[0] != '\0' && std::strcmp(e.picture, picture) == 0) return &e;
  return nullptr;
}

// Draws the layers in the sequence held in set.order, so the set must be sorted beforehand. Layers
// that are unused, hidden or without a picture are passed over.
void CScene::Compose(CDirectDrawSurface* target, LayerSet& set, bool masked) {
  if (!target || !target->HasPixels()) return;
  target->FillRect(0, 0, target->Width(), target->Height(), 0, 0, 0);
  for (int k = 0; k < LayerSet::kLayers; ++k) {
    const int index = set.order[k];
    if (index < 0 || index >= LayerSet::kLayers) continue;
    const Layer& layer = set.layers[index];
    if (!layer.used || layer.priority == -1) continue;
    CDirectDrawSurface* picture = slots_.Surface(layer.slot);
    if (!picture || !picture->HasPixels()) continue;
    // The scroll offset moves every layer, the background included: a layer at x = 100 with
    // scrollX = 40 is drawn at 60.
    const int x = layer.x - set.scrollX;
    const int y = layer.y - set.scrollY;
    const int rate = layer.rate == 0 ? 100 : layer.rate;
    const int mode = layer.blitMode == 2 ? 2 : 0;
    if (rate == 100) {
      target->Blt(x, y, picture->Width(), picture->Height(), picture, 0, 0, mode);
    } else if (mode == 2) {
      // The scale is in 1024ths: a rate of 50 becomes 512, and 150 becomes 1536.
      target->BltScaledAlpha(x, y, picture, rate * 1024 / 100);
    } else if (rate > 0) {
      target->BltScaled(x, y, picture->Width() * rate / 100, picture->Height() * rate / 100, picture);
    }
    if (!masked || !pictures_) continue;
    const PictureMaskEntry* entry = FindMask(layer.fileName);
    if (!entry) continue;
    CGrayMap mask;
    if (pictures_->LoadMask(entry->mask, mask) != 0 || mask.Empty()) continue;
    CDirectDrawSurface cover;
    // The cover is a white box whose alpha is the mask, so the picture is hidden where the mask is
    // bright. Only the area common to mask and cover is copied, which keeps the copy inside both
    // buffers.
    if (cover.CreateInFormat(picture->Width(), picture->Height(), CDirectDrawSurface::kCapsSystemMemory,
                             target->FormatCode()) != 0)
      continue;
    cover.FillRect(0, 0, cover.Width(), cover.Height(), 255, 255, 255);
    for (int row = 0; row < cover.Height() && row < mask.height; ++row)
      std::memcpy(cover.alpha.Row(row), mask.Row(row), static_cast<size_t>(std::min(cover.Width(), mask.width)));
    target->InnerAlphaBlt(x, y, cover.Width(), cover.Height(), &cover, 0, 0);
  }
  if (set.effectOn && set.effectName[0] != '\0' && pictures_) {
    CDirectDrawSurface overlay;
    if (pictures_->LoadPicture(set.effectName, overlay) == 0 && overlay.HasPixels())
      target->BltScreen(0, 0, overlay.Width(), overlay.Height(), &overlay, 0, 0);
  }
  // Mirroring comes last so that the overlay is flipped together with the layers.
  if (set.mirror) target->Mirror();
}

void CScene::ComposeLayers(CDirectDrawSurface* target, LayerSet& set) { Compose(target, set, false); }

void CScene::ComposeMasked(CDirectDrawSurface* target, LayerSet& set) { Compose(target, set, true); }

void CScene::RefreshPreview() {
  if (!state_) return;
  SortLayers(state_->pending);
  previewStale_ = true;
}

// The order matters: both sets are sorted before composing, and the old picture is composed before
// the shown set is overwritten and its slots released.
void CScene::UpdateScene(ScriptEngine* engine, const ParsedCommand& c) {
  if (!state_) return;
  sceneUpdating = 1;
  SortLayers(state_->pending);
  SortLayers(state_->shown);
  const char* kind = c.Arg(0);
  // The scroll kinds read the scene picture as it was while they run; every other kind shows
  // the new picture as the scene picture from now on, so it is composed there once and the
  // transition reads it from there.
  const bool scrolls = EqualsNoCase(kind, "Scroll") || EqualsNoCase(kind, "Scroll2");
  CDirectDrawSurface* newPicture = &scenePicture_;
  if (scrolls || !scenePicture_.HasPixels()) {
    Ensure(newPicture_);
    newPicture = &newPicture_;
  }
  ComposeLayers(newPicture, state_->pending);
  ComposeLayers(&oldPicture_, state_->shown);
  // The shown set takes its own reference to each pending slot and gives up its old ones. After
  // the copy both sets hold the slots, so a later ChrSet on the pending set cannot free a picture
  // still shown.
  for (int i = 0; i < LayerSet::kLayers; ++i) {
    slots_.AddRef(state_->pending.layers[i].slot);
    slots_.Release(state_->shown.layers[i].slot);
  }
  state_->shown = state_->pending;
  // Scroll2 gets the new picture into the scene picture here; Scroll is left out because it still
  // needs the earlier one.
  if (!EqualsNoCase(kind, "Scroll") && newPicture != &scenePicture_ && scenePicture_.HasPixels() &&
      newPicture_.HasPixels())
    scenePicture_.Blt(0, 0, kWidth, kHeight, &newPicture_, 0, 0, 0);
  bool started = false;
  const bool instant = kind[0] == '\0' || EqualsNoCase(kind, "Normal") || (system_ && system_->effectsCut) ||
                       skipMode;
  if (instant) {
    // With no movement to show, the scene jumps to the scroll position in arguments 3 and 4.
    if (EqualsNoCase(kind, "Scroll") || EqualsNoCase(kind, "Scroll2")) {
      state_->shown.scrollX = engine ? Num(*engine, c.Arg(3)) : std::atoi(c.Arg(3));
      state_->shown.scrollY = engine ? Num(*engine, c.Arg(4)) : std::atoi(c.Arg(4));
      ComposeLayers(&scenePicture_, state_->shown);
    }
  } else if (engine && engine->Hooks().transitions) {
    started = engine->Hooks().transitions->StartTransition(*engine, c, &oldPicture_, newPicture);
  }
  // A transition leaves its last frame on the screen until the game screen repaints for its
  // next reason; without one the new picture is shown at the next frame.
  if (!started) {
    // When a transition did start, lowering the flag is left to it.
    sceneUpdating = 0;
    // Scroll was left out of the copy above, so without a transition the scene picture would still
    // be the old one.
    if (EqualsNoCase(kind, "Scroll") && !instant) ComposeLayers(&scenePicture_, state_->shown);
    redrawRequested = 1;
  }
}

void CScene::SetBackgroundPicture(const char* file) {
  if (!state_) return;
  LoadLayerPicture(state_->pending, 0, file);
  // Both sets show the one picture: the shown set shares the pending set's slot, as an UpDate
  // would leave it, instead of loading the picture a second time.
  const Layer& pending = state_->pending.layers[0];
  Layer& shown = state_->shown.layers[0];
  if (shown.slot >= 0) slots_.Release(shown.slot);
  std::memcpy(shown.fileName, pending.fileName, sizeof shown.fileName);
  shown.slot = pending.slot;
  // The shown set needs its own reference, because each set releases its slot separately.
  slots_.AddRef(shown.slot);
  shown.used = 1;
  shown.blitMode = pending.blitMode;
  if (shown.rate == 0) shown.rate = 100;
  SortLayers(state_->shown);
  ComposeLayers(&scenePicture_, state_->shown);
}

// Colour backgrounds are refilled first, then parts and washes are painted on the rebuilt
// pictures, and only then is the scene composed.
void CScene::RestoreScene() {
  if (!state_) return;
  slots_.RebuildFromRecords();
  std::set<int> refilled, done;  // a slot shared by both sets is finished once
  for (LayerSet* set : {&state_->shown, &state_->pending}) {
    Layer& bg = set->layers[0];
    if (bg.fileName[0] == '\0' && refilled.insert(bg.slot).second) {
      if (CDirectDrawSurface* s = slots_.Surface(bg.slot))
        if (s->HasPixels()) s->FillRect(0, 0, s->Width(), s->Height(), bg.r, bg.g, bg.b);
    }
  }
  for (LayerSet* set : {&state_->shown, &state_->pending}) {
    for (int i = 0; i < LayerSet::kLayers; ++i) {
      const Layer& layer = set->layers[i];
      // UpDate leaves both sets on the same slots. Without this test a washed layer on slot 7 in
      // both sets would be tinted twice.
      if (!slots_.Surface(layer.slot) || !done.insert(layer.slot).second) continue;
      if (i > 0) DrawPart(layer.slot, set->parts[i]);
      if (layer.washOn) ApplyWash(layer.slot, layer);
    }
  }
  SortLayers(state_->shown);
  SortLayers(state_->pending);
  ComposeLayers(&scenePicture_, state_->shown);
  previewStale_ = true;
  redrawRequested = 1;
}
