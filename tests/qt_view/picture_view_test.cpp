// The two views of the picture side by side: the OpenGL view must show what the painter's view
// shows (nearest for sharp, bilinear for smooth) at every size and in every pixel format, and a
// frame that changed in part must end up exactly as if it had been uploaded whole. The OpenGL
// cases need a display with OpenGL (ctest runs them once more under Xvfb); elsewhere they skip,
// unless KRV_EXPECT_OPENGL=1 says that this run must have OpenGL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/picture_view.h"
#include "platform/qt/qt_host.h"

namespace {

int g_argc = 1;
char g_name[] = "unit_qt_view";
char* g_argv[] = {g_name, nullptr};
QtHost* g_host = nullptr;  // owns the application object

bool OpenGLExpected() {
  const char* expected = std::getenv("KRV_EXPECT_OPENGL");
  return expected && std::string(expected) == "1";
}

#define REQUIRE_OPENGL()                                                               \
  do {                                                                                 \
    if (ChoosePictureView() != PictureViewKind::kOpenGL) {                             \
      if (OpenGLExpected()) {                                                          \
        FAIL() << "no OpenGL context on " << qPrintable(QGuiApplication::platformName()); \
      } else {                                                                         \
        GTEST_SKIP() << "no OpenGL on this display";                                   \
      }                                                                                \
    }                                                                                  \
  } while (0)

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A window shown on an X server is mapped some time later, and a view grabbed before that has
// nothing to show yet: on a busy machine that can take far longer than a few event rounds.
void SettleShown(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  Settle();
}

QImage::Format QtFormat(int format) {
  switch (format) {
    case 555: return QImage::Format_RGB555;
    case 565: return QImage::Format_RGB16;
    case 888: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
  }
}

// Noise with some flat and smooth areas, so that both filters have edges and gradients to work on.
QImage Picture(int format, uint32_t seed) {
  QImage image(800, 600, QtFormat(format));
  uint32_t state = seed;
  for (int y = 0; y < 600; ++y) {
    uchar* row = image.scanLine(y);
    for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
      row[i] = static_cast<uchar>((state = state * 1103515245u + 12345u) >> 16);
    // The unused byte of 32-bit pixels is set, as the host keeps them.
    if (format == 8888)
      for (int x = 0; x < 800; ++x) row[x * 4 + 3] = 0xFF;
  }
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 300; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 80));
  return image;
}

// A top-level window holding one view, shown at the given size.
struct ViewWindow {
  explicit ViewWindow(PictureViewKind kind, QSize size) : window(std::make_unique<QWidget>()) {
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
    view = kind == PictureViewKind::kOpenGL ? MakeOpenGLPictureView(window.get()).release()
                                            : MakeRasterPictureView(window.get()).release();
    window->resize(size);
    view->Widget()->setGeometry(0, 0, size.width(), size.height());
    window->show();
    SettleShown(*window);
  }
  std::unique_ptr<QWidget> window;
  PictureView* view = nullptr;  // owned by the window
};

struct Difference {
  int largest = 0;
  long long differing = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (((ra[x] ^ rb[x]) & 0xFFFFFFu) == 0) continue;
      ++d.differing;
      for (int shift : {0, 8, 16}) {
        const int delta = std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF));
        d.largest = std::max(d.largest, delta);
      }
    }
  }
  return d;
}

TEST(PictureView, TheRasterViewIsChosenOnTheOffscreenPlatformOrWhenThePlayerAsksForIt) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    EXPECT_EQ(ChoosePictureView(), PictureViewKind::kRaster);
  }
  const char* before = std::getenv("MIRASOL_RENDERER");
  const std::string kept = before ? before : "";
  for (const char* asked : {"raster", "software"}) {
    setenv("MIRASOL_RENDERER", asked, 1);
    EXPECT_EQ(ChoosePictureView(), PictureViewKind::kRaster) << asked;
  }
  if (before) setenv("MIRASOL_RENDERER", kept.c_str(), 1);
  else unsetenv("MIRASOL_RENDERER");
}

