/*
 * Turns a DialogTemplate into Qt widgets and carries events between them and an IDialogLogic.
 * Build() makes and connects the widgets, and Open() then hands the view to the logic, which fills
 * it through the setters. Signals reach the logic only while updating_ is 0, so the setters raise
 * it around changes that would otherwise echo back. Click(), TypeText(), TickRow() and their like
 * act as the player would and do let the logic hear of it; they refuse once EndDialog() has set
 * ended_. Texts are CP932 on the logic's side and Unicode in the widgets.
 */
#include "platform/qt/qt_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>

#include "platform/dialog_controls.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/qt/qt_key_map.h"

namespace {

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }
std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

// The engine's texts break lines with CR LF; Qt's edits with LF.
QString EditText(const std::string& cp932) { return FromCp932(cp932).replace("\r\n", "\n"); }
// Works on a copy because replace() changes the string in place; "a\nb" goes back as "a\r\nb", the
// reverse of EditText().
std::string EngineText(const QString& edit) {
  QString text = edit;
  return ToCp932(text.replace("\n", "\r\n"));
}

// A COLORREF has red in its lowest byte: 0x0000FF is pure red, where QColor's usual 0xRRGGBB form
// would make it blue.
QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
COLORREF FromQColor(const QColor& c) { return MakeColorRef(c.red(), c.green(), c.blue()); }

// Holds back the widgets' signals while the logic itself changes them.
struct Updating {
  // A count and not a flag, so that the end of an inner scope does not let signals through while
  // an outer one is still open.
  explicit Updating(int& counter) : counter_(counter) { ++counter_; }
  ~Updating() { --counter_; }
  int& counter_;
};

}  // namespace

// Only builds the widgets; the logic is not called before Open(). It is used by every later
// signal, so it must outlive the view.
QtDialogView::QtDialogView(const DialogTemplate& dialog, IDialogLogic& logic, MessageBoxFn messageBox,
                           ChooseColourFn chooseColour, QWidget* parent)
    : QDialog(parent), logic_(logic), messageBox_(std::move(messageBox)), chooseColour_(std::move(chooseColour)) {
  Build(dialog);
}

