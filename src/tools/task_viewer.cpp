/*
 * Shows a live snapshot of the task list and the two layer sets, read through the pointers in
 * sources_. Refresh rebuilds both lists and then the details of the selected layer; nothing
 * updates by itself between refreshes. Each layer row is tied to its layer through layerRows_,
 * which FillLayers rebuilds together with the rows, and SelectedLayer turns the list's selection
 * back into a set and an index. The buttons work on that selection, recompose the scene, or show
 * text built from the same sources.
 */
#include "tools/task_viewer.h"

#include <algorithm>
#include <cstdio>

#include "base/task.h"
#include "graphics/surface.h"
#include "platform/messages.h"
#include "script/scene.h"
#include "state/script_state.h"

namespace {

constexpr const char* kCaption = "ﾀｽｸﾋﾞｭｱ";

// Pads to eight digits so that values line up: 255 becomes 0x000000FF.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// A kill request is tested first, so a task that is both suspended and asked to end is reported as
// ending.
std::string TaskStateName(const CTask& task) {
  if (task.killRequested) return "終了要求";
  if (task.suspended) return "停止中";
  return "実行中";
}

// Index 0 is the background and the characters count from zero after it, so index 3 is キャラ2.
std::string LayerName(int index) { return index == 0 ? std::string("背景") : "キャラ" + std::to_string(index - 1); }

// The state texts end each line with CR LF; the last pair is cut so that the message box shows no
// empty line at its end. Text without that ending, including empty text, comes back unchanged.
std::string WithoutLastLineBreak(std::string text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

// A layer in use with a negative priority counts as not drawn. It still gets a row in the list, in
// grey.
bool LayerDrawn(const Layer& layer) { return layer.used && layer.priority >= 0; }

std::string BlendText(const Layer& layer) {
  std::string text = layer.blitMode == 2 ? "αプレーン" : "なし";
  if (layer.washOn) {
    char wash[64];
    std::snprintf(wash, sizeof wash, " / 色 %d,%d,%d α%d", layer.washR, layer.washG, layer.washB, layer.washA);
    text += wash;
  }
  // A rate of 0 or 100 adds no text; another value, such as 150, is shown as 150%.
  if (layer.rate && layer.rate != 100) text += " / 拡大 " + std::to_string(layer.rate) + "%";
  return text;
}

}  // namespace

DialogTemplate CTaskViewer::Template() {
  DialogTemplate t;
  t.id = 107;
  t.caption = kCaption;
  t.width = 712;
  t.height = 520;
  auto add = [&](int id, DialogControlKind kind, const char* text, int x, int y, int w, int h) {
    t.controls.push_back(kind == DialogControlKind::kList ? MakePlainList(id, x, y, w, h)
                                                          : MakeDialogControl(id, kind, text, x, y, w, h));
  };
  add(kTaskList, DialogControlKind::kList, "", 8, 8, 696, 170);
  add(kLayerList, DialogControlKind::kList, "", 8, 186, 360, 240);
  const char* labels[] = {"表示", "透過設定", "Z座標", "XY座標", "参照数", "サーフェイス"};
  // Label and value ids alternate, so row i uses kShownLabel + 2i and kShown + 2i: for i = 2 these
  // are 1114 (kZLabel) and 1115 (kZ), placed at y = 246. The order of labels must therefore follow
  // the order of the ids in ControlId.
  for (int i = 0; i < 6; ++i) {
    add(kShownLabel + 2 * i, DialogControlKind::kLabel, labels[i], 378, 190 + 28 * i, 92, 20);
    add(kShown + 2 * i, DialogControlKind::kLabel, "", 472, 190 + 28 * i, 232, 20);
  }
  add(kRedrawLayers, DialogControlKind::kButton, "ﾚｲﾔｰ再描画", 8, 436, 120, 28);
  add(kShowSurface, DialogControlKind::kButton, "ｻｰﾌｪｲｽ表示", 136, 436, 120, 28);
  add(kShowRender, DialogControlKind::kButton, "ﾚﾝﾀﾞｰ表示", 264, 436, 120, 28);
  add(kRefresh, DialogControlKind::kButton, "更新", 536, 436, 80, 28);
  add(kClose, DialogControlKind::kButton, "閉じる", 624, 436, 80, 28);
  add(kTaskState, DialogControlKind::kButton, "タスク状態を表示", 8, 476, 180, 28);
  add(kRenderState, DialogControlKind::kButton, "レンダー状態を表示", 196, 476, 180, 28);
  return t;
}

void CTaskViewer::OnInit(IDialogView& view) {
  view_ = &view;
  view.SetListColumns(kTaskList, {{"タスク", 360}, {"優先度", 110}, {"状態", 100}, {"所有", 60}});
  view.SetListColumns(kLayerList, {{"組", 44}, {"レイヤー", 70}, {"ファイル", 170}, {"Z", 50}});
  const bool haveScene = sources_.state && sources_.scene;
  view.SetEnabled(kRedrawLayers, haveScene);
  view.SetEnabled(kShowRender, static_cast<bool>(sources_.showSurface));
  // The lists are filled only after their columns are set and view_ is stored, since the fill
  // methods use view_ unchecked.
  Refresh();
  if (sources_.x >= 0 && sources_.y >= 0) {
    int x = sources_.x, y = sources_.y, width = 0, height = 0;
    view.GetFrameSize(width, height);
    // The outer max wins, so a frame larger than the desktop starts at 0 and keeps its top-left
    // corner visible. With a 1920 pixel desktop and a 720 pixel frame, x = 1500 becomes 1200. A
    // desktop size of 0 skips the limit.
    if (sources_.desktopWidth > 0) x = std::max(0, std::min(x, sources_.desktopWidth - width));
    if (sources_.desktopHeight > 0) y = std::max(0, std::min(y, sources_.desktopHeight - height));
    view.SetPosition(x, y);
  }
  view.SetFocus(kClose);
}

// The details come last because they read the selection that FillLayers has just restored.
void CTaskViewer::Refresh() {
  FillTasks();
  FillLayers();
  ShowLayerInfo();
}

void CTaskViewer::FillTasks() {
  std::vector<DialogListRow> rows;
  if (sources_.tasks) {
    // The list is walked from the head on each refresh and no task pointer is kept, so a task that
    // ends later leaves nothing dangling here.
    for (CTask* task = sources_.tasks->Head(); task; task = task->next) {
      DialogListRow row;
      row.cells = {task->name, Hex(task->priority), TaskStateName(*task), task->ownedByManager ? "○" : ""};
      if (task->killRequested || task->suspended) row.textColour = MakeColorRef(128, 128, 128);
      rows.push_back(row);
    }
  }
  view_->SetListRows(kTaskList, rows);
}

void CTaskViewer::FillLayers() {
  const LayerRef* before = SelectedLayer();
  // Copied by value, because the pointer leads into layerRows_, which is cleared next. Index -1
  // matches no layer, so without a selection nothing is selected again.
  const LayerRef keep = before ? *before : LayerRef{false, -1};
  layerRows_.clear();
  std::vector<DialogListRow> rows;
  int select = -1;
  if (sources_.state) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool pending = pass == 1;
      const LayerSet& set = pending ? sources_.state->pending : sources_.state->shown;
      for (int i = 0; i < LayerSet::kLayers; ++i) {
        const Layer& layer = set.layers[i];
        if (!layer.used) continue;
        // The selection follows the layer, not the row number. If pending layer 3 was on row 5 and
        // one shown layer has since gone out of use, it is found again on row 4. The row count is
        // read before the push, so it is this layer's own row.
        if (keep.index == i && keep.pending == pending) select = static_cast<int>(rows.size());
        // Must be pushed once for each row and in the same order, as SelectedLayer uses the row
        // number as an index into this vector.
        layerRows_.push_back({pending, i});
        DialogListRow row;
        row.cells = {pending ? "準備" : "表示", LayerName(i), layer.fileName, std::to_string(layer.priority)};
        if (!LayerDrawn(layer)) row.textColour = MakeColorRef(128, 128, 128);
        if (pending) row.background = MakeColorRef(255, 250, 225);
        rows.push_back(row);
      }
    }
  }
  view_->SetListRows(kLayerList, rows);
  if (select >= 0) view_->SelectListRows(kLayerList, {select});
}