TEST(PictureView, ASoftwareOpenGLIsLeftToThePainterUnlessAskedFor) {
  REQUIRE_OPENGL();  // asked for: the runs under Xvfb have Mesa's software driver only
  unsetenv("MIRASOL_RENDERER");
  const PictureViewKind unasked = ChoosePictureView();
  setenv("MIRASOL_RENDERER", "opengl", 1);
  EXPECT_EQ(ChoosePictureView(), PictureViewKind::kOpenGL);
  // This test's display is Xvfb's, rasterised by the processor.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && std::getenv("KRV_EXPECT_OPENGL")) {
    EXPECT_EQ(unasked, PictureViewKind::kRaster);
  }
}

TEST(PictureView, TheHostShowsWithOpenGLWhereItCan) {
  REQUIRE_OPENGL();
  EXPECT_TRUE(g_host->ShowsWithOpenGL());
}

// The picture scaled into a widget of the given size by the book: every screen pixel's centre
// mapped into the picture, then the nearest pixel or the bilinear mix of four (edges repeated).
QImage Scaled(const QImage& picture, QSize widget, Scaling scaling) {
  const QImage src = picture.convertToFormat(QImage::Format_RGB32);
  QImage out(widget, QImage::Format_RGB32);
  out.fill(Qt::black);
  const QRect r = LetterboxRect(widget, src.size());
  for (int y = 0; y < r.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(r.y() + y));
    const double fy = (y + 0.5) * src.height() / r.height();
    for (int x = 0; x < r.width(); ++x) {
      const double fx = (x + 0.5) * src.width() / r.width();
      if (scaling == Scaling::kSharp) {
        row[r.x() + x] = src.pixel(std::min(static_cast<int>(fx), src.width() - 1), std::min(static_cast<int>(fy), src.height() - 1));
        continue;
      }
      const double sx = std::max(0.0, fx - 0.5), sy = std::max(0.0, fy - 0.5);
      const int x0 = std::min(static_cast<int>(sx), src.width() - 1), y0 = std::min(static_cast<int>(sy), src.height() - 1);
      const int x1 = std::min(x0 + 1, src.width() - 1), y1 = std::min(y0 + 1, src.height() - 1);
      const double ax = sx - x0, ay = sy - y0;
      int channels[3];
      for (int k = 0; k < 3; ++k) {
        auto ch = [&](int px, int py) { return (src.pixel(px, py) >> (8 * k)) & 0xFF; };
        const double top = ch(x0, y0) * (1 - ax) + ch(x1, y0) * ax, bottom = ch(x0, y1) * (1 - ax) + ch(x1, y1) * ax;
        channels[k] = static_cast<int>(std::lround(top * (1 - ay) + bottom * ay));
      }
      row[r.x() + x] = 0xFF000000u | static_cast<QRgb>(channels[2] << 16 | channels[1] << 8 | channels[0]);
    }
  }
  return out;
}

