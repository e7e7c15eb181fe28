/*
 * Connects the game to Qt: input events become Win32-style messages in one queue, finished frames
 * become a picture in the window, and dialogs run as Qt widgets. FrameWidget converts window
 * positions to picture coordinates and queues mouse and key messages; PumpEvents lets Qt deliver
 * its events and PeekMessage hands the queue out in order. Present stores a frame in kept_, wraps
 * those pixels as picture_ and passes that to the current view. The window must be created before
 * it can be shown, scaled or given a menu; until then those calls do nothing. An input script
 * driver, when there is one, answers message boxes and colour choices instead of the player.
 */
#include "platform/qt/qt_host.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

#include "platform/encoding.h"
#include "platform/input_driver.h"
#include "platform/qt/qt_app_icon.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_key_map.h"
#include "platform/quit_signals.h"
#include "platform/window_scale.h"
#include "res/resources.h"

namespace {

// Mouse positions are given to the game in this 800 by 600 space, whatever size the window has.
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

QString FromCp932(const char* text) { return QString::fromStdString(Cp932ToUtf8(text ? text : "")); }

// Qt's buttons() includes the button just pressed and leaves out the one just released, which is
// what the Win32 mouse messages expect too.
WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Calls itself for submenus, so one map collects the commands of all levels. The handlers keep a
// reference to the host, which must therefore outlive the menus.
void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items, QtHost& host, std::map<int, QAction*>& actions) {
  // Leaving a menu by Escape or by a command leaves the keyboard with the menu bar; the game's
  // keys must work again at once. Deferred, so that a menu closing because another opens keeps it.
  QObject::connect(menu, &QMenu::aboutToHide, [&host] { QTimer::singleShot(0, [&host] { host.FocusPicture(); }); });
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu->addSeparator();
    } else if (item.IsPopup()) {
      AddMenuItems(menu->addMenu(FromCp932(item.text.c_str())), item.items, host, actions);
    } else {
      QAction* action = menu->addAction(FromCp932(item.text.c_str()));
      action->setCheckable(item.checkable);
      action->setChecked(false);
      int id = item.id;
      // Qt toggles a checkable action before it emits triggered: a click on an unticked item ticks
      // it, and the handler unticks it again. The tick appears only when SetMenuCheck sets it.
      QObject::connect(action, &QAction::triggered, [&host, action, id](bool) {
        // The marks follow the system's own state, never Qt's toggling.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        host.PostMessage(Message{WM_COMMAND, static_cast<WPARAM>(id), 0});
      });
      // The map does not own the action, the menu does. If an id occurs twice, the later item is
      // the one found.
      actions[id] = action;
    }
  }
}

}  // namespace

FrameWidget::FrameWidget(QtHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The view child paints every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMinimumSize(kPictureWidth / 2, kPictureHeight / 2);
}

QRect FrameWidget::PictureRect() const { return LetterboxRect(size(), QSize(kPictureWidth, kPictureHeight)); }

// The previous view is neither hidden nor deleted here; a caller that replaces one must do that
// itself, as FallBackToRaster does.
void FrameWidget::SetView(PictureView* view) {
  view_ = view;
  view->Widget()->setGeometry(rect());
  view->Widget()->show();
}

void FrameWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // There is no view until SetView, which applies the current size itself.
  if (view_) view_->Widget()->setGeometry(rect());
}

// Takes off the picture's offset, then scales: with a picture rect 1600 wide starting at x 100,
// widget x 900 gives (900 - 100) * 800 / 1600 = 400. The result is not clamped, so a point outside
// the picture rect can come out negative or beyond 799.
QPoint FrameWidget::ToPicture(const QPoint& p) const {
  QRect r = PictureRect();
  // An empty rect would mean a division by zero below.
  if (r.width() <= 0 || r.height() <= 0) return p;
  int x = (p.x() - r.x()) * kPictureWidth / r.width();
  int y = (p.y() - r.y()) * kPictureHeight / r.height();
  return QPoint(x, y);
}

// The reverse of ToPicture, but both round to whole pixels: in a rect 1000 wide at x 0, picture x
// 1 becomes 1 and maps back to 0.
QPoint FrameWidget::FromPicture(const QPoint& p) const {
  QRect r = PictureRect();
  return QPoint(r.x() + p.x() * r.width() / kPictureWidth, r.y() + p.y() * r.height() / kPictureHeight);
}