void QtDialogView::Build(const DialogTemplate& dialog) {
  setObjectName(QString("dialog%1").arg(dialog.id));
  SetCaption(dialog.caption.c_str());
  setFixedSize(dialog.width, dialog.height);
  // Lasts to the end of Build(), so nothing that happens during the set-up is reported before the
  // logic has had its OnInit().
  Updating updating(updating_);
  for (const DialogControlSpec& spec : dialog.controls) {
    Control c;
    c.spec = spec;
    QString text = FromCp932(spec.text);
    switch (spec.kind) {
      case DialogControlKind::kButton: c.widget = new QPushButton(text, this); break;
      case DialogControlKind::kRadio: {
        auto* radio = new QRadioButton(text, this);
        // All radio buttons here share one parent, and Qt would make them a single exclusive set.
        // A QButtonGroup for each group number keeps the sets apart; group 0 means a button that
        // stands alone and may be switched off again.
        if (spec.group != 0) {
          QButtonGroup*& group = groups_[spec.group];
          // The map's entry starts as null, so the first button of a group creates it; the dialog
          // owns the group.
          if (!group) group = new QButtonGroup(this);
          group->addButton(radio);
        } else {
          radio->setAutoExclusive(false);
        }
        c.widget = radio;
        break;
      }
      case DialogControlKind::kCheck: c.widget = new QCheckBox(text, this); break;
      case DialogControlKind::kEdit:
        if (spec.multiLine) {
          auto* edit = new QPlainTextEdit(this);
          edit->setPlainText(EditText(spec.text));
          edit->setReadOnly(spec.readOnly);
          c.widget = edit;
        } else {
          auto* edit = new QLineEdit(text, this);
          edit->setReadOnly(spec.readOnly);
          c.widget = edit;
        }
        break;
      case DialogControlKind::kList: {
        auto* table = new QTableWidget(this);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(spec.multiSelect ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(true);
        table->verticalHeader()->hide();
        // Rows of plain text need no more room than a line.
        if (!spec.checkable) table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->horizontalHeader()->setSectionsMovable(true);
        table->horizontalHeader()->setHighlightSections(false);
        c.widget = table;
        break;
      }
      case DialogControlKind::kSlider: c.widget = new QSlider(Qt::Horizontal, this); break;
      case DialogControlKind::kTabs: {
        tabs_ = new QTabBar(this);
        for (const std::string& page : dialog.tabPages) tabs_->addTab(FromCp932(page));
        c.widget = tabs_;
        break;
      }
      case DialogControlKind::kLabel: c.widget = new QLabel(text, this); break;
      case DialogControlKind::kPicture: {
        auto* picture = new QLabel(this);
        picture->setFrameShape(QFrame::Box);
        picture->setAlignment(Qt::AlignCenter);
        c.widget = picture;
        break;
      }
      case DialogControlKind::kGroup: c.widget = new QGroupBox(text, this); break;
    }
    // The names "dialog<id>" and "ctl<id>" let a widget be found from outside by its template id.
    c.widget->setObjectName(QString("ctl%1").arg(spec.id));
    c.widget->setGeometry(spec.x, spec.y, spec.width, spec.height);
    if (!spec.tooltip.empty()) c.widget->setToolTip(FromCp932(spec.tooltip));
    // Groups lie behind the controls they frame.
    if (spec.kind == DialogControlKind::kGroup) c.widget->lower();
    // size() before the push_back is the position this control is about to take. Positions stay
    // right when the vector grows, where pointers into it would not.
    index_.emplace(spec.id, controls_.size());
    controls_.push_back(std::move(c));
  }
  // Connected only when all controls exist: adding the first tab already emits currentChanged,
  // whose handler walks through controls_.
  for (Control& c : controls_) Connect(c);
  ShowPageControls();
}

void QtDialogView::Connect(Control& c) {
  // The handlers capture the id and not the Control, so they do not depend on where the element
  // lies in controls_.
  int id = c.spec.id;
  switch (c.spec.kind) {
    case DialogControlKind::kButton:
    case DialogControlKind::kRadio:
    case DialogControlKind::kCheck:
      // clicked, unlike toggled, is not emitted by setChecked() or for a radio button that its
      // group switches off, so the logic gets one command for one press.
      connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::clicked, this, [this, id] {
        if (!updating_) logic_.OnCommand(id);
      });
      break;
    case DialogControlKind::kEdit:
      if (auto* edit = qobject_cast<QPlainTextEdit*>(c.widget))
        connect(edit, &QPlainTextEdit::textChanged, this, [this, id] {
          if (!updating_) logic_.OnTextChanged(id);
        });
      else
        connect(static_cast<QLineEdit*>(c.widget), &QLineEdit::textChanged, this, [this, id] {
          if (!updating_) logic_.OnTextChanged(id);
        });
      break;
    case DialogControlKind::kList: {
      auto* table = static_cast<QTableWidget*>(c.widget);
      connect(table, &QTableWidget::itemSelectionChanged, this, [this, id] {
        if (!updating_) logic_.OnListSelection(id);
      });
      connect(table, &QTableWidget::itemChanged, this, [this, id](QTableWidgetItem* item) {
        // itemChanged also fires for texts and colours. FillRow() makes those changes while
        // updating_ is raised, and the check box exists in column 0 only.
        if (!updating_ && item->column() == 0) logic_.OnListCheck(id, item->row(), item->checkState() == Qt::Checked);
      });
      connect(table, &QTableWidget::itemDoubleClicked, this, [this, id](QTableWidgetItem* item) {
        if (!updating_) logic_.OnListActivate(id, item->row());
      });
      break;
    }
    case DialogControlKind::kSlider:
      connect(static_cast<QSlider*>(c.widget), &QSlider::valueChanged, this, [this, id](int value) {
        if (!updating_) logic_.OnSlider(id, value);
      });
      break;
    case DialogControlKind::kTabs:
      // The page's controls are switched even while updating_ is raised; only the report to the
      // logic is held back. Qt counts tabs from 0 and the dialog from 1, so index 0 is reported as
      // page 1.
      connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        ShowPageControls();
        if (!updating_) logic_.OnTab(index + 1);
      });
      break;
    default: break;
  }
}