TEST(PictureView, OpenGLShowsWhatThePainterShows) {
  REQUIRE_OPENGL();
  struct Case {
    QSize window;
    Scaling scaling;
    int fromBook;      // largest difference per channel of the OpenGL view from the book's scale
    int fromPainter;   // and from the painter's
    double shareOff;   // the share of pixels in which the OpenGL view and the painter may differ
  };
  // Sharp: the painter steps through the picture in fixed point, and at a few columns or rows of
  // an uneven scale takes the neighbour of the book's pixel. Smooth: the painter weighs the four
  // pixels in steps of 1/16, the driver finer; on noise that is up to 8 levels apart.
  const Case cases[] = {
      {{2560, 1440}, Scaling::kSharp, 0, 0, 0.0},   {{2560, 1440}, Scaling::kSmooth, 2, 8, 1.0},
      {{1003, 701}, Scaling::kSharp, 0, 255, 0.01}, {{1003, 701}, Scaling::kSmooth, 2, 8, 1.0},
      {{800, 600}, Scaling::kSmooth, 0, 0, 0.0},  // one to one: nothing to mix
  };
  for (int format : {555, 565, 888, 8888}) {
    const QImage picture = Picture(format, 7u + format);
    for (const Case& c : cases) {
      ViewWindow raster(PictureViewKind::kRaster, c.window), gl(PictureViewKind::kOpenGL, c.window);
      for (ViewWindow* w : {&raster, &gl}) {
        w->view->SetScaling(c.scaling);
        w->view->Show(picture, picture.rect());
      }
      Settle();
      const QImage painted = raster.view->Grab(), shown = gl.view->Grab();
      ASSERT_EQ(painted.size(), shown.size());
      ASSERT_EQ(shown.size(), c.window);
      const std::string what = std::to_string(format) + " at " + std::to_string(c.window.width()) + "x" +
                               std::to_string(c.window.height()) + (c.scaling == Scaling::kSmooth ? " smooth" : " sharp");
      const Difference book = Compare(shown, Scaled(picture, c.window, c.scaling));
      if (c.scaling == Scaling::kSharp) {
        // A screen pixel whose centre falls exactly between two picture pixels may take either:
        // at most one such row and one such column.
        const QRect r = LetterboxRect(c.window, picture.size());
        EXPECT_LE(book.differing, r.width() + r.height()) << what << " differs from the book";
      } else {
        EXPECT_LE(book.largest, c.fromBook) << what << ", " << book.differing << " pixels differ from the book";
      }
      const Difference painter = Compare(shown, painted);
      EXPECT_LE(painter.largest, c.fromPainter) << what;
      EXPECT_LE(static_cast<double>(painter.differing), c.shareOff * c.window.width() * c.window.height()) << what;
    }
  }
}

TEST(PictureView, APartlyChangedFrameEndsAsIfUploadedWhole) {
  REQUIRE_OPENGL();
  // Odd places and sizes: rows that start between words, a one-pixel column, the last row.
  const QRect changes[] = {QRect(3, 5, 37, 11), QRect(799, 0, 1, 600), QRect(0, 599, 800, 1), QRect(250, 400, 546, 150)};
  for (int format : {555, 565, 888, 8888}) {
    for (const QRect& changed : changes) {
      const QImage before = Picture(format, 1u), next = Picture(format, 2u);
      // The kept picture: the old one with the changed rectangle of the new one.
      QImage kept = before.copy();
      for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) kept.setPixel(x, y, next.pixel(x, y));

      ViewWindow partly(PictureViewKind::kOpenGL, {1600, 1200}), whole(PictureViewKind::kOpenGL, {1600, 1200});
      QImage shown = before.copy();  // a picture kept in place, as the host's is
      partly.view->Show(shown, shown.rect());
      Settle();
      (void)partly.view->Grab();
      for (int y = 0; y < 600; ++y)
        std::memcpy(shown.scanLine(y), kept.constScanLine(y), static_cast<size_t>(kept.bytesPerLine()));
      partly.view->Show(shown, changed);
      whole.view->Show(kept, kept.rect());
      Settle();
      const Difference d = Compare(partly.view->Grab(), whole.view->Grab());
      EXPECT_EQ(d.differing, 0) << format << " changed at " << changed.x() << "," << changed.y() << " "
                                << changed.width() << "x" << changed.height();
    }
  }
}