void FrameWidget::mouseMoveEvent(QMouseEvent* e) {
  host_.QueueMouse(WM_MOUSEMOVE, KeyState(e->buttons(), e->modifiers()), ToPicture(e->position().toPoint()));
}

void FrameWidget::mousePressEvent(QMouseEvent* e) {
  UINT m = e->button() == Qt::LeftButton ? WM_LBUTTONDOWN : e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                                                              : WM_MBUTTONDOWN;
  host_.QueueMouse(m, KeyState(e->buttons(), e->modifiers()), ToPicture(e->position().toPoint()));
}

void FrameWidget::mouseReleaseEvent(QMouseEvent* e) {
  UINT m = e->button() == Qt::LeftButton ? WM_LBUTTONUP : e->button() == Qt::RightButton ? WM_RBUTTONUP
                                                                                            : WM_MBUTTONUP;
  host_.QueueMouse(m, KeyState(e->buttons(), e->modifiers()), ToPicture(e->position().toPoint()));
}

// Qt sends a double click in place of the second press. Passed on as a press, it gives the game
// down, up, down, up.
void FrameWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void FrameWidget::wheelEvent(QWheelEvent* e) {
  int delta = e->angleDelta().y();
  // Purely horizontal scrolling has no vertical part and sends nothing.
  if (delta == 0) return;
  QPoint p = ToPicture(e->position().toPoint());
  // The high word carries the signed delta as 16 bits: a notch of -120 becomes 0xFF88, so the
  // value is 0xFF880000 plus the key bits. Without the cast to uint16_t the sign would spread into
  // the higher bits.
  WPARAM w = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | KeyState(e->buttons(), e->modifiers());
  host_.PostMessage(Message{WM_MOUSEWHEEL, w, MakeLParam(p.x(), p.y())});
}

void FrameWidget::keyPressEvent(QKeyEvent* e) {
  // Remembered for keyReleaseEvent, which accepts a release only if the press was seen here.
  pressed_.insert(e->key());
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && (e->modifiers() & Qt::AltModifier)) {
    // Alt+Enter switches the screen on the press, once per press, and is never the game's Enter.
    if (!e->isAutoRepeat() && !swallowEnterRelease_) host_.QueueKey(WM_SYSKEYUP, VK_RETURN);
    // Stays set until Enter is released, so further repeats and the release itself are kept from
    // the game as well.
    swallowEnterRelease_ = true;
    return;
  }
  if (enter && swallowEnterRelease_) return;  // auto-repeat after Alt was let go
  int vk = VirtualKeyFromQt(e->key());
  if (vk < 0 || (e->modifiers() & Qt::AltModifier)) return;
  // Auto-repeat is not filtered for ordinary keys: a held key queues one WM_KEYDOWN after another,
  // and a single WM_KEYUP at the end.
  host_.QueueKey(WM_KEYDOWN, vk);
}

void FrameWidget::keyReleaseEvent(QKeyEvent* e) {
  // Some window systems report a release with every auto-repeat; only the real one may count.
  if (e->isAutoRepeat()) return;
  // A key pressed in another window and let go here, such as the Enter that closed a dialog, must
  // not reach the game as a WM_KEYUP.
  if (pressed_.erase(e->key()) == 0) return;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (swallowEnterRelease_) {
      swallowEnterRelease_ = false;
      return;
    }
    if (e->modifiers() & Qt::AltModifier) return;
  }
  // The host's own keys act on release, so holding one down does not repeat it. A key handled
  // there sends no WM_KEYUP.
  if (host_.HandleHostKey(e->key())) return;
  int vk = VirtualKeyFromQt(e->key());
  if (vk >= 0) host_.QueueKey(WM_KEYUP, vk);
}

void FrameWidget::focusOutEvent(QFocusEvent* e) {
  // Keys held now are let go elsewhere; their releases will not come here.
  pressed_.clear();
  QWidget::focusOutEvent(e);
}

HostWindow::HostWindow(QtHost& host) : host_(host) {}