void QtDialogView::ShowPageControls() {
  int page = CurrentTab();
  // Page 0 means every page. The logic's own wish is kept in hidden, apart from Qt's visibility,
  // so a control hidden on page 2 stays hidden when the player leaves that page and returns.
  // Without tabs CurrentTab() is 1, so controls of pages 0 and 1 show.
  for (Control& c : controls_) c.widget->setVisible(!c.hidden && (c.spec.page == 0 || c.spec.page == page));
}

void QtDialogView::Open() { logic_.OnInit(*this); }

QtDialogView::Control* QtDialogView::Find(int id) {
  // Casting the const away is valid here because this overload is only called on a view that is
  // not const.
  return const_cast<Control*>(static_cast<const QtDialogView*>(this)->Find(id));
}

const QtDialogView::Control* QtDialogView::Find(int id) const {
  // The current page is part of the lookup, so what an id finds may change with the tab.
  return FindDialogControl(index_, controls_, id, CurrentTab());
}

QTableWidget* QtDialogView::Table(int id) const {
  const Control* c = Find(id);
  return c ? qobject_cast<QTableWidget*>(c->widget) : nullptr;
}

// Finds a control only if the player could act on it now: of the expected kind, enabled, on the
// page shown, and in a dialog that has not ended. isHidden() is asked rather than isVisible(),
// which is false for every child until the dialog itself is on the screen.
QtDialogView::Control* QtDialogView::Reachable(int id, DialogControlKind kind) {
  Control* c = Find(id);
  if (!c || c->spec.kind != kind || ended_ || !c->widget->isEnabled() || c->widget->isHidden()) return nullptr;
  return c;
}

void QtDialogView::SetCaption(const char* text) {
  // The CP932 text is kept as given, so that Snapshot() returns it without a conversion there and
  // back. Null counts as empty.
  caption_ = text ? text : "";
  setWindowTitle(FromCp932(caption_));
}

void QtDialogView::SetText(int id, const char* text) {
  Control* c = Find(id);
  if (!c) return;
  // Setting the text of an edit emits textChanged, which must not come back to the logic as
  // typing.
  Updating updating(updating_);
  std::string value = text ? text : "";
  // QAbstractButton covers push buttons, radio buttons and check boxes. A control of a kind not
  // tried here, such as a list or a slider, is left as it is.
  if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) button->setText(FromCp932(value));
  else if (auto* line = qobject_cast<QLineEdit*>(c->widget)) line->setText(FromCp932(value));
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(c->widget)) edit->setPlainText(EditText(value));
  else if (auto* label = qobject_cast<QLabel*>(c->widget)) label->setText(FromCp932(value));
  else if (auto* group = qobject_cast<QGroupBox*>(c->widget)) group->setTitle(FromCp932(value));
}

std::string QtDialogView::Text(int id) const {
  const Control* c = Find(id);
  if (!c) return {};
  if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) return ToCp932(button->text());
  if (auto* line = qobject_cast<QLineEdit*>(c->widget)) return ToCp932(line->text());
  // Only the multi-line edit needs its line ends turned back to CR LF.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(c->widget)) return EngineText(edit->toPlainText());
  if (auto* label = qobject_cast<QLabel*>(c->widget)) return ToCp932(label->text());
  if (auto* group = qobject_cast<QGroupBox*>(c->widget)) return ToCp932(group->title());
  return {};
}

void QtDialogView::SetEnabled(int id, bool enabled) {
  if (Control* c = Find(id)) c->widget->setEnabled(enabled);
}

void QtDialogView::SetVisible(int id, bool visible) {
  Control* c = Find(id);
  if (!c) return;
  // Only the wish is stored; ShowPageControls() combines it with the page, so showing a control of
  // another page has no visible effect until its tab is chosen.
  c->hidden = !visible;
  ShowPageControls();
}