// The painter's view paints a 16- or 24-bit picture as it is while it is shown one to one, and
// from an RGB32 copy while it is scaled. Through sizes that go from one to the other and back,
// with parts of the kept picture changed at each, it always shows the picture as it is now.
TEST(PictureView, ThePainterShowsTheKeptPictureThroughChangesOfSize) {
  const QRect changes[] = {QRect(3, 5, 37, 11), QRect(250, 400, 546, 150), QRect(799, 0, 1, 600)};
  const QSize sizes[] = {{800, 600}, {1600, 1200}, {800, 600}, {1003, 701}, {800, 600}, {1600, 1200}};
  for (int format : {555, 565, 888, 8888}) {
    const QImage first = Picture(format, 1u);
    // Kept in place and wrapped anew for each frame, as the host keeps the presented pixels.
    std::vector<uchar> kept(first.constBits(), first.constBits() + first.sizeInBytes());
    auto wrap = [&] { return QImage(kept.data(), 800, 600, first.bytesPerLine(), first.format()); };
    ViewWindow w(PictureViewKind::kRaster, sizes[0]);
    w.view->SetScaling(Scaling::kSharp);
    w.view->Show(wrap(), first.rect());
    uint32_t seed = 2;
    for (const QSize& size : sizes) {
      w.window->resize(size);
      w.view->Widget()->setGeometry(0, 0, size.width(), size.height());
      Settle();
      const std::string what = std::to_string(format) + " at " + std::to_string(size.width()) + "x" +
                               std::to_string(size.height());
      // What a new view shows of the same picture handed over whole; at whole-number scales
      // (no screen pixel between two picture pixels) that is the book's scale exactly.
      auto fresh = [&] {
        ViewWindow reference(PictureViewKind::kRaster, size);
        reference.view->SetScaling(Scaling::kSharp);
        reference.view->Show(wrap().copy(), first.rect());
        Settle();
        return reference.view->Grab();
      };
      if (size.width() % 800 == 0) {
        EXPECT_EQ(Compare(fresh(), Scaled(wrap(), size, Scaling::kSharp)).differing, 0) << what;
      }
      EXPECT_EQ(Compare(w.view->Grab(), fresh()).differing, 0) << what;
      for (const QRect& changed : changes) {
        const QImage next = Picture(format, seed++);
        const int bpp = first.depth() / 8;
        for (int y = changed.top(); y <= changed.bottom(); ++y)
          std::memcpy(kept.data() + static_cast<size_t>(y) * first.bytesPerLine() + static_cast<size_t>(changed.left()) * bpp,
                      next.constScanLine(y) + static_cast<size_t>(changed.left()) * bpp,
                      static_cast<size_t>(changed.width()) * bpp);
        w.view->Show(wrap(), changed);
        Settle();
        EXPECT_EQ(Compare(w.view->Grab(), fresh()).differing, 0)
            << what << " after a change at " << changed.x() << "," << changed.y();
      }
    }
  }
}

TEST(PictureView, ThePresentedFrameReachesTheOpenGLWindow) {
  REQUIRE_OPENGL();
  // Through the host as the game presents: a whole frame, then a small change of it.
  const int pitch = 800 * 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 600, 0);
  for (size_t i = 0; i < pixels.size(); i += 2) pixels[i + 1] = 0xF8;  // pure red in 565
  g_host->Present(PresentFrame{pixels.data(), 565, pitch, 800, 600, HostRect{0, 0, 800, 600}});
  for (int y = 100; y < 110; ++y)
    for (int x = 200; x < 220; ++x) {
      pixels[static_cast<size_t>(y) * pitch + x * 2] = 0x1F;  // pure blue
      pixels[static_cast<size_t>(y) * pitch + x * 2 + 1] = 0;
    }
  g_host->Present(PresentFrame{pixels.data(), 565, pitch, 800, 600, HostRect{200, 100, 220, 110}});
  Settle();
  const QImage shown = g_host->GrabShownPicture();
  const QRect r = g_host->Frame()->PictureRect();
  ASSERT_FALSE(r.isEmpty());
  auto at = [&](int px, int py) {
    return shown.pixel(r.x() + (px * r.width() + r.width() / 2) / 800, r.y() + (py * r.height() + r.height() / 2) / 600);
  };
  EXPECT_EQ(at(400, 300), 0xFFFF0000u);
  EXPECT_EQ(at(210, 105), 0xFF0000FFu);
  EXPECT_EQ(at(230, 105), 0xFFFF0000u);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  g_host = new QtHost(g_argc, g_argv);
  g_host->CreateMainWindow("test", 800, 600);
  g_host->ShowMainWindow();
  if (g_host->Frame()) SettleShown(*g_host->Frame()->window());
  const int result = RUN_ALL_TESTS();
  delete g_host;
  return result;
}
