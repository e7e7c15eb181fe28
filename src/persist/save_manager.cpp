/*
 * Runs the dialog in which the player saves, loads, deletes, sorts, colours and comments on save
 * slots. Headers and states are indexed by slot number, while two parallel row arrays say which
 * slot and colour each list row shows; sorting rearranges only the row arrays. Opening the dialog
 * stores the view, scans the folder, fills the rows and sorts them, and the other handlers depend
 * on that having happened. Actions turn selected rows into slots, change the file and the slot
 * data, then redraw the rows and refresh the selection panel.
 */
#include "persist/save_manager.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "persist/saved_game.h"
#include "persist/system_data.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

// Shown for damaged slots and for empty ones whose header has no date.
constexpr char kEmptyDate[] = "0000 00/00 00:00";
// Put into the header of a slot that was just deleted, so its row differs from one found empty
// until the folder is scanned again.
constexpr char kDeletedDate[] = "0000/00/00/00:00";
constexpr char kNoData[] = "NO DATA";
constexpr char kDamaged[] = "データ破損";
constexpr char kWarningCaption[] = "警告！";

DialogControlSpec Control(int id, DialogControlKind kind, const char* text, int x, int y, int w, int h,
                          const char* tooltip = "", int group = 0) {
  DialogControlSpec c = MakeDialogControl(id, kind, text, x, y, w, h);
  c.tooltip = tooltip;
  c.group = group;
  return c;
}

}  // namespace

// Built on the first call and shared afterwards. The caption and some button texts are only
// starting values, which OnInit replaces according to the mode.
const DialogTemplate& SaveManagerDialog() {
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.id = 114;
    t.caption = "セーブするファイルを選択して下さい";
    t.width = 572;
    t.height = 392;
    using K = DialogControlKind;
    t.controls = {
        Control(kSaveSortGroup, K::kGroup, "ソート", 10, 292, 412, 46),
        Control(kSaveList, K::kList, "", 10, 10, 412, 276),
        Control(kSaveThumbnail, K::kPicture, "", 434, 10, 130, 98),
        Control(kSaveComment, K::kEdit, "", 434, 116, 130, 134, "コメント入力領域"),
        Control(kSaveSetComment, K::kButton, "コメントを設定", 434, 256, 130, 28, "コメントを決定"),
        Control(kSaveSortImportance, K::kRadio, "重要度", 20, 310, 90, 22, "重要度順に並び替え", 1),
        Control(kSaveSortNumber, K::kRadio, "番号", 120, 310, 90, 22, "番号順に並び替え", 1),
        Control(kSaveSortColour, K::kRadio, "色", 220, 310, 90, 22, "設定色順に並び替え", 1),
        Control(kSaveSortDate, K::kRadio, "ｼｽﾃﾑ時間", 320, 310, 96, 22, "日付順に並び替え", 1),
        Control(kSaveButton, K::kButton, "保存", 10, 350, 100, 30, "データを保存してゲームに戻る"),
        Control(kSaveApply, K::kButton, "適用", 122, 350, 100, 30, "データを保存"),
        Control(kSaveDelete, K::kButton, "削除", 234, 350, 100, 30, "選択中のデータを削除"),
        Control(kSaveColour, K::kButton, "色の変更", 346, 350, 100, 30, "データの色を設定"),
        Control(kSaveBack, K::kButton, "戻る", 464, 350, 100, 30, "戻る"),
    };
    // Index 3 is the comment box, so the order of the list above matters here. It starts read-only
    // and RefreshSelection unlocks it for a single saved slot.
    t.controls[3].multiLine = true;
    t.controls[3].readOnly = true;
    return t;
  }();
  return dialog;
}

CSaveManager::CSaveManager(ISaveTarget& target, SystemData& system, int mode)
    : loadMode(mode), target_(target), system_(system) {}

// The hue in whole degrees from 0 to 359, with red in the lowest byte. Greys have no hue and give
// 0, the same as pure red. For 0xFF00FF red is the first match: 60 * (0 - 255) / 255 = -60, which
// becomes 300.
int CSaveManager::Hue(COLORREF c) {
  int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high == low) return 0;
  int d = high - low, hue;
  if (high == r) hue = 60 * (g - b) / d;
  else if (high == g) hue = 120 + 60 * (b - r) / d;
  else hue = 240 + 60 * (r - g) / d;
  return hue < 0 ? hue + 360 : hue;
}