void QtDialogView::SetReadOnly(int id, bool readOnly) {
  Control* c = Find(id);
  if (!c) return;
  if (auto* line = qobject_cast<QLineEdit*>(c->widget)) line->setReadOnly(readOnly);
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(c->widget)) edit->setReadOnly(readOnly);
}

void QtDialogView::SetChecked(int id, bool checked) {
  Control* c = Find(id);
  if (!c) return;
  Updating updating(updating_);
  if (auto* button = qobject_cast<QAbstractButton*>(c->widget)) button->setChecked(checked);
}

bool QtDialogView::Checked(int id) const {
  const Control* c = Find(id);
  auto* button = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
  return button && button->isChecked();
}

void QtDialogView::SetTooltip(int id, const char* text) {
  if (Control* c = Find(id)) c->widget->setToolTip(FromCp932(text ? text : ""));
}

void QtDialogView::SetFocus(int id) {
  // Remembered apart from Qt's focus: keyReleaseEvent() looks here for the button that Return
  // presses.
  focus_ = id;
  if (Control* c = Find(id)) {
    c->widget->setFocus(Qt::OtherFocusReason);
    if (auto* button = qobject_cast<QPushButton*>(c->widget)) button->setDefault(true);
  }
}

void QtDialogView::SetSliderRange(int id, int minimum, int maximum) {
  Control* c = Find(id);
  auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
  if (!slider) return;
  // A value outside the new range is moved into it, which emits valueChanged.
  Updating updating(updating_);
  // Bounds given the wrong way round are put in order: 10 and 0 become 0 to 10, where Qt would
  // allow only the value 10.
  slider->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
}

void QtDialogView::SetSliderPosition(int id, int position) {
  Control* c = Find(id);
  auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
  if (!slider) return;
  Updating updating(updating_);
  // Qt clamps the value to the current range, so the range has to be set first.
  slider->setValue(position);
}

int QtDialogView::SliderPosition(int id) const {
  const Control* c = Find(id);
  auto* slider = c ? qobject_cast<QSlider*>(c->widget) : nullptr;
  return slider ? slider->value() : 0;
}

void QtDialogView::ShowTab(int page) {
  if (!tabs_) return;
  Updating updating(updating_);
  tabs_->setCurrentIndex(page - 1);
  // Needed for the case where the tab was already current, as no currentChanged comes then.
  ShowPageControls();
}

int QtDialogView::CurrentTab() const { return tabs_ ? tabs_->currentIndex() + 1 : 1; }

void QtDialogView::SetListColumns(int id, const std::vector<DialogListColumn>& columns) {
  QTableWidget* table = Table(id);
  if (!table) return;
  Updating updating(updating_);
  // FillRow() fills as many cells as there are columns, so the columns must be set before the
  // rows.
  table->setColumnCount(static_cast<int>(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    table->setHorizontalHeaderItem(static_cast<int>(i), new QTableWidgetItem(FromCp932(columns[i].title)));
    table->setColumnWidth(static_cast<int>(i), columns[i].width);
  }
}

// Callers hold an Updating around this, since each change of an item emits itemChanged. Items
// already in the row are reused; new ones pass to the table, which owns them.
void QtDialogView::FillRow(QTableWidget* table, int row, const DialogListRow& content) {
  const Control* owner = nullptr;
  // The table does not know its own spec, so the control is found again by its widget.
  for (const Control& c : controls_)
    if (c.widget == table) owner = &c;
  const bool checkable = owner && owner->spec.checkable;
  for (int column = 0; column < table->columnCount(); ++column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
      item = new QTableWidgetItem;
      table->setItem(row, column, item);
    }
    size_t cell = static_cast<size_t>(column);
    // Missing cells become blank and surplus ones are ignored: with three columns and two cells,
    // the third shows nothing.
    item->setText(cell < content.cells.size() ? FromCp932(content.cells[cell]) : QString());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column == 0 && checkable) flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    // Qt draws a check box as soon as an item has a check state, so other lists must not get one
    // at all, not even Unchecked.
    if (column == 0 && checkable) item->setCheckState(content.checked ? Qt::Checked : Qt::Unchecked);
    item->setBackground(ToQColor(content.background));
    item->setForeground(ToQColor(content.textColour));
  }
}

