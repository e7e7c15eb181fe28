// The task viewer (dialog 107): every task of the frame loop in running order with its priority
// and state; every layer in use of the shown and the pending set, with the information of the
// selected one; and the buttons that redraw the layers, show the selected layer's picture or the
// rendered screen in the surface view, refresh the lists, and describe the tasks or the renderer.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"

class CTaskManager;
class CScene;
class CDirectDrawSurface;
struct ScriptState;

class CTaskViewer : public IDialogLogic {
 public:
  enum ControlId {
    kTaskList = 1100,
    kLayerList = 1101,
    kShownLabel = 1110,
    kShown = 1111,
    kBlendLabel = 1112,
    kBlend = 1113,
    kZLabel = 1114,
    kZ = 1115,
    kXYLabel = 1116,
    kXY = 1117,
    kRefLabel = 1118,
    kRefCount = 1119,
    kSurfaceLabel = 1120,
    kSurface = 1121,
    kRedrawLayers = 1130,
    kShowSurface = 1131,
    kShowRender = 1132,
    kRefresh = 1133,
    kClose = 2,
    kTaskState = 1134,
    kRenderState = 1135,
  };

  struct Sources {
    CTaskManager* tasks = nullptr;
    ScriptState* state = nullptr;
    CScene* scene = nullptr;
    CDirectDrawSurface* backBuffer = nullptr;
    // Opens the surface view on a picture (null: nothing to show) with its title.
    std::function<void(const CDirectDrawSurface*, const std::string&)> showSurface;
    // Where the viewer opens: the outer top-left corner in desktop pixels; negative for the
    // host's default place. The viewer is kept inside the desktop when its size is known.
    int x = -1, y = -1;
    int desktopWidth = 0, desktopHeight = 0;
  };

  explicit CTaskViewer(Sources sources) : sources_(std::move(sources)) {}

  static DialogTemplate Template();

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnListSelection(int id) override;
  void OnClose() override;

  // The texts of タスク状態を表示 and レンダー状態を表示 (cp932, lines ending in CR LF).
  std::string TaskStateText() const;
  std::string RenderStateText() const;

 private:
  struct LayerRef {
    bool pending = false;
    int index = 0;
  };
  void Refresh();
  void FillTasks();
  void FillLayers();
  void ShowLayerInfo();
  const LayerRef* SelectedLayer() const;

  Sources sources_;
  IDialogView* view_ = nullptr;
  std::vector<LayerRef> layerRows_;
};