std::string CSaveManager::PathOf(int slot) const { return SaveFilePath(target_.SaveFolder(), slot); }

// The view is kept for all later handlers. Scan must come before FillRows, which needs the page
// count and slot states, and Sort needs the filled rows.
void CSaveManager::OnInit(IDialogView& view) {
  view_ = &view;
  if (loadMode) {
    view.SetCaption("ロードするファイルを選択して下さい");
    view.SetText(kSaveButton, "ロード");
    view.SetVisible(kSaveApply, false);
    view.SetTooltip(kSaveApply, "データを読込");
  } else {
    view.SetCaption("セーブするファイルを選択して下さい");
    view.SetText(kSaveButton, "セーブ");
    view.SetTooltip(kSaveApply, "データを保存");
  }
  view.SetListColumns(kSaveList, {{"NO", 50}, {"ｾｰﾌﾞ日付", 115}, {"ｼﾅﾘｵ名", 210}});
  Scan();
  FillRows();
  int direction = system_.saveSortDirection ? 1 : 0;
  // The stored key comes from the system data and indexes a table of four radio buttons in Sort,
  // so it is forced into 0 to 3.
  int key = std::clamp(static_cast<int>(system_.saveSortKey), 0, 3);
  Sort(key, direction);
  RefreshSelection();
}

// Rebuilds everything known about the slots from the folder. A folder that cannot be opened leaves
// all slots empty on one page.
void CSaveManager::Scan() {
  slotHeaders_.assign(kSlotHeaders, SlotHeader{});
  slotStates_.assign(kSlotHeaders, SlotState::kEmpty);
  fileCount = 0;
  pageCount = 1;
  const std::string folder = target_.SaveFolder();
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // A temporary file left by a write that never finished.
      if (name.rfind("File", 0) == 0 && name.find(".sav.tmp") != std::string::npos &&
          SlotFromFileName(name.substr(0, name.find(".tmp"))) > 0) {
        // Removed only when the part before ".tmp" is a valid slot file name: "File12.sav.tmp"
        // gives slot 12, while "Filex.sav.tmp" gives 0 and is left alone.
        std::remove(JoinPath(folder, name).c_str());
        continue;
      }
      int slot = SlotFromFileName(name);
      if (slot <= 0) continue;
      SaveHeaderBlock header;
      int result = ReadSlotHeader(JoinPath(folder, name), header);
      // A file that cannot be read leaves its slot empty. A damaged one is counted and keeps its
      // place, so the player can see and delete it.
      if (result == kSaveFileMissing) continue;
      slotHeaders_[slot] = header.slot;
      slotStates_[slot] = result == kSaveFileOk ? SlotState::kSaved : SlotState::kDamaged;
      ++fileCount;
      // Enough pages to reach the highest slot in use: slot kRowsPerPage is still on page 1, and
      // the next slot opens page 2.
      pageCount = std::max(pageCount, (slot - 1) / kRowsPerPage + 1);
    }
    closedir(dir);
  }
  // One more page when each row has a file, so that an empty row remains to save into, up to
  // kMaxPages.
  if (fileCount >= kRowsPerPage * pageCount) ++pageCount;
  pageCount = std::min(pageCount, kMaxPages);
}

// Builds a row purely from the slot and row arrays, so these must be up to date before a row is
// drawn.
DialogListRow CSaveManager::RowContent(int row) const {
  const int slot = rowSlots_[row];
  const SlotHeader& h = slotHeaders_[slot];
  DialogListRow content;
  content.cells.push_back(std::to_string(slot));
  switch (slotStates_[slot]) {
    case SlotState::kSaved:
      content.cells.push_back(h.dateText);
      content.cells.push_back(h.sceneName);
      content.checked = h.important != 0;
      break;
    case SlotState::kDamaged:
      content.cells.push_back(kEmptyDate);
      content.cells.push_back(kDamaged);
      break;
    case SlotState::kEmpty:
      // An empty slot has a date text only after Delete has put one there.
      content.cells.push_back(h.dateText[0] ? h.dateText : kEmptyDate);
      content.cells.push_back(kNoData);
      break;
  }
  content.background = rowColours_[row];
  // The inverse of the background, limited to 24 bits: on 0xFF0000 the text is 0x00FFFF.
  content.textColour = ~rowColours_[row] & 0xFFFFFF;
  return content;
}