void QtDialogView::SetListRows(int id, const std::vector<DialogListRow>& rows) {
  QTableWidget* table = Table(id);
  if (!table) return;
  Updating updating(updating_);
  // Rows that survive the new row count would otherwise stay selected although their content is
  // different.
  table->clearSelection();
  table->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) FillRow(table, static_cast<int>(r), rows[r]);
}

void QtDialogView::SetListRow(int id, int row, const DialogListRow& content) {
  QTableWidget* table = Table(id);
  if (!table || row < 0 || row >= table->rowCount()) return;
  Updating updating(updating_);
  FillRow(table, row, content);
}

void QtDialogView::SelectListRows(int id, const std::vector<int>& rows) {
  QTableWidget* table = Table(id);
  if (!table) return;
  Updating updating(updating_);
  // The new selection replaces the old one; rows outside the table are skipped, and an empty list
  // just clears it.
  table->clearSelection();
  for (int r : rows)
    if (r >= 0 && r < table->rowCount())
      table->selectionModel()->select(table->model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The player sees the selection the dialog opens with.
  if (!rows.empty() && rows.front() >= 0 && rows.front() < table->rowCount())
    table->scrollTo(table->model()->index(rows.front(), 0));
}

std::vector<int> QtDialogView::SelectedListRows(int id) const {
  std::vector<int> out;
  QTableWidget* table = Table(id);
  if (!table) return out;
  for (const QModelIndex& index : table->selectionModel()->selectedRows()) out.push_back(index.row());
  // Qt returns the rows in no promised order; callers get them ascending.
  std::sort(out.begin(), out.end());
  return out;
}

void QtDialogView::SetPicture(int id, const uint8_t* bgr, int width, int height) {
  Control* c = Find(id);
  auto* label = c ? qobject_cast<QLabel*>(c->widget) : nullptr;
  if (!label) return;
  // The description is what Snapshot() reports for this control, as the pixels are not read back
  // from the label.
  c->picture = DescribePicture(bgr, width, height);
  if (!bgr || width <= 0 || height <= 0) {
    label->clear();
    return;
  }
  // The rows are packed: 5 pixels take 15 bytes, where QImage would by default expect 16. The
  // image only refers to the caller's bytes, so a copy is made before the pixmap is built.
  QImage image(bgr, width, height, width * 3, QImage::Format_BGR888);
  label->setPixmap(QPixmap::fromImage(image.copy()));
}

bool QtDialogView::ChooseColour(COLORREF initial, const COLORREF customColours[16], COLORREF& chosen) {
  // Set first so that chosen has a value even when the player cancels.
  chosen = initial;
  // A callback given to the constructor takes the place of Qt's dialog, and the custom colours are
  // not passed to it.
  if (chooseColour_) return chooseColour_(initial, chosen);
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(customColours[i]));
  QColor colour = QColorDialog::getColor(ToQColor(initial), this);
  // An invalid colour is how getColor() reports a cancel.
  if (!colour.isValid()) return false;
  chosen = FromQColor(colour);
  return true;
}

int QtDialogView::MessageBox(const char* text, const char* caption, unsigned type) {
  // Without a callback no box appears and the answer is IDOK, whatever buttons type asks for.
  return messageBox_ ? messageBox_(text, caption, type) : IDOK;
}

void QtDialogView::GetFrameSize(int& width, int& height) const {
  // Before the dialog is first shown the window system has not framed it yet.
  QRect frame = frameGeometry();
  // The frame is never reported as smaller than the dialog's own area.
  width = std::max(frame.width(), this->width());
  height = std::max(frame.height(), this->height());
}

void QtDialogView::SetPosition(int x, int y) { move(x, y); }

void QtDialogView::EndDialog(int result) {
  // Set before done(), so that closeEvent() and reject() let the dialog go instead of asking the
  // logic or refusing.
  ended_ = true;
  result_ = result;
  done(result);
}

