// The real host: a Qt main window whose client area shows the 800 x 600 picture, scaled when
// the player enlarges the window or goes full screen, with the menu bar built from the menu
// resource. Native events become queued window messages; Qt's own event loop runs only inside
// message boxes.
#pragma once
#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <deque>
#include <map>
#include <set>
#include <memory>

#include "platform/host.h"
#include "platform/presented_picture.h"
#include "platform/qt/picture_view.h"
#include "platform/qt/qt_dialog.h"

class QApplication;
class QAction;
class QtHost;

class FrameWidget : public QWidget {
 public:
  FrameWidget(QtHost& host, QWidget* parent);
  QSize sizeHint() const override { return QSize(800, 600); }
  // The 800 x 600 picture's rectangle inside the widget (scaled, letterboxed).
  QRect PictureRect() const;
  QPoint ToPicture(const QPoint& widgetPos) const;
  QPoint FromPicture(const QPoint& picturePos) const;
  // The view that shows the picture, filling this widget (owned by it as its child).
  PictureView* View() const { return view_; }
  void SetView(PictureView* view);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QtHost& host_;
  PictureView* view_ = nullptr;
  // Enter pressed with Alt switched the screen: its release (with or without Alt by then) is
  // not the game's Enter.
  bool swallowEnterRelease_ = false;
  // Keys whose press this widget saw. A release without its press belongs to whatever had the
  // keyboard before (Escape closing a menu or a message box) and is not the game's.
  std::set<int> pressed_;
};

class HostWindow : public QMainWindow {
 public:
  explicit HostWindow(QtHost& host);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QtHost& host_;
};

class QtHost : public IHost {
 public:
  // Another source of input polled with the window's events (the gamepads).
  void SetExtraInput(void (*poll)(IHost& host)) { extraInput_ = poll; }
  QtHost(int& argc, char** argv);
  ~QtHost() override;

  bool CreateMainWindow(const char* title, int clientWidth, int clientHeight) override;
  void DestroyMainWindow() override;
  void ShowMainWindow() override;
  void BringToFront() override;
  void SetMenu(const MenuResource* menu) override;
  void SetMenuCheck(int commandId, bool checked) override;
  void EnableMenuItem(int commandId, bool enabled) override;
  bool IsMenuItemEnabled(int commandId) const override;
  void SetMenuItemText(int commandId, const char* text) override;
  int MenuBarHeight() const override;
  HostRect MainWindowFrame() const override;

  void Present(const PresentFrame& frame) override;
  void PumpEvents() override;
  bool PeekMessage(Message& out, bool remove) override;
  void PostMessage(const Message& message) override { queue_.push_back(message); }

  int MessageBox(const char* text, const char* caption, unsigned type) override;
  void AboutBox(const char* title, const char* versionLine) override;
  // Real widgets (platform/qt/qt_dialog.h); with an input script its dlg- commands act on them.
  int RunModalDialog(const DialogTemplate& dialog, IDialogLogic& logic) override;
  // A window of its own beside the main one, shown without taking the keyboard from the game;
  // Qt's events reach it through PumpEvents, so the frame loop never waits for it.
  std::unique_ptr<IModelessDialog> OpenModelessDialog(const DialogTemplate& dialog, IDialogLogic& logic) override;
  // One of this host's modeless dialogs (to the main window, it is not another application).
  static bool IsModelessDialog(const QWidget* widget);

  void GetCursorPos(int& x, int& y) const override;
  void SetCursorPos(int x, int y) override;
  void SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return fullScreen_; }
  void ShowFullScreenMenuBar(bool shown) override;
  void GetDesktopSize(int& width, int& height) const override;
  bool IsHeadless() const override { return false; }
  void CaptureScreen(std::vector<uint32_t>& pixels, int& width, int& height) const override;

  // Used by the widgets.
  const QImage& Picture() const { return picture_; }
  bool SmoothScaling() const { return smooth_; }
  // The picture is scaled by OpenGL (else by Qt's painter).
  bool ShowsWithOpenGL() const;
  // What the window shows of the picture, letterbox included, in device pixels (0xFFRRGGBB).
  QImage GrabShownPicture() const;
  void QueueMouse(UINT message, WPARAM keys, const QPoint& picturePos);
  void QueueKey(UINT message, int virtualKey);
  // Window-size keys of the host itself: F9 1x, F10 2x, F11 smooth/nearest scaling.
  bool HandleHostKey(int qtKey);
  // Moves and, when it must, shrinks the window so that its frame lies inside the available
  // area of its screen (no part under a panel or off the screen). Nothing in full screen.
  void KeepInsideScreen();
  // The keyboard goes back to the picture (after a menu, a message box or a dialog).
  void FocusPicture();
  FrameWidget* Frame() const { return frame_; }
  QMainWindow* Window() const;
  // The window has its new size: what SetScale asked for is done.
  void ClientSizeTaken() { requestedClient_ = QSize(); }

 private:
  class ModelessDialog;
  // The dialogs' message boxes, and their colour chooser answered by the input script (none
  // without one: the real chooser).
  QtDialogView::MessageBoxFn DialogMessageBox();
  QtDialogView::ChooseColourFn ScriptedColour();

  void (*extraInput_)(IHost& host) = nullptr;
  void SetScale(int scale);
  void WrapPicture();
  // The whole-number scale that suits the window's screen (2 on a 4K monitor).
  int StartScale() const;
  // Puts the painter's view in place of one that cannot show anything.
  void FallBackToRaster();

  std::unique_ptr<QApplication> app_;
  HostWindow* window_ = nullptr;
  FrameWidget* frame_ = nullptr;
  PresentedPicture kept_;  // the presented pixels; picture_ shows them without a copy
  int pictureFormat_ = -1;
  QImage picture_;
  std::deque<Message> queue_;
  std::map<int, QAction*> actions_;
  bool fullScreen_ = false;
  // The client size SetScale asked for, until the window has taken it (a menu bar installed
  // meanwhile keeps it).
  QSize requestedClient_;
  bool smooth_ = true;
};

// "Qt <version in use>" for --version.
std::string QtLibraryVersion();