void HostWindow::closeEvent(QCloseEvent* event) {
  // The close box asks the game, which decides whether to end.
  event->ignore();
  host_.PostMessage(Message{WM_SYSCOMMAND, SC_CLOSE, 0});
}

void HostWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  host_.ClientSizeTaken();
  // After the frame has its new size: whoever resized it, it stays on the screen.
  QTimer::singleShot(0, this, [this] { host_.KeepInsideScreen(); });
}

bool HostWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    host_.FocusPicture();
    host_.PostMessage(Message{WM_ACTIVATEAPP, 1, 0});
  }
  if (e->type() == QEvent::WindowDeactivate) {
    // The keyboard going to a window beside the game stays within the application. Checked once
    // the window system has said where it went: on the way it may pass through no window.
    QTimer::singleShot(0, this, [this] {
      // Only modeless dialogs are exempt. If another program took over, activeWindow() is null,
      // IsModelessDialog returns false and the game is told that it lost the application focus.
      if (isActiveWindow() || QtHost::IsModelessDialog(QApplication::activeWindow())) return;
      host_.PostMessage(Message{WM_ACTIVATEAPP, 0, 0});
    });
  }
  return QMainWindow::event(e);
}

QtHost::QtHost(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)), kept_(kPictureWidth, kPictureHeight) {
  // Makes picture_ valid before the first Present, since CreateMainWindow already shows it. The
  // QApplication in app_ is constructed earlier, as no widget may exist without one.
  WrapPicture();
}

// The kept pixels in the frame's own format, painted by Qt as they are (RGB555, RGB16, BGR888,
// RGB32): no conversion of ours per frame.
void QtHost::WrapPicture() {
  QImage::Format format = QImage::Format_RGB32;
  switch (kept_.FormatCode()) {
    case 555: format = QImage::Format_RGB555; break;
    case 565: format = QImage::Format_RGB16; break;
    case 0:
    case 888: format = QImage::Format_BGR888; break;
    default: break;
  }
  pictureFormat_ = kept_.FormatCode();
  // This QImage constructor does not copy: the image reads the pixels of kept_ directly, so
  // format, size and pitch must describe that buffer exactly.
  picture_ = QImage(kept_.Pixels(), kept_.Width(), kept_.Height(), kept_.Pitch(), format);
}

QtHost::~QtHost() {
  // Deleted by hand so that the window and its child widgets go while the QApplication is still
  // alive; members are destroyed only after this body.
  delete window_;
  window_ = nullptr;
}

// The two size arguments are ignored: ShowMainWindow picks the size through StartScale.
bool QtHost::CreateMainWindow(const char* title, int, int) {
  window_ = new HostWindow(*this);
  window_->setWindowTitle(FromCp932(title));
  // The desktop entry's name ties the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName("mirasol");
  QApplication::setWindowIcon(ApplicationIcon());
  window_->setWindowIcon(QApplication::windowIcon());
  frame_ = new FrameWidget(*this, window_);
  window_->setCentralWidget(frame_);
  // Before the window is first shown, so that it is made for OpenGL from the start.
  PictureView* view = ChoosePictureView() == PictureViewKind::kOpenGL ? MakeOpenGLPictureView(frame_).release()
                                                                       : MakeRasterPictureView(frame_).release();
  frame_->SetView(view);
  view->SetScaling(smooth_ ? Scaling::kSmooth : Scaling::kSharp);
  // A new view has no picture yet, so it is given the whole one, not just a dirty part.
  view->Show(picture_, picture_.rect());
  frame_->setFocus();
  return true;
}

void QtHost::DestroyMainWindow() {
  // Only hides: the widgets live until the destructor, so later calls still find a window.
  if (window_) window_->hide();
}

void QtHost::ShowMainWindow() {
  if (!window_) return;
  // Shown first, because KeepInsideScreen does nothing for a window that is not visible.
  window_->show();
  SetScale(StartScale());
  if (QScreen* screen = window_->screen()) {
    QRect available = screen->availableGeometry();
    // The window's rect() starts at 0,0, so its centre is half its size: an 800 by 600 window on a
    // free area of 1920 by 1040 goes to 560,220.
    window_->move(available.center() - window_->rect().center());
  }
  KeepInsideScreen();
}

QMainWindow* QtHost::Window() const { return window_; }