// Returns null without a view, without a selection, or when the row lies outside layerRows_. The
// pointer is good only until the next FillLayers; only the first selected row counts.
const CTaskViewer::LayerRef* CTaskViewer::SelectedLayer() const {
  if (!view_) return nullptr;
  const std::vector<int> rows = view_->SelectedListRows(kLayerList);
  if (rows.empty() || rows[0] < 0 || rows[0] >= static_cast<int>(layerRows_.size())) return nullptr;
  return &layerRows_[static_cast<size_t>(rows[0])];
}

void CTaskViewer::ShowLayerInfo() {
  const LayerRef* ref = SelectedLayer();
  if (!ref || !sources_.state) {
    // Without a selected layer the old values are cleared, so they cannot be taken for those of
    // another layer.
    for (int id : {kShown, kBlend, kZ, kXY, kRefCount, kSurface}) view_->SetText(id, "");
    view_->SetEnabled(kShowSurface, false);
    return;
  }
  const LayerSet& set = ref->pending ? sources_.state->pending : sources_.state->shown;
  const Layer& layer = set.layers[ref->index];
  view_->SetText(kShown, LayerDrawn(layer) ? "する" : "しない");
  view_->SetText(kBlend, BlendText(layer).c_str());
  view_->SetText(kZ, std::to_string(layer.priority).c_str());
  view_->SetText(kXY, (std::to_string(layer.x) + ", " + std::to_string(layer.y)).c_str());
  std::string refCount = "-";
  std::string surface = "なし";
  // The slot number indexes the slot table, so it is checked against both ends first; a layer
  // outside the range keeps "-" and なし.
  if (layer.slot >= 0 && layer.slot < CImageSlotTable::kSlots) {
    const ImageSlotRecord& record = sources_.state->slots[layer.slot];
    refCount = std::to_string(record.refCount);
    surface = "スロット" + std::to_string(layer.slot) + " " + record.fileName;
    // The record comes from the script state but the picture from the scene, so a slot can have a
    // file name and a reference count and still have no picture.
    const CDirectDrawSurface* picture = sources_.scene ? sources_.scene->Slots().Surface(layer.slot) : nullptr;
    if (picture && picture->HasPixels())
      surface += " " + std::to_string(picture->Width()) + "x" + std::to_string(picture->Height());
    else
      surface += " (ピクチャなし)";
  }
  view_->SetText(kRefCount, refCount.c_str());
  view_->SetText(kSurface, surface.c_str());
  view_->SetEnabled(kShowSurface, static_cast<bool>(sources_.showSurface) && layer.slot >= 0);
}

