// The scene behind the message window: the layer commands on the pending set, the
// composition of a set into an 800 × 600 picture, UpDate, and the rebuilding of the pictures
// after a saved game is loaded. The pictures live in the image slot table; the layer sets
// and slot records live in the saved state.
#pragma once
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "script/image_slots.h"
#include "script/script_hooks.h"

struct ScriptState;
struct SystemData;
class IPictureSource;

// "highlight.csv": pictures that are covered in save thumbnails, each with its mask picture.
struct PictureMaskEntry {
  char picture[32] = {};
  char mask[32] = {};
};
// Lines "picture,mask"; no heading; a line shorter than 3 bytes ends the table; at most 365.
std::vector<PictureMaskEntry> ParsePictureMaskTable(const std::string& text);

class CScene : public ISceneExecutor {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kMaxMaskEntries = 365;

  CScene();

  // The state whose layer sets and slot records the scene works on, the pictures, and the
  // system data (seen pictures, the effects switch; may be null).
  void Bind(ScriptState* state, IPictureSource* pictures, SystemData* system);
  // Creates the 800 × 600 scene and old pictures in the display format. 1, or 0. The preview
  // and the separate new picture are made when first needed: the game never shows the
  // preview, and only the Scroll kinds keep a new picture apart from the scene picture.
  int CreateSurfaces();
  void SetMaskTable(std::vector<PictureMaskEntry> table) { maskTable_ = std::move(table); }

  void ExecuteSceneCommand(ScriptEngine& engine, ScriptCommandId id, const ParsedCommand& command) override;

  void ComposeLayers(CDirectDrawSurface* target, LayerSet& set);
  // As ComposeLayers, with the pictures of the mask table covered by their white masks.
  void ComposeMasked(CDirectDrawSurface* target, LayerSet& set);
  // The reaction to a layer command: the pending set sorted; the preview is composed from it
  // when it is next looked at.
  void RefreshPreview();
  // UpDate: the pending set becomes the shown set; a transition starts through the hook
  // unless the kind is "Normal" or empty, effects are cut, or skip mode is on.
  void UpdateScene(ScriptEngine* engine, const ParsedCommand& command);
  // After a load (or at the start of a game): slots, layer pictures, face parts and washes
  // rebuilt from the state, the shown set composed into the scene picture, the pending set
  // into the preview.
  void RestoreScene();
  // The background of both layer sets becomes this picture (a picture sequence ends on it), and
  // the scene picture is composed again.
  void SetBackgroundPicture(const char* file);

  CImageSlotTable& Slots() { return slots_; }
  CDirectDrawSurface& ScenePicture() { return scenePicture_; }
  // The pending set as composed after the last layer command or restore.
  CDirectDrawSurface& Preview();
  // The new picture of the last Scroll or Scroll2 UpDate; the other kinds compose the new
  // picture straight into the scene picture.
  CDirectDrawSurface& NewPicture() { return newPicture_; }
  CDirectDrawSurface& OldPicture() { return oldPicture_; }

  // Raised by UpDate, lowered when no transition was started (or by the transition at its
  // end); while raised the weather is not drawn.
  int sceneUpdating = 0;
  // Set when the game screen must redraw from the scene picture.
  int redrawRequested = 0;
  // The game screen's skip mode (no transitions while it is on).
  int skipMode = 0;

 private:
  void LoadLayerPicture(LayerSet& set, int index, const char* file);
  void ReloadLayer(LayerSet& set, int index);
  void Wash(LayerSet& set, int index, int a, int r, int g, int b);
  void SetParts(LayerSet& set, int index, const char* file, int x, int y);
  void DrawPart(int slot, const LayerPart& part);
  void ApplyWash(int slot, const Layer& layer);
  void RemoveLayer(LayerSet& set, int index);
  void Compose(CDirectDrawSurface* target, LayerSet& set, bool masked);
  const PictureMaskEntry* FindMask(const char* picture) const;
  static bool Ensure(CDirectDrawSurface& surface);

  ScriptState* state_ = nullptr;
  IPictureSource* pictures_ = nullptr;
  SystemData* system_ = nullptr;
  CImageSlotTable slots_;
  CDirectDrawSurface scenePicture_, preview_, newPicture_, oldPicture_;
  std::vector<PictureMaskEntry> maskTable_;
  bool previewStale_ = false;  // the pending set changed since the preview was composed
};
