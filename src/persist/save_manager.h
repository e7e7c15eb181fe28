// The save manager: the dialog that lists the save slots, shows the thumbnail and comment of
// the selected one, and saves, loads, deletes, colours, comments, protects and sorts them. Its
// logic speaks to the controls of dialog 114 through the dialog view; the game is reached
// through ISaveTarget.
#pragma once
#include <string>
#include <vector>

#include "persist/save_file.h"
#include "platform/dialog.h"

struct SystemData;

class ISaveTarget {
 public:
  virtual ~ISaveTarget() = default;
  virtual std::string SaveFolder() const = 0;
  // The scene name and the current message text into a new header (time, colour and
  // importance are the manager's).
  virtual void DescribeGame(SlotHeader& header) = 0;
  // Saves the running game with this header (the thumbnail is made here), then writes the
  // read flags and the system data. 1, or 0 when the file could not be written.
  virtual int SaveTo(const std::string& path, const SlotHeader& header) = 0;
  // kLoadDone, kLoadMissing or kLoadDamaged (persist/saved_game.h); the running game is
  // untouched unless the load was done.
  virtual int LoadFrom(const std::string& path) = 0;
};

// Control ids of dialog 114.
enum SaveManagerControl {
  kSaveThumbnail = 1058,
  kSaveComment = 1059,
  kSaveSetComment = 1060,
  kSaveSortImportance = 1061,
  kSaveSortNumber = 1062,
  kSaveSortColour = 1063,
  kSaveSortDate = 1064,
  kSaveList = 1065,
  kSaveSortGroup = 1066,
  kSaveButton = 1067,
  kSaveApply = 1068,
  kSaveDelete = 1069,
  kSaveColour = 1070,
  kSaveBack = 1071,
};

// Dialog 114 as a template (cp932 texts).
const DialogTemplate& SaveManagerDialog();

class CSaveManager : public IDialogLogic {
 public:
  static constexpr int kSlotHeaders = 1024;
  static constexpr int kRowsPerPage = 10;
  static constexpr int kMaxPages = 10;
  static constexpr COLORREF kSavedColour = 0xB4DCDC;
  static constexpr COLORREF kEmptyColour = 0xFFFFFF;
  // Sort keys as stored in the system data.
  enum SortKey { kByNumber = 0, kByDate = 1, kByImportance = 2, kByColour = 3 };

  CSaveManager(ISaveTarget& target, SystemData& system, int loadMode);

  void OnInit(IDialogView& view) override;
  void OnCommand(int id) override;
  void OnListSelection(int id) override;
  void OnListCheck(int id, int row, bool checked) override;
  void OnListActivate(int id, int row) override;
  void OnTextChanged(int id) override;
  void OnKey(int virtualKey) override;
  void OnClose() override;

  // The hue of a colour in degrees (0–360; 0 for greys).
  static int Hue(COLORREF colour);

  int loadMode;
  int loaded = 0;
  int closeAfterSave = 0;
  int pageCount = 1;
  int fileCount = 0;

 private:
  enum class SlotState { kEmpty, kSaved, kDamaged };
  void Scan();
  void FillRows();
  DialogListRow RowContent(int row) const;
  void ShowRow(int row);
  void AddPageIfFull();
  std::vector<int> SelectedSlots() const;
  void RefreshSelection();
  bool AnyProtected(const std::vector<int>& rows) const;
  void Sort(int key, int direction);
  void PressSort(int key);
  void Save(bool closeAfter);
  void Load();
  void Delete();
  void Colour();
  void SetComment();
  bool Ask(const char* text, const char* caption);
  void Warn(const char* text);
  std::string PathOf(int slot) const;

  ISaveTarget& target_;
  SystemData& system_;
  IDialogView* view_ = nullptr;
  std::vector<SlotHeader> slotHeaders_;
  std::vector<SlotState> slotStates_;
  // Row colours and, after sorting, which slot each row stands for.
  std::vector<COLORREF> rowColours_;
  std::vector<int> rowSlots_;
  std::vector<int> deletedRows_;  // rows whose file was deleted show the cleared date text
};