std::string CTaskViewer::TaskStateText() const {
  std::string text;
  if (!sources_.tasks) return text;
  for (const CTask* task = sources_.tasks->Head(); task; task = task->next) {
    text += Hex(task->priority) + " " + task->name + " " + TaskStateName(*task);
    if (task->ownedByManager) text += " (所有)";
    text += "\r\n";
  }
  return text;
}

std::string CTaskViewer::RenderStateText() const {
  std::string text;
  if (const CDirectDrawSurface* back = sources_.backBuffer) {
    const DirtyRect dirty = back->GetDirty();
    char line[160];
    std::snprintf(line, sizeof line, "バックバッファ %dx%d 形式 %d\r\n", back->Width(), back->Height(), back->FormatCode());
    // Appended at once, as the same buffer is reused for the dirty area.
    text += line;
    if (back->IsDirty())
      std::snprintf(line, sizeof line, "更新範囲 (%d, %d)-(%d, %d)\r\n", dirty.left, dirty.top, dirty.right, dirty.bottom);
    else
      std::snprintf(line, sizeof line, "更新範囲 なし\r\n");
    text += line;
  }
  if (const CScene* scene = sources_.scene) {
    text += "画面更新中 " + std::to_string(scene->sceneUpdating) + " / 再描画要求 " + std::to_string(scene->redrawRequested) +
            " / スキップ " + std::to_string(scene->skipMode) + "\r\n";
  }
  if (const ScriptState* state = sources_.state) {
    // Pass 0 is the shown set and pass 1 the pending one, the same order as in the layer list.
    for (int pass = 0; pass < 2; ++pass) {
      const LayerSet& set = pass ? state->pending : state->shown;
      int used = 0;
      for (const Layer& layer : set.layers) used += layer.used ? 1 : 0;
      text += std::string(pass ? "準備" : "表示") + ": レイヤー " + std::to_string(used) + " / スクロール " +
              std::to_string(set.scrollX) + ", " + std::to_string(set.scrollY) + " / 反転 " + std::to_string(set.mirror);
      if (set.effectOn) text += " / 効果 " + std::string(set.effectName);
      text += "\r\n";
    }
    int slots = 0;
    // A slot counts as used while its reference count is above zero, whether or not it has a
    // picture.
    for (const ImageSlotRecord& record : state->slots) slots += record.refCount > 0 ? 1 : 0;
    text += "使用中のスロット " + std::to_string(slots) + " / " + std::to_string(CImageSlotTable::kSlots) + "\r\n";
  }
  return text;
}

