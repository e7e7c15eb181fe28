// The Qt host on the offscreen platform: what the player meets in the real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/qt/qt_app_icon.h"
#include "platform/qt/qt_host.h"
#include "res/resources.h"

namespace {

int g_argc = 1;
char g_name[] = "unit_qt_host";
char* g_argv[] = {g_name, nullptr};

class QtHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new QtHost(g_argc, g_argv);
    host_->CreateMainWindow("test", 800, 600);
    host_->SetMenu(LoadMenuResource(kMenuShipped));
    host_->ShowMainWindow();
    Settle();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    host_->Window()->activateWindow();
    host_->FocusPicture();
    Settle();
    Drain();
  }

  // Lets the event loop run its queued and deferred work.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  static std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (host_->PeekMessage(m, true)) out.push_back(m);
    return out;
  }
  static void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
    QKeyEvent e(type, key, modifiers, QString(), repeat);
    QApplication::sendEvent(host_->Frame(), &e);
  }
  static std::vector<QAction*> Actions(const QList<QAction*>& list) {
    std::vector<QAction*> out;
    for (QAction* a : list) {
      if (a->menu()) {
        auto inner = Actions(a->menu()->actions());
        out.insert(out.end(), inner.begin(), inner.end());
      } else if (!a->isSeparator()) {
        out.push_back(a);
      }
    }
    return out;
  }
  // Runs check on the message box the host opens next, then presses the button named press.
  static int AnswerNextBox(unsigned type, const std::function<void(QMessageBox&)>& check,
                           QMessageBox::StandardButton press) {
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      check(*box);
      box->button(press)->click();
    });
    return host_->MessageBox("text", "caption", type);
  }

  static QtHost* host_;
};

QtHost* QtHostTest::host_ = nullptr;

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

int Count(const std::vector<Message>& messages, UINT message, WPARAM key) {
  int n = 0;
  for (const Message& m : messages) n += m.message == message && m.wParam == key;
  return n;
}

TEST_F(QtHostTest, MessageBoxesAndQuestionsHaveJapaneseButtons) {
  QStringList texts;
  auto buttons = [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) texts << b->text();
  };
  EXPECT_EQ(AnswerNextBox(MB_OKCANCEL | MB_ICONINFORMATION, buttons, QMessageBox::Cancel), IDCANCEL);
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("OK"), QString::fromUtf8("キャンセル")}));
  texts.clear();
  EXPECT_EQ(AnswerNextBox(MB_OK, buttons, QMessageBox::Ok), IDOK);
  EXPECT_EQ(texts, QStringList{QString::fromUtf8("OK")});
}

TEST_F(QtHostTest, TheKeyboardReturnsToThePictureAfterAMessageBox) {
  host_->Window()->menuBar()->setFocus();
  AnswerNextBox(MB_OK, [](QMessageBox&) {}, QMessageBox::Ok);
  Settle();
  EXPECT_EQ(host_->Window()->focusWidget(), host_->Frame());
}

TEST_F(QtHostTest, TheKeyboardReturnsToThePictureAfterAMenu) {
  QMenuBar* bar = host_->Window()->menuBar();
  bar->setFocus();  // as Alt+S leaves it
  QMenu* menu = bar->actions().front()->menu();
  ASSERT_NE(menu, nullptr);
  menu->popup(host_->Window()->mapToGlobal(QPoint(10, 10)));
  Settle();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(menu, &escape);
  Settle();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(host_->Window()->focusWidget(), host_->Frame());
}