// Shrinks the window to the free area first, then moves it in. With 1040 rows free and 30 rows of
// decoration, a client height of 1200 becomes 1010 and the window ends up at the top edge.
void QtHost::KeepInsideScreen() {
  // In full screen or maximized, the window manager decides size and place.
  if (!window_ || fullScreen_ || !window_->isVisible() || window_->isMaximized()) return;
  QScreen* screen = window_->screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QRect outer = window_->frameGeometry();
  const QRect inner = window_->geometry();
  // The decoration around the client area, as the window manager draws it.
  const int extraW = outer.width() - inner.width(), extraH = outer.height() - inner.height();
  // The minimum size wins over the screen: on a very small screen the window stays larger than the
  // free area.
  const int width = std::min(inner.width(), std::max(available.width() - extraW, window_->minimumWidth()));
  const int height = std::min(inner.height(), std::max(available.height() - extraH, window_->minimumHeight()));
  // A resize leads to resizeEvent, which schedules this method again; that pass finds nothing left
  // to change and the cycle ends.
  if (width != inner.width() || height != inner.height()) window_->resize(width, height);
  const int outerW = width + extraW, outerH = height + extraH;
  // QRect::right() is the last column inside, hence the + 1. The inner max keeps the upper bound
  // from falling below the lower one, which std::clamp requires; a window too wide for the screen
  // is aligned to its left edge.
  const int x = std::clamp(outer.x(), available.left(), std::max(available.left(), available.right() + 1 - outerW));
  const int y = std::clamp(outer.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outerH));
  if (x != outer.x() || y != outer.y()) window_->move(x, y);
}

void QtHost::FocusPicture() {
  if (!frame_ || !window_ || !window_->isVisible()) return;
  // An open menu or a modal dialog keeps the keyboard. AddMenuItems relies on this when one menu
  // closes because another opens.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  frame_->setFocus(Qt::OtherFocusReason);
}

// The client area becomes exactly scale × the picture in device pixels; the player may resize
// freely afterwards and the picture follows the window.
void QtHost::SetScale(int scale) {
  if (!window_ || fullScreen_) return;
  QMenuBar* bar = window_->menuBar();
  // isHidden() is true only for a bar hidden explicitly, so the bar of a window not yet shown
  // still counts.
  int menu = bar->isHidden() ? 0 : bar->sizeHint().height();
  const double ratio = window_->devicePixelRatioF() > 0 ? window_->devicePixelRatioF() : 1.0;
  // Qt sizes are logical pixels: scale 2 at a device ratio of 1.5 asks for 1600 / 1.5 = 1067 by
  // 800. SetMenu uses the remembered size to fit the bar around the same client area.
  requestedClient_ = QSize(static_cast<int>(std::lround(kPictureWidth * scale / ratio)),
                           static_cast<int>(std::lround(kPictureHeight * scale / ratio)));
  window_->resize(requestedClient_.width(), requestedClient_.height() + menu);
  KeepInsideScreen();
}

// Qt measures in logical pixels, the metrics are in device pixels, so each length is multiplied by
// the ratio: 1920 at 1.5 becomes 2880.
int QtHost::StartScale() const {
  QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
  ScreenMetrics metrics;
  const QRect available = screen->availableGeometry();
  metrics.availableWidth = static_cast<int>(available.width() * ratio);
  metrics.availableHeight = static_cast<int>(available.height() * ratio);
  metrics.screenHeight = static_cast<int>(screen->geometry().height() * ratio);
  // physicalDotsPerInch counts logical pixels; the screen's millimetres say nothing when zero.
  if (screen->physicalSize().height() > 0) metrics.devicePixelsPerInch = screen->physicalDotsPerInchY() * ratio;
  const int menu = window_ && !window_->menuBar()->isHidden() ? window_->menuBar()->sizeHint().height() : 0;
  const int frame = window_ ? window_->frameGeometry().height() - window_->geometry().height() : 0;
  // The frame height is zero until the window manager has decorated the window, so at least 32 is
  // assumed. A menu of 24 at ratio 1.5 gives (24 + 32) * 1.5 = 84.
  metrics.decorationHeight = static_cast<int>((menu + std::max(frame, 32)) * ratio);
  return InitialPictureScale(metrics);
}