// Puts the rows back into slot order, row 0 showing slot 1, which drops any earlier sorting. The
// slot arrays must have more than pageCount * kRowsPerPage entries, as slot numbers start at 1.
void CSaveManager::FillRows() {
  const int rows = pageCount * kRowsPerPage;
  rowSlots_.resize(rows);
  rowColours_.resize(rows);
  for (int r = 0; r < rows; ++r) {
    rowSlots_[r] = r + 1;
    // The header colour counts only for a saved slot, since a damaged header may hold any value.
    rowColours_[r] = slotStates_[r + 1] == SlotState::kSaved ? slotHeaders_[r + 1].colour : kEmptyColour;
  }
  std::vector<DialogListRow> contents;
  for (int r = 0; r < rows; ++r) contents.push_back(RowContent(r));
  view_->SetListRows(kSaveList, contents);
}

void CSaveManager::ShowRow(int row) { view_->SetListRow(kSaveList, row, RowContent(row)); }

// Called after a save has raised the file count. The new rows go to the end whatever the current
// sorting, and since sorting only permutes existing slots, the appended numbers cannot repeat one:
// going from one page to two, the first new slot is kRowsPerPage + 1.
void CSaveManager::AddPageIfFull() {
  if (fileCount < kRowsPerPage * pageCount || pageCount >= kMaxPages) return;
  std::vector<int> selected = SelectedSlots();
  ++pageCount;
  const int first = static_cast<int>(rowSlots_.size());
  for (int r = first; r < pageCount * kRowsPerPage; ++r) {
    int slot = (pageCount - 1) * kRowsPerPage + (r - first) + 1;
    rowSlots_.push_back(slot);
    rowColours_.push_back(slotStates_[slot] == SlotState::kSaved ? slotHeaders_[slot].colour : kEmptyColour);
  }
  std::vector<DialogListRow> contents;
  for (size_t r = 0; r < rowSlots_.size(); ++r) contents.push_back(RowContent(static_cast<int>(r)));
  view_->SetListRows(kSaveList, contents);
  (void)selected;
}

// The view knows only row positions, which change with each sort; slot numbers stay valid across
// it.
std::vector<int> CSaveManager::SelectedSlots() const {
  std::vector<int> slots;
  for (int row : view_->SelectedListRows(kSaveList))
    if (row >= 0 && static_cast<size_t>(row) < rowSlots_.size()) slots.push_back(rowSlots_[row]);
  return slots;
}

// Takes row positions, not slot numbers. Only saved slots can count as protected.
bool CSaveManager::AnyProtected(const std::vector<int>& rows) const {
  for (int row : rows)
    if (row >= 0 && static_cast<size_t>(row) < rowSlots_.size() && slotStates_[rowSlots_[row]] == SlotState::kSaved &&
        slotHeaders_[rowSlots_[row]].important)
      return true;
  return false;
}

// The comment and thumbnail of a single selected slot; saving only into one unprotected row.
void CSaveManager::RefreshSelection() {
  std::vector<int> rows = view_->SelectedListRows(kSaveList);
  const bool one = rows.size() == 1;
  // Slot 0 stands for no single selection and is never looked up, because the test for a single
  // row comes first.
  const int slot = one ? rowSlots_[rows[0]] : 0;
  const bool saved = one && slotStates_[slot] == SlotState::kSaved;
  view_->SetText(kSaveComment, saved ? slotHeaders_[slot].text : "");
  view_->SetReadOnly(kSaveComment, !saved);
  // Stays off until OnTextChanged finds a text that differs from the stored one.
  view_->SetEnabled(kSaveSetComment, false);
  SaveHeaderBlock header;
  // The scan keeps no thumbnails, so the picture is read from the file for each new selection.
  if (saved && ReadSlotHeader(PathOf(slot), header) == kSaveFileOk)
    view_->SetPicture(kSaveThumbnail, header.thumbnail, save_layout::kThumbnailWidth, save_layout::kThumbnailHeight);
  else
    view_->SetPicture(kSaveThumbnail, nullptr, 0, 0);
  if (!loadMode) {
    // No selection also leaves the buttons on; Save then tells the player that nothing is
    // selected.
    const bool canSave = rows.size() <= 1 && !AnyProtected(rows);
    view_->SetEnabled(kSaveButton, canSave);
    view_->SetEnabled(kSaveApply, canSave);
  }
}