bool QtDialogView::Click(int id) {
  Control* c = Find(id);
  auto* button = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
  // The same conditions as in Reachable(), written out because three kinds of control are buttons.
  if (!button || ended_ || !button->isEnabled() || button->isHidden()) return false;
  button->click();
  return true;
}

bool QtDialogView::SelectRows(int id, const std::vector<int>& rows) {
  Control* c = Reachable(id, DialogControlKind::kList);
  QTableWidget* table = c ? Table(id) : nullptr;
  if (!table || (!c->spec.multiSelect && rows.size() > 1)) return false;
  // All rows are checked before anything changes, so a refused request leaves the selection as it
  // was.
  for (int r : rows)
    if (r < 0 || r >= table->rowCount()) return false;
  // One selection change, as one click of the player makes.
  {
    Updating updating(updating_);
    table->clearSelection();
    for (int r : rows)
      table->selectionModel()->select(table->model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Moves the current cell to the last row named, as a click would, without touching the
    // selection just made.
    if (!rows.empty()) table->setCurrentCell(rows.back(), 0, QItemSelectionModel::NoUpdate);
  }
  // Called by hand because the signals were held back: clearing and then selecting two rows could
  // otherwise report several times. The inner block has ended by now, so updating_ is lowered
  // again while the logic runs. An empty list of rows is reported too.
  logic_.OnListSelection(id);
  return true;
}

bool QtDialogView::TickRow(int id, int row, bool on) {
  Control* c = Reachable(id, DialogControlKind::kList);
  QTableWidget* table = c ? Table(id) : nullptr;
  if (!table || !c->spec.checkable || row < 0 || row >= table->rowCount() || !table->item(row, 0)) return false;
  // No Updating here: the itemChanged this emits is what brings the tick to OnListCheck(). A row
  // already in the wanted state emits nothing, and the result is still true.
  table->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  return true;
}

bool QtDialogView::TypeText(int id, const std::string& utf8) {
  Control* c = Reachable(id, DialogControlKind::kEdit);
  if (!c) return false;
  // The text comes as UTF-8, unlike the CP932 that SetText() takes. It replaces the whole content,
  // and textChanged is let through so that the logic sees it as typing.
  QString text = QString::fromStdString(utf8);
  if (auto* line = qobject_cast<QLineEdit*>(c->widget)) {
    if (line->isReadOnly()) return false;
    line->setText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(c->widget)) {
    if (edit->isReadOnly()) return false;
    edit->setPlainText(text);
  }
  return true;
}

bool QtDialogView::MoveSlider(int id, int position) {
  Control* c = Reachable(id, DialogControlKind::kSlider);
  if (!c) return false;
  // A position beyond the range is clamped by Qt, and the logic hears of it only if the value
  // really changes.
  static_cast<QSlider*>(c->widget)->setValue(position);
  return true;
}

bool QtDialogView::ShowTabPage(int page) {
  // Unlike ShowTab(), which serves the logic, this checks the page and lets currentChanged lead to
  // OnTab().
  if (!tabs_ || page < 1 || page > tabs_->count() || ended_) return false;
  tabs_->setCurrentIndex(page - 1);
  return true;
}

bool QtDialogView::ReleaseKey(int virtualKey) {
  if (ended_) return false;
  int key = QtKeyFromVirtualKey(virtualKey);
  if (key == 0) return false;
  // An event sent from within the program is not spontaneous, so keyReleaseEvent() does not take
  // it for typing, even when an edit has the focus.
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(this, &release);
  return true;
}

bool QtDialogView::ActivateRow(int id, int row) {
  Control* c = Reachable(id, DialogControlKind::kList);
  QTableWidget* table = c ? Table(id) : nullptr;
  if (!table || row < 0 || row >= table->rowCount() || !table->item(row, 0)) return false;
  // A double click selects the row first, so the logic gets OnListSelection() before
  // OnListActivate().
  if (!SelectRows(id, {row})) return false;
  emit table->itemDoubleClicked(table->item(row, 0));
  return true;
}

DialogSnapshot QtDialogView::Snapshot() const {
  DialogSnapshot s;
  s.caption = caption_;
  const int page = CurrentTab();
  for (const Control& c : controls_) {
    // The other pages of a tab control do not exist while this one is shown.
    if (c.spec.page != 0 && c.spec.page != page) continue;
    DialogSnapshotControl out;
    out.id = c.spec.id;
    out.kind = c.spec.kind;
    out.enabled = c.widget->isEnabled();
    // Taken from the logic's wish and not from the widget, so the result is the same before the
    // dialog is on the screen.
    out.visible = !c.hidden;
    switch (c.spec.kind) {
      case DialogControlKind::kRadio:
      case DialogControlKind::kCheck: out.value = Checked(c.spec.id) ? "1" : "0"; break;
      case DialogControlKind::kSlider: out.value = std::to_string(SliderPosition(c.spec.id)); break;
      case DialogControlKind::kTabs: out.value = std::to_string(CurrentTab()); break;
      case DialogControlKind::kPicture: out.value = c.picture.empty() ? "none" : c.picture; break;
      case DialogControlKind::kList: {
        QTableWidget* table = Table(c.spec.id);
        out.value = std::to_string(table->rowCount());
        std::vector<int> selected = SelectedListRows(c.spec.id);
        for (int r = 0; r < table->rowCount(); ++r) {
          DialogSnapshotControl::Row row;
          for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* item = table->item(r, column);
            row.content.cells.push_back(item ? ToCp932(item->text()) : std::string());
          }
          // FillRow() gives the whole row one background and one text colour, so the first cell
          // speaks for all. A row without items keeps the defaults.
          if (QTableWidgetItem* first = table->item(r, 0)) {
            row.content.checked = first->checkState() == Qt::Checked;
            row.content.background = FromQColor(first->background().color());
            row.content.textColour = FromQColor(first->foreground().color());
          }
          row.selected = std::find(selected.begin(), selected.end(), r) != selected.end();
          out.rows.push_back(std::move(row));
        }
        break;
      }
      // Buttons, edits, labels and groups report their text.
      default: out.value = Text(c.spec.id); break;
    }
    s.controls.push_back(std::move(out));
  }
  return s;
}