bool QtHost::HandleHostKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_F9: SetScale(1); return true;
    case Qt::Key_F10: SetScale(2); return true;
    case Qt::Key_F11:
      smooth_ = !smooth_;
      if (frame_ && frame_->View()) frame_->View()->SetScaling(smooth_ ? Scaling::kSmooth : Scaling::kSharp);
      return true;
    default: return false;
  }
}

void QtHost::BringToFront() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
}

void QtHost::SetMenu(const MenuResource* menu) {
  if (!window_) return;
  // The client area keeps its size: the window grows by the menu bar.
  QSize client = requestedClient_.isValid() ? requestedClient_ : frame_->size();
  QMenuBar* bar = window_->menuBar();
  bar->clear();
  // The actions of the old menu must not be found by id any more. With a null menu the map stays
  // empty.
  actions_.clear();
  if (!menu) return;
  for (const MenuItem& popup : menu->popups)
    AddMenuItems(bar->addMenu(FromCp932(popup.text.c_str())), popup.items, *this, actions_);
  bar->setVisible(!fullScreen_);
  if (!fullScreen_ && window_->isVisible()) {
    window_->resize(client.width(), client.height() + bar->sizeHint().height());
    KeepInsideScreen();
  }
}

void QtHost::SetMenuCheck(int commandId, bool checked) {
  auto it = actions_.find(commandId);
  // setChecked does not emit triggered, so setting a mark posts no WM_COMMAND. Ids without a menu
  // item are ignored.
  if (it != actions_.end()) it->second->setChecked(checked);
}

void QtHost::EnableMenuItem(int commandId, bool enabled) {
  auto it = actions_.find(commandId);
  if (it != actions_.end()) it->second->setEnabled(enabled);
}

bool QtHost::IsMenuItemEnabled(int commandId) const {
  auto it = actions_.find(commandId);
  // An id without a menu item counts as enabled.
  return it == actions_.end() || it->second->isEnabled();
}

void QtHost::SetMenuItemText(int commandId, const char* text) {
  auto it = actions_.find(commandId);
  if (it != actions_.end()) it->second->setText(FromCp932(text));
}

// The height the bar would take, even while it is hidden in full screen.
int QtHost::MenuBarHeight() const { return window_ ? window_->menuBar()->sizeHint().height() : 0; }

// The frame is stored even when there is no view, so CaptureScreen returns the latest one in
// either case.
void QtHost::Present(const PresentFrame& frame) {
  kept_.Store(frame);
  WrapPicture();  // a new image each frame, so that no cache of the painter keeps an old one
  if (!frame_ || !frame_->View()) return;
  // Checked before showing, so that a frame never goes to a view that has stopped working; the
  // replacement takes the dirty area right after the whole picture.
  if (!frame_->View()->Working()) FallBackToRaster();
  // The dirty rect's right and bottom are exclusive: left 10 and right 110 make a width of 100.
  const QRect dirty(frame.dirty.left, frame.dirty.top, frame.dirty.right - frame.dirty.left,
                    frame.dirty.bottom - frame.dirty.top);
  frame_->View()->Show(picture_, dirty);
}

void QtHost::FallBackToRaster() {
  PictureView* old = frame_->View();
  PictureView* view = MakeRasterPictureView(frame_).release();
  frame_->SetView(view);
  view->SetScaling(smooth_ ? Scaling::kSmooth : Scaling::kSharp);
  view->Show(picture_, picture_.rect());
  old->Widget()->hide();
  // deleteLater keeps the old widget alive until control is back in the event loop, so events
  // still under way do not meet a deleted object.
  old->Widget()->deleteLater();
}

bool QtHost::ShowsWithOpenGL() const { return frame_ && frame_->View() && frame_->View()->UsesOpenGL(); }

QImage QtHost::GrabShownPicture() const { return frame_ && frame_->View() ? frame_->View()->Grab() : QImage(); }

// The order matters for the queue: what Qt delivers comes first, then the extra input, then the
// script's step.
void QtHost::PumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (extraInput_) extraInput_(*this);
  if (InputScriptDriver* driver = InputDriver()) driver->OnFrame(*this);
}

void QtHost::CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) const {
  width = kPictureWidth;
  height = kPictureHeight;
  // Taken from the kept frame, not from the window, so scaling, smoothing and bars do not show in
  // it.
  kept_.CopyRgb32(pixels);
}