void CSaveManager::OnListSelection(int id) {
  if (id == kSaveList) RefreshSelection();
}

// Ticking a row that belongs to the selection applies to all selected rows, ticking another row to
// that one alone.
void CSaveManager::OnListCheck(int id, int row, bool checked) {
  if (id != kSaveList || row < 0 || static_cast<size_t>(row) >= rowSlots_.size()) return;
  std::vector<int> rows = view_->SelectedListRows(kSaveList);
  if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows = {row};
  for (int r : rows) {
    const int slot = rowSlots_[r];
    // Only a saved game can be protected: the tick of an empty or damaged row goes back.
    if (slotStates_[slot] == SlotState::kSaved) {
      slotHeaders_[slot].important = checked ? 1 : 0;
      WriteSlotHeader(PathOf(slot), slotHeaders_[slot]);
    }
    // Redrawn for each row, so the box shows the stored value even where the tick was refused.
    ShowRow(r);
  }
  // Changed protection also changes whether the save buttons may be used.
  RefreshSelection();
}

void CSaveManager::OnListActivate(int id, int) {
  if (id != kSaveList) return;
  if (loadMode) Load();
  else Save(true);
}

// Typing a change and then undoing it switches the button off again, because the box is compared
// with the stored text each time.
void CSaveManager::OnTextChanged(int id) {
  if (id != kSaveComment) return;
  std::vector<int> slots = SelectedSlots();
  bool differs = slots.size() == 1 && slotStates_[slots[0]] == SlotState::kSaved &&
                 view_->Text(kSaveComment) != slotHeaders_[slots[0]].text;
  view_->SetEnabled(kSaveSetComment, differs);
}

void CSaveManager::SetComment() {
  std::vector<int> slots = SelectedSlots();
  if (slots.size() != 1 || slotStates_[slots[0]] != SlotState::kSaved) return;
  SlotHeader& h = slotHeaders_[slots[0]];
  // AppendHeaderText adds behind the existing text, so the old comment has to be cleared first. A
  // comment that is too long is cut there.
  std::memset(h.text, 0, sizeof h.text);
  AppendHeaderText(h, view_->Text(kSaveComment));
  if (!WriteSlotHeader(PathOf(slots[0]), h)) Warn("保存に失敗しました");
  view_->SetEnabled(kSaveSetComment, false);
}

void CSaveManager::OnCommand(int id) {
  switch (id) {
    case kSaveButton:
      if (loadMode) Load();
      else Save(true);
      break;
    case kSaveApply:
      // The button is hidden when loading, and its command does nothing in that mode.
      if (!loadMode) Save(false);
      break;
    case kSaveDelete: Delete(); break;
    case kSaveColour: Colour(); break;
    case kSaveBack: view_->EndDialog(IDCANCEL); break;
    case kSaveSetComment: SetComment(); break;
    case kSaveSortNumber: PressSort(kByNumber); break;
    case kSaveSortDate: PressSort(kByDate); break;
    case kSaveSortImportance: PressSort(kByImportance); break;
    case kSaveSortColour: PressSort(kByColour); break;
    default: break;
  }
}

void CSaveManager::OnKey(int vk) {
  switch (vk) {
    case VK_RETURN:
      if (loadMode) Load();
      else Save(true);
      break;
    case VK_DELETE: Delete(); break;
    case VK_ESCAPE: view_->EndDialog(IDCANCEL); break;
    default: break;
  }
}

void CSaveManager::OnClose() { view_->EndDialog(IDCANCEL); }