TEST_F(QtHostTest, AltEnterSwitchesOnThePressAndIsNeverTheGamesEnter) {
  // Alt let go before Enter: the release must not turn the page.
  Key(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
  Key(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, true);  // auto-repeat: no second switch
  Key(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  std::vector<Message> m = Drain();
  EXPECT_EQ(Count(m, WM_SYSKEYUP, VK_RETURN), 1);
  EXPECT_EQ(Count(m, WM_KEYDOWN, VK_RETURN) + Count(m, WM_KEYUP, VK_RETURN), 0);
  // Alt held to the end: the same.
  Key(QEvent::KeyPress, Qt::Key_Enter, Qt::AltModifier);
  Key(QEvent::KeyRelease, Qt::Key_Enter, Qt::AltModifier);
  m = Drain();
  EXPECT_EQ(Count(m, WM_SYSKEYUP, VK_RETURN), 1);
  EXPECT_EQ(Count(m, WM_KEYDOWN, VK_RETURN) + Count(m, WM_KEYUP, VK_RETURN), 0);
  // A plain Enter afterwards is the game's again.
  Key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  m = Drain();
  EXPECT_EQ(Count(m, WM_KEYDOWN, VK_RETURN), 1);
  EXPECT_EQ(Count(m, WM_KEYUP, VK_RETURN), 1);
  EXPECT_EQ(Count(m, WM_SYSKEYUP, VK_RETURN), 0);
}

TEST_F(QtHostTest, AReleaseWithoutItsPressIsNotTheGames) {
  // Escape pressed to close a message box or a menu: only its release reaches the picture.
  Key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  std::vector<Message> m = Drain();
  EXPECT_EQ(Count(m, WM_KEYUP, VK_ESCAPE) + Count(m, WM_KEYUP, VK_RETURN), 0);
  Key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  m = Drain();
  EXPECT_EQ(Count(m, WM_KEYUP, VK_ESCAPE), 1);
}

TEST_F(QtHostTest, TheWindowStaysInsideTheScreensAvailableArea) {
  QMainWindow* window = host_->Window();
  const QRect available = window->screen()->availableGeometry();
  for (int key : {Qt::Key_F10, Qt::Key_F9, Qt::Key_F10}) {
    host_->HandleHostKey(key);
    Settle();
    EXPECT_TRUE(available.contains(window->frameGeometry())) << "key " << key << " " << Describe(window->frameGeometry());
  }
  window->resize(available.width() * 3, available.height() * 2);
  Settle();
  EXPECT_TRUE(available.contains(window->frameGeometry())) << Describe(window->frameGeometry());
  // Moved by the player partly off the screen, then resized: back inside.
  window->move(available.right() - 100, available.bottom() - 100);
  Settle();
  host_->HandleHostKey(Qt::Key_F9);
  Settle();
  EXPECT_TRUE(available.contains(window->frameGeometry())) << Describe(window->frameGeometry());
}

TEST_F(QtHostTest, OnlyTheTogglesAreCheckable) {
  int checkable = 0, named = 0;
  const std::vector<QAction*> actions = Actions(host_->Window()->menuBar()->actions());
  EXPECT_EQ(actions.size(), 22u);
  for (QAction* action : actions) {
    const QString text = action->text();
    if (text == QString::fromUtf8("終了(&X)") || text == QString::fromUtf8("セーブ(&S)") ||
        text == QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(&V)") || text == QString::fromUtf8("フローチャート(&F)")) {
      ++named;
      EXPECT_FALSE(action->isCheckable()) << text.toStdString();
    }
    checkable += action->isCheckable();
  }
  EXPECT_EQ(named, 4);
  EXPECT_EQ(checkable, 10);
  // A command still arrives from an item without a mark, and leaves it unmarked.
  for (QAction* action : Actions(host_->Window()->menuBar()->actions()))
    if (action->text() == QString::fromUtf8("セーブ(&S)")) action->trigger();
  std::vector<Message> m = Drain();
  EXPECT_EQ(Count(m, WM_COMMAND, 40102), 1);
}

// A dialog beside the game: shown but neither modal nor holding the keyboard, so the game's
// keys still arrive; moving the keyboard to it and back is no leaving of the application; its
// close box ends it, and its end leaves the input script nothing to act on.
TEST_F(QtHostTest, ADialogBesideTheGameLeavesTheGameItsKeys) {
  struct Logic : IDialogLogic {
    void OnInit(IDialogView& view) override {
      view_ = &view;
      view.SetPosition(40, 30);
    }
    void OnCommand(int id) override { commands.push_back(id); }
    void OnClose() override { view_->EndDialog(IDCANCEL); }
    IDialogView* view_ = nullptr;
    std::vector<int> commands;
  } logic;
  DialogTemplate t;
  t.id = 950;
  t.caption = "beside";
  t.width = 200;
  t.height = 100;
  t.controls = {MakeDialogControl(1, DialogControlKind::kButton, "one", 10, 10, 80, 24)};
  std::unique_ptr<IModelessDialog> window = host_->OpenModelessDialog(t, logic);
  ASSERT_NE(window, nullptr);
  Settle();
  QPointer<QWidget> dialog;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "dialog950") dialog = w;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(dialog->pos(), QPoint(40, 30));
  std::vector<Message> messages = Drain();

  // The keyboard goes to the dialog and back to the game, whose keys then arrive.
  window->BringToFront();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), dialog.data());
  host_->Window()->activateWindow();
  Settle();
  EXPECT_EQ(host_->Window()->focusWidget(), host_->Frame());
  Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  Key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  for (const Message& m : Drain()) messages.push_back(m);
  EXPECT_EQ(Count(messages, WM_KEYDOWN, 'A'), 1);
  EXPECT_EQ(Count(messages, WM_KEYUP, 'A'), 1);
  EXPECT_EQ(Count(messages, WM_ACTIVATEAPP, 0), 0);

  ASSERT_NE(host_->ModelessInput(), nullptr);
  EXPECT_TRUE(host_->ModelessInput()->Click(1));
  EXPECT_EQ(logic.commands, std::vector<int>{1});

  dialog->close();
  Settle();
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(dialog->isVisible());
  window.reset();
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(host_->ModelessInput(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The picture is shown from the frame's own bytes: Qt reads them as the same colours that a
// screenshot gives, in every format, and a frame's changed part is all that changes.
TEST_F(QtHostTest, ThePictureIsTheFrameInItsOwnFormat) {
  for (int format : {555, 565, 0, 888, 8888}) {
    const int bpp = format == 8888 ? 4 : format == 555 || format == 565 ? 2 : 3;
    const int pitch = 800 * bpp + 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 600);
    uint32_t state = 12345u + format;
    for (uint8_t& b : pixels) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
    if (format == 555)
      for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x7F;
    host_->Present(PresentFrame{pixels.data(), format, pitch, 800, 600, HostRect{0, 0, 800, 600}});
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    host_->CaptureScreen(shot, w, h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    const QImage shown = host_->Picture().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 3)
        ASSERT_EQ(shown.pixel(x, y), shot[static_cast<size_t>(y) * 800 + x]) << format << " at " << x << "," << y;

    // A second frame that changed a small part only.
    std::vector<uint8_t> second(pixels.size(), 0);
    host_->Present(PresentFrame{second.data(), format, pitch, 800, 600, HostRect{10, 20, 30, 25}});
    host_->CaptureScreen(shot, w, h);
    EXPECT_EQ(shot[22 * 800 + 15], 0xFF000000u) << format;
    const QImage after = host_->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(after.pixel(15, 22), 0xFF000000u) << format;
    EXPECT_EQ(after.pixel(40, 22), shown.pixel(40, 22)) << format;
    EXPECT_EQ(shot[22 * 800 + 40], shown.pixel(40, 22)) << format;
  }
}

namespace {

QString WriteIcon(const QTemporaryDir& dir, int size, QColor colour) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  const QString path = dir.filePath(QString("icon%1.png").arg(size));
  EXPECT_TRUE(image.save(path, "png"));
  return path;
}

QRgb Centre(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

// The window's icon reads its picture files when a size is asked for and keeps none of them:
// each size comes from the file that covers it best, and a file changed on disk is what the
// next window gets.
TEST_F(QtHostTest, TheIconGivesEachSizeFromTheFileThatCoversItAndKeepsNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QColor small(200, 0, 0), middle(0, 200, 0), large(0, 0, 200);
  const QString smallFile = WriteIcon(dir, 16, small);
  WriteIcon(dir, 48, middle);
  WriteIcon(dir, 128, large);
  // Listed out of order on purpose: the icon sorts them.
  const QIcon icon = IconReadWhenAsked({{QSize(48, 48), dir.filePath("icon48.png")},
                                        {QSize(128, 128), dir.filePath("icon128.png")},
                                        {QSize(16, 16), smallFile}});
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {48, 48}, {128, 128}}));

  struct Case {
    int asked;
    int given;      // side of the picture handed out
    QColor colour;  // whose file it came from
  };
  const Case cases[] = {
      {16, 16, small}, {12, 12, small},     // exact, and a smaller size scaled down from the next one up
      {17, 17, middle}, {48, 48, middle},   // the smallest file that covers the size
      {128, 128, large}, {300, 128, large}, // larger than any file: the largest, not enlarged
  };
  for (const Case& c : cases) {
    const QPixmap pixmap = icon.pixmap(QSize(c.asked, c.asked));
    EXPECT_EQ(pixmap.size(), QSize(c.given, c.given)) << c.asked;
    EXPECT_EQ(Centre(pixmap), c.colour.rgb()) << c.asked;
  }

  // The file is read again for the next size asked for: nothing of the first reading was kept.
  WriteIcon(dir, 16, QColor(250, 250, 0));
  EXPECT_EQ(Centre(icon.pixmap(QSize(16, 16))), QColor(250, 250, 0).rgb());
  // A copy of the icon (each window holds one) reads the same files.
  const QIcon copy = icon;
  EXPECT_EQ(Centre(copy.pixmap(QSize(48, 48))), middle.rgb());
}

TEST_F(QtHostTest, AnIconOfNoFilesIsNull) { EXPECT_TRUE(IconReadWhenAsked({}).isNull()); }