void CTaskViewer::OnListSelection(int id) {
  if (id == kLayerList) ShowLayerInfo();
}

void CTaskViewer::OnCommand(int id) {
  switch (id) {
    case kRedrawLayers:
      if (sources_.state && sources_.scene) {
        // The shown set is composed into the scene picture again and the game screen draws it;
        // the pending set goes into the preview.
        SortLayers(sources_.state->shown);
        sources_.scene->ComposeLayers(&sources_.scene->ScenePicture(), sources_.state->shown);
        sources_.scene->RefreshPreview();
        sources_.scene->redrawRequested = 1;
      }
      // Runs even when there was no scene to redraw, so the lists are current either way.
      Refresh();
      break;
    case kShowSurface: {
      const LayerRef* ref = SelectedLayer();
      if (!ref || !sources_.state || !sources_.showSurface) {
        view_->MessageBox("レイヤーを選んでください", kCaption, MB_OK);
        return;
      }
      // The row holds only the set and the index, so the layer is read anew and the picture is the
      // one its slot holds now, even if the list is older.
      const LayerSet& set = ref->pending ? sources_.state->pending : sources_.state->shown;
      const Layer& layer = set.layers[ref->index];
      const CDirectDrawSurface* picture = sources_.scene ? sources_.scene->Slots().Surface(layer.slot) : nullptr;
      sources_.showSurface(picture, std::string(ref->pending ? "準備 " : "表示 ") + LayerName(ref->index) + " " + layer.fileName);
      break;
    }
    case kShowRender:
      if (sources_.showSurface) sources_.showSurface(sources_.backBuffer, "レンダー");
      break;
    case kRefresh:
      Refresh();
      break;
    case kTaskState:
      view_->MessageBox(WithoutLastLineBreak(TaskStateText()).c_str(), "タスク状態", MB_OK);
      break;
    case kRenderState:
      view_->MessageBox(WithoutLastLineBreak(RenderStateText()).c_str(), "レンダー状態", MB_OK);
      break;
    case kClose:
      view_->EndDialog(IDCANCEL);
      break;
    default:
      break;
  }
}

void CTaskViewer::OnClose() { view_->EndDialog(IDCANCEL); }