// Cancel is the default button, so pressing Return without reading does not confirm. Any answer
// other than OK counts as no.
bool CSaveManager::Ask(const char* text, const char* caption) {
  return view_->MessageBox(text, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

void CSaveManager::Warn(const char* text) { view_->MessageBox(text, kWarningCaption, MB_OK | MB_ICONWARNING); }

// A new key starts in direction 0, and pressing the current key again flips it. The direction must
// be worked out before Sort, which overwrites the stored key.
void CSaveManager::PressSort(int key) {
  int direction = key == system_.saveSortKey ? (system_.saveSortDirection ? 0 : 1) : 0;
  Sort(key, direction);
}

// Orders the rows by the key, keeping each row's texts, check box, colour and selection; ties
// keep their order, and rows without a saved game stay after the others when sorted by date.
void CSaveManager::Sort(int key, int direction) {
  // Kept in the system data, from which OnInit takes the order when the dialog is next opened.
  system_.saveSortKey = key;
  system_.saveSortDirection = direction;
  static const int radios[] = {kSaveSortNumber, kSaveSortDate, kSaveSortImportance, kSaveSortColour};
  view_->SetChecked(radios[key], true);
  // Remembered as slots, since the row positions are about to change.
  std::vector<int> selected = SelectedSlots();
  std::vector<size_t> order(rowSlots_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto saved = [&](size_t row) { return slotStates_[rowSlots_[row]] == SlotState::kSaved; };
  auto less = [&](size_t a, size_t b) {
    const SlotHeader& ha = slotHeaders_[rowSlots_[a]];
    const SlotHeader& hb = slotHeaders_[rowSlots_[b]];
    switch (key) {
      case kByDate: {
        if (saved(a) != saved(b)) return false;  // handled below
        // Comparing text gives time order because the fields run from year to minute and are
        // zero-padded, as long as years have four digits.
        return std::strcmp(ha.dateText, hb.dateText) < 0;
      }
      // False sorts before true, so protected games come last in direction 0 and first in
      // direction 1.
      case kByImportance: return (saved(a) && ha.important) < (saved(b) && hb.important);
      // Uses the row's background, so empty and damaged rows take part with the colour for empty
      // rows.
      case kByColour: return Hue(rowColours_[a]) < Hue(rowColours_[b]);
      default: return rowSlots_[a] < rowSlots_[b];
    }
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Decided before the direction is looked at, which keeps rows without a saved game at the
    // bottom both ways.
    if (key == kByDate && saved(a) != saved(b)) return saved(a);
    // Reversed by swapping the arguments, not by negating the result: equal rows must compare
    // false both ways, or the sort's ordering rule would be broken.
    return direction ? less(b, a) : less(a, b);
  });
  // Collected in new arrays because the order refers to old positions; writing in place would
  // overwrite entries still to be read.
  std::vector<int> slots(order.size());
  std::vector<COLORREF> colours(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    slots[i] = rowSlots_[order[i]];
    colours[i] = rowColours_[order[i]];
  }
  rowSlots_ = slots;
  rowColours_ = colours;
  std::vector<DialogListRow> contents;
  std::vector<int> selectedRows;
  for (size_t r = 0; r < rowSlots_.size(); ++r) {
    contents.push_back(RowContent(static_cast<int>(r)));
    // A row is selected again when its slot was selected before, wherever it has moved.
    if (std::find(selected.begin(), selected.end(), rowSlots_[r]) != selected.end())
      selectedRows.push_back(static_cast<int>(r));
  }
  view_->SetListRows(kSaveList, contents);
  view_->SelectListRows(kSaveList, selectedRows);
}

// Asks, checks the selection and the protection, and only then prepares the header and writes.
// Slot data and rows change after a successful write only, and each earlier return leaves the
// dialog open.
void CSaveManager::Save(bool closeAfter) {
  closeAfterSave = closeAfter ? 1 : 0;
  if (!Ask("セーブしてもよろしいですか", "セーブ")) return;
  std::vector<int> rows = view_->SelectedListRows(kSaveList);
  if (rows.size() != 1) {
    Warn("データが選択されていません");
    return;
  }
  const int row = rows[0];
  const int slot = rowSlots_[row];
  if (AnyProtected(rows)) {
    Warn("重要度保護がかかっていますので上書きが出来ません。重要度チェックをはずしてから再度上書きしてください。");
    return;
  }
  SlotHeader header;
  StampLocalTime(header);
  header.colour = kSavedColour;
  header.important = 0;
  // Comes after the defaults above, so whatever it sets in the header stands.
  target_.DescribeGame(header);
  MakeDirectory(target_.SaveFolder());
  const std::string path = PathOf(slot);
  // Taken from the disk before writing. It decides both whether to ask about overwriting and
  // whether the file count grows, so replacing a damaged file, already counted, adds nothing.
  const bool exists = FileExists(path);
  if (exists && !Ask("上書きしてよろしいですか。", "保存")) return;
  // Set before the attempt, so it names this slot even when the write fails.
  system_.reserved10768 = slot;
  if (!target_.SaveTo(path, header)) {
    view_->MessageBox("保存に失敗しました", "ERROR", MB_OK | MB_ICONERROR);
    return;
  }
  if (!exists) ++fileCount;
  slotHeaders_[slot] = header;
  slotStates_[slot] = SlotState::kSaved;
  rowColours_[row] = kSavedColour;
  ShowRow(row);
  // Needs the new count and state, and must come before the search below so that an empty row on a
  // new page can be found.
  AddPageIfFull();
  for (size_t r = 0; r < rowSlots_.size(); ++r)
    if (slotStates_[rowSlots_[r]] == SlotState::kEmpty) {
      // Moves on to the first empty row in display order, so that applying again goes to a fresh
      // slot instead of the one just written.
      view_->SelectListRows(kSaveList, {static_cast<int>(r)});
      break;
    }
  RefreshSelection();
  if (closeAfter) view_->EndDialog(IDOK);
}

void CSaveManager::Load() {
  if (!Ask("ロードしてもよろしいですか", "ロード")) return;
  std::vector<int> slots = SelectedSlots();
  // An empty slot is treated like no selection.
  if (slots.size() != 1 || slotStates_[slots[0]] == SlotState::kEmpty) {
    Warn("データが選択されていません");
    return;
  }
  system_.reserved10768 = slots[0];
  // A slot found damaged by the scan is reported without trying to load it.
  int result = slotStates_[slots[0]] == SlotState::kDamaged ? kLoadDamaged : target_.LoadFrom(PathOf(slots[0]));
  if (result == kLoadDone) {
    loaded = 1;
    view_->EndDialog(IDOK);
  } else if (result == kLoadDamaged) {
    view_->MessageBox("データが破損しています", "ERROR", MB_OK | MB_ICONERROR);
  } else {
    Warn("データが選択されていません");
  }
}

// Protection is checked over the whole selection before anything is removed, so one protected row
// stops the deletion of all.
void CSaveManager::Delete() {
  std::vector<int> rows = view_->SelectedListRows(kSaveList);
  if (rows.empty()) return;
  if (AnyProtected(rows)) {
    Warn("重要度保護がかかっていますので削除が出来ません。\n重要度チェックをはずしてから再度上書きしてください。");
    return;
  }
  if (!Ask("本当に削除してよろしいですか。", "削除")) return;
  for (int row : rows) {
    const int slot = rowSlots_[row];
    // Only the slot's own file, by the name built here, is ever removed.
    if (slotStates_[slot] != SlotState::kEmpty && std::remove(PathOf(slot).c_str()) == 0) --fileCount;
    slotHeaders_[slot] = SlotHeader{};
    // Sixteen characters and the zero fit the 18-byte field.
    std::strcpy(slotHeaders_[slot].dateText, kDeletedDate);
    slotStates_[slot] = SlotState::kEmpty;
    rowColours_[row] = kEmptyColour;
    ShowRow(row);
  }
  RefreshSelection();
}

// Protection does not prevent recolouring. The rows keep their places even when sorted by colour,
// until the next sort.
void CSaveManager::Colour() {
  std::vector<int> rows = view_->SelectedListRows(kSaveList);
  if (rows.empty()) return;
  COLORREF custom[16];
  std::fill(custom, custom + 16, kEmptyColour);
  COLORREF chosen = kEmptyColour;
  if (!view_->ChooseColour(kEmptyColour, custom, chosen)) return;
  for (int row : rows) {
    const int slot = rowSlots_[row];
    // An empty slot has no header to keep a colour in.
    if (slotStates_[slot] != SlotState::kSaved) continue;
    // Limited to 24 bits because a header with a larger colour value is taken as damaged when it
    // is read back.
    slotHeaders_[slot].colour = chosen & 0xFFFFFF;
    WriteSlotHeader(PathOf(slot), slotHeaders_[slot]);
    rowColours_[row] = chosen & 0xFFFFFF;
    ShowRow(row);
  }
}