// Without remove the message stays at the front and the next call returns it again. On an empty
// queue out is left untouched.
bool QtHost::PeekMessage(Message& out, bool remove) {
  if (queue_.empty()) return false;
  out = queue_.front();
  if (remove) queue_.pop_front();
  return true;
}

void QtHost::QueueMouse(UINT message, WPARAM keys, const QPoint& p) {
  // Each coordinate travels as 16 bits in the LPARAM. Without the clamp, 40000 would arrive as
  // -25536.
  int x = std::clamp(p.x(), -32768, 32767), y = std::clamp(p.y(), -32768, 32767);
  queue_.push_back(Message{message, keys, MakeLParam(x, y)});
}

void QtHost::QueueKey(UINT message, int virtualKey) {
  // Win32 key data: a repeat count of 1, and for a release also bits 30 and 31, which say that the
  // key was down and is now going up.
  LPARAM l = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001u);
  queue_.push_back(Message{message, static_cast<WPARAM>(virtualKey), l});
}

int QtHost::MessageBox(const char* text, const char* caption, unsigned type) {
  if (InputScriptDriver* driver = InputDriver()) return driver->AnswerMessageBox(text, caption, type);
  QMessageBox box(window_ && window_->isVisible() ? window_ : nullptr);
  box.setWindowTitle(FromCp932(caption));
  box.setText(FromCp932(text));
  // The type packs two choices: the second hex digit is the icon, the lowest the buttons. MB_YESNO
  // with MB_ICONQUESTION is 0x24, split here into 0x20 and 0x04.
  switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // The game speaks Japanese whatever the desktop's language is.
  const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
      {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "キャンセル"}, {QMessageBox::Yes, "はい"}, {QMessageBox::No, "いいえ"}};
  for (const auto& [button, caption] : captions)
    if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
  // A quit signal while the box is open ends it as Cancel, so that the frame loop can end the game.
  QTimer signalWatch;
  QObject::connect(&signalWatch, &QTimer::timeout, &box, [&box] {
    if (QuitSignalReceived()) box.reject();
  });
  // exec() runs an event loop of its own, in which this timer keeps firing ten times a second.
  signalWatch.start(100);
  const int result = box.exec();
  signalWatch.stop();
  FocusPicture();
  switch (result) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel and a box ended by reject() come here. A box with only OK has one possible answer and
    // gives IDOK; a Yes/No box ended by a quit signal gives IDCANCEL.
    default: return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
  }
}

QtDialogView::MessageBoxFn QtHost::DialogMessageBox() {
  return [this](const char* text, const char* caption, unsigned type) { return MessageBox(text, caption, type); };
}

QtDialogView::ChooseColourFn QtHost::ScriptedColour() {
  InputScriptDriver* driver = InputDriver();
  if (!driver) return nullptr;
  // The driver is held by plain pointer and must outlive the dialog that gets this function.
  return [driver](COLORREF initial, COLORREF& chosen) { return driver->AnswerColour(initial, chosen); };
}

int QtHost::RunModalDialog(const DialogTemplate& dialog, IDialogLogic& logic) {
  InputScriptDriver* driver = InputDriver();
  QtDialogView view(dialog, logic, DialogMessageBox(), ScriptedColour(), window_ && window_->isVisible() ? window_ : nullptr);
  view.Open();
  // OnInit may already have ended the dialog; exec() would then show it again and wait.
  if (view.Ended()) return view.Result();
  // The input script runs one step at a time while the dialog's own event loop runs, so that the
  // widgets repaint and react between steps as they do for a player.
  QTimer step;
  int unansweredCloses = 0;
  if (driver) {
    // When StepDialog returns false, the logic is asked to close as if by the player. If the
    // dialog is still open after the third such request, it is ended with IDCANCEL, so a scripted
    // run cannot hang in it.
    QObject::connect(&step, &QTimer::timeout, &view, [this, driver, &view, &logic, &unansweredCloses] {
      if (view.Ended() || driver->StepDialog(*this, view)) return;
      logic.OnClose();
      if (!view.Ended() && ++unansweredCloses >= 3) view.EndDialog(IDCANCEL);
    });
    step.start(10);
  }
  view.exec();
  step.stop();
  return view.Result();
}