void QtDialogView::keyPressEvent(QKeyEvent* event) {
  // Return and Escape act when released, through the logic, as every other key does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    // Kept from QDialog, which would press the default button or call reject() as soon as the key
    // goes down.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void QtDialogView::keyReleaseEvent(QKeyEvent* event) {
  // -1 matches none of the keys below, so the repeats of a held key do nothing here and only its
  // real release counts.
  int vk = event->isAutoRepeat() ? -1 : VirtualKeyFromQt(event->key());
  // Return and Delete belong to the text while the player types in an edit.
  QWidget* focus = QApplication::focusWidget();
  // spontaneous() is true only for events from the window system, which leaves the keys sent by
  // ReleaseKey() out of this rule.
  bool typing = event->spontaneous() && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
  if (typing && (vk == VK_RETURN || vk == VK_DELETE)) vk = -1;
  // Return presses the focused button, as the headless dialog does.
  if (vk == VK_RETURN) {
    // When the remembered control is no push button or cannot be pressed, Return goes on to
    // OnKey() below like Escape and Delete.
    Control* c = Find(focus_);
    auto* button = c ? qobject_cast<QPushButton*>(c->widget) : nullptr;
    if (button && button->isEnabled() && !button->isHidden() && !ended_) {
      button->click();
      event->accept();
      return;
    }
  }
  if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_DELETE) {
    logic_.OnKey(vk);
    event->accept();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

void QtDialogView::closeEvent(QCloseEvent* event) {
  if (ended_) {
    event->accept();
    return;
  }
  // The window stays open until the logic decides; it closes the dialog by calling EndDialog().
  event->ignore();
  logic_.OnClose();
}

void QtDialogView::reject() {
  // Before the end this does nothing, so Qt cannot finish the dialog with a result that the logic
  // did not give.
  if (ended_) QDialog::reject();
}