namespace {
// A dynamic property marks the dialogs, so IsModelessDialog can test any widget without knowing
// its type.
constexpr char kModelessProperty[] = "mirasolModeless";
}  // namespace

// The handle the game holds for an open modeless dialog; destroying it closes the dialog. The view
// is also a child of the main window and may be deleted with it, in which case the QPointer turns
// null. The host must outlive the handle.
class QtHost::ModelessDialog : public IModelessDialog {
 public:
  ModelessDialog(QtHost& host, QtDialogView* view) : host_(host), view_(view) {}
  ~ModelessDialog() override {
    host_.ModelessClosed(view_.data());
    delete view_.data();
  }
  // Gone with the main window counts as closed.
  bool Ended() const override { return !view_ || view_->Ended(); }
  void BringToFront() override {
    if (!view_) return;
    view_->raise();
    view_->activateWindow();
  }

 private:
  QtHost& host_;
  QPointer<QtDialogView> view_;
};

std::unique_ptr<IModelessDialog> QtHost::OpenModelessDialog(const DialogTemplate& dialog, IDialogLogic& logic) {
  // A window of its own, kept above the main window by the window manager as its dialog.
  auto* view = new QtDialogView(dialog, logic, DialogMessageBox(), ScriptedColour(), window_);
  view->setModal(false);
  // The main window keeps the keyboard when the dialog appears.
  view->setAttribute(Qt::WA_ShowWithoutActivating);
  view->setProperty(kModelessProperty, true);
  view->Open();
  // A dialog that ended in OnInit is never shown, but the caller still gets a handle, whose
  // Ended() is already true. The logic is held by reference and must outlive that handle.
  if (!view->Ended()) view->show();
  ModelessOpened(view);
  return std::make_unique<ModelessDialog>(*this, view);
}

bool QtHost::IsModelessDialog(const QWidget* widget) { return widget && widget->property(kModelessProperty).toBool(); }

HostRect QtHost::MainWindowFrame() const {
  if (!window_) return IHost::MainWindowFrame();
  QRect frame = window_->frameGeometry();
  // Right and bottom are computed from the size, because QRect::right() and bottom() are one less
  // than the exclusive edge.
  return HostRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void QtHost::AboutBox(const char* title, const char* versionLine) {
  if (InputScriptDriver* driver = InputDriver()) {
    driver->PrintAbout(title, versionLine);
    return;
  }
  QMessageBox::about(window_, FromCp932(title), FromCp932(title) + "\n" + FromCp932(versionLine));
  FocusPicture();
}

void QtHost::GetCursorPos(int& x, int& y) const {
  if (!frame_) {
    x = y = 0;
    return;
  }
  // In picture coordinates like the mouse messages, and likewise outside 0 to 799 when the cursor
  // is off the picture.
  QPoint p = frame_->ToPicture(frame_->mapFromGlobal(QCursor::pos()));
  x = p.x();
  y = p.y();
}

void QtHost::SetCursorPos(int x, int y) {
  if (frame_) QCursor::setPos(frame_->mapToGlobal(frame_->FromPicture(QPoint(x, y))));
}

void QtHost::SetFullScreen(bool on) {
  if (!window_ || on == fullScreen_) return;
  // Set before the window changes: SetScale and KeepInsideScreen read it, and SetScale below would
  // do nothing if it were still true.
  fullScreen_ = on;
  window_->menuBar()->setVisible(!on);
  if (on) window_->showFullScreen();
  else {
    window_->showNormal();
    // Leaving full screen goes back to the starting scale, not to a size the player had chosen
    // before.
    SetScale(StartScale());
  }
  FocusPicture();
}

void QtHost::ShowFullScreenMenuBar(bool shown) {
  if (window_ && fullScreen_) window_->menuBar()->setVisible(shown);
}

void QtHost::GetDesktopSize(int& width, int& height) const {
  QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
  // Logical pixels of the whole screen, panels included; without a screen a fixed size stands in.
  QRect g = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  width = g.width();
  height = g.height();
}

// qVersion() names the Qt library loaded at run time, which can differ from the one compiled
// against.
std::string QtLibraryVersion() { return std::string("Qt ") + qVersion(); }
