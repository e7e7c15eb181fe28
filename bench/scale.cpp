// Full-screen scaling of the 800 x 600 picture to a 2560 x 1440 screen (1920 x 1440 with black
// bars), sharp (nearest) and smooth (bilinear), in every pixel format:
// - Painter: Qt's painter scaling into a 2560 x 1440 RGB32 image, what the raster view does per
//   frame before Qt hands the image to the window system;
// - pixman: the same scale with pixman's nearest and bilinear filters (the reference);
// - memcpy: copying one 2560 x 1440 RGB32 screen;
// - Window_raster / Window_opengl: the host's two views in a full-screen window, each frame a
//   whole new picture (a transition) or only the message window's part changed (text), until
//   the frame is handed to the window system (the repaint the view asks for; with OpenGL the
//   buffer swap);
// - Window_raster_1x: the painter's view in an 800 x 600 window, the picture shown one to one
//   (the window's size at start), whole frames and text.
// The window rows need a display (DISPLAY, Qt's xcb platform); the OpenGL rows a GL context
// there. Each row reports wall time per frame and, as cpu_all, the process's CPU time per frame
// over all its threads (a software GL driver renders on several).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <sys/resource.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/picture_view.h"

namespace {

constexpr int kScreenW = 2560, kScreenH = 1440;
const QRect kTarget(320, 0, 1920, 1440);  // the picture on that screen
const QRect kMessageWindow(27, 440, 746, 150);
const int kFormats[] = {555, 565, 888, 8888};

QImage::Format QtFormat(int format) {
  switch (format) {
    case 555: return QImage::Format_RGB555;
    case 565: return QImage::Format_RGB16;
    case 888: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
  }
}

pixman_format_code_t PixmanFormat(int format) {
  switch (format) {
    case 555: return PIXMAN_x1r5g5b5;
    case 565: return PIXMAN_r5g6b5;
    case 888: return PIXMAN_r8g8b8;
    default: return PIXMAN_x8r8g8b8;
  }
}

QImage Picture(int format) {
  QImage image(800, 600, QtFormat(format));
  uint32_t state = 99u + static_cast<uint32_t>(format);
  for (int y = 0; y < 600; ++y) {
    uchar* row = image.scanLine(y);
    for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
      row[i] = static_cast<uchar>((state = state * 1103515245u + 12345u) >> 16);
  }
  return image;
}

// Changes the picture a little so that nothing upstream can reuse the last frame.
void Touch(QImage& image, const QRect& part, int frame) {
  uchar* row = image.scanLine(part.top() + frame % part.height());
  row[part.left() * (image.depth() / 8)] ^= 0x5A;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void CountCpu(benchmark::State& state, double cpuStart) {
  state.counters["cpu_all_us"] = benchmark::Counter((CpuSeconds() - cpuStart) * 1e6 / static_cast<double>(state.iterations()));
}

void Painter(benchmark::State& state, int format, bool smooth) {
  QImage picture = Picture(format);
  QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);
  screen.fill(Qt::black);
  int frame = 0;
  for (auto _ : state) {
    Touch(picture, picture.rect(), frame++);
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(kTarget, picture);
    painter.end();
    benchmark::DoNotOptimize(screen.constBits());
  }
}

void Pixman(benchmark::State& state, int format, bool smooth) {
  QImage picture = Picture(format);
  QImage screen(kScreenW, kScreenH, QImage::Format_RGB32);
  screen.fill(Qt::black);
  pixman_image_t* src = pixman_image_create_bits(PixmanFormat(format), 800, 600,
                                                 reinterpret_cast<uint32_t*>(picture.bits()),
                                                 static_cast<int>(picture.bytesPerLine()));
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH,
                                                 reinterpret_cast<uint32_t*>(screen.bits()),
                                                 static_cast<int>(screen.bytesPerLine()));
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(800.0 / kTarget.width()),
                              pixman_double_to_fixed(600.0 / kTarget.height()));
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  int frame = 0;
  for (auto _ : state) {
    Touch(picture, picture.rect(), frame++);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, kTarget.x(), kTarget.y(), kTarget.width(),
                             kTarget.height());
    benchmark::DoNotOptimize(screen.constBits());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> a(static_cast<size_t>(kScreenW) * kScreenH * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}

// One window with one view, full screen or an 800 x 600 window showing the picture one to one,
// kept for all the rows of its kind.
struct ScreenWindow {
  std::unique_ptr<QWidget> window;
  PictureView* view = nullptr;
};

std::map<std::pair<PictureViewKind, bool>, ScreenWindow> g_windows;  // closed before the application ends

ScreenWindow& WindowOf(PictureViewKind kind, bool oneToOne) {
  ScreenWindow& w = g_windows[{kind, oneToOne}];
  if (!w.window) {
    w.window = std::make_unique<QWidget>();
    w.view = kind == PictureViewKind::kOpenGL ? MakeOpenGLPictureView(w.window.get()).release()
                                              : MakeRasterPictureView(w.window.get()).release();
    const int width = oneToOne ? 800 : kScreenW, height = oneToOne ? 600 : kScreenH;
    w.window->setGeometry(0, 0, width, height);
    w.view->Widget()->setGeometry(0, 0, width, height);
    if (oneToOne) {
      w.window->show();
    } else {
      w.window->showFullScreen();
    }
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return w;
}

void Window(benchmark::State& state, PictureViewKind kind, int format, bool smooth, bool wholeFrame, bool oneToOne) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs a display (Qt's xcb platform)");
    return;
  }
  if (kind == PictureViewKind::kOpenGL && ChoosePictureView() != PictureViewKind::kOpenGL) {
    state.SkipWithError("no OpenGL context on this display");
    return;
  }
  ScreenWindow& w = WindowOf(kind, oneToOne);
  // Kept in place, as the host keeps the presented pixels; each frame is a new image of them.
  QImage own = Picture(format);
  std::vector<uchar> kept(own.constBits(), own.constBits() + own.sizeInBytes());
  auto wrap = [&] { return QImage(kept.data(), 800, 600, own.bytesPerLine(), own.format()); };
  w.view->SetScaling(smooth ? Scaling::kSmooth : Scaling::kSharp);
  w.view->Show(wrap(), own.rect());
  w.window->repaint();
  const QRect part = wholeFrame ? own.rect() : kMessageWindow;
  int frame = 0;
  const double cpu = CpuSeconds();
  for (auto _ : state) {
    kept[static_cast<size_t>(part.top() + frame % part.height()) * own.bytesPerLine() +
         static_cast<size_t>(part.left()) * (own.depth() / 8)] ^= 0x5A;
    ++frame;
    w.view->Show(wrap(), part);  // asks for the repaint of what changed, as in the game
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  CountCpu(state, cpu);
}

std::string Name(const char* what, bool smooth, int format) {
  return std::string(what) + (smooth ? "_smooth/" : "_sharp/") + std::to_string(format);
}

void RegisterAll() {
  auto setup = [](benchmark::internal::Benchmark* b) { b->UseRealTime()->Unit(benchmark::kMicrosecond); };
  setup(benchmark::RegisterBenchmark("memcpy/8888", Memcpy));
  for (bool smooth : {true, false})
    for (int f : kFormats) {
      setup(benchmark::RegisterBenchmark(Name("Painter", smooth, f).c_str(), Painter, f, smooth));
      setup(benchmark::RegisterBenchmark(Name("pixman", smooth, f).c_str(), Pixman, f, smooth));
    }
  for (bool whole : {true, false})
    for (PictureViewKind kind : {PictureViewKind::kRaster, PictureViewKind::kOpenGL})
      for (bool smooth : {true, false})
        for (int f : kFormats) {
          std::string what = std::string(kind == PictureViewKind::kOpenGL ? "Window_opengl" : "Window_raster") +
                             (whole ? "" : "_text");
          setup(benchmark::RegisterBenchmark(Name(what.c_str(), smooth, f).c_str(), Window, kind, f, smooth, whole, false));
        }
  // The window at its first size: nothing to scale, so smooth and sharp paint alike.
  for (bool whole : {true, false})
    for (int f : kFormats)
      setup(benchmark::RegisterBenchmark(Name(whole ? "Window_raster_1x" : "Window_raster_1x_text", true, f).c_str(),
                                         Window, PictureViewKind::kRaster, f, true, whole, true));
}

// Keeps the median time per frame of every row (and its cpu_all) and prints the runs as usual.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> micros, cpuAll;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      if (r.iterations == 0 || r.error_occurred) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/real_time"));
      if (r.run_type == Run::RT_Aggregate || !micros.count(name)) {
        micros[name] = r.GetAdjustedRealTime();
        auto cpu = r.counters.find("cpu_all_us");
        if (cpu != r.counters.end()) cpuAll[name] = cpu->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSideBySide(const Collector& c) {
  auto get = [&](const std::string& name) {
    auto it = c.micros.find(name);
    return it == c.micros.end() ? -1.0 : it->second;
  };
  auto cpu = [&](const std::string& name) {
    auto it = c.cpuAll.find(name);
    return it == c.cpuAll.end() ? -1.0 : it->second;
  };
  const double copy = get("memcpy/8888");
  std::printf("\nSide by side, 800 x 600 to 1920 x 1440 on a 2560 x 1440 screen: us per frame (ratio to pixman's "
              "same filter; ratio to memcpy of one 2560 x 1440 RGB32 screen, %.0f us)\n", copy);
  std::printf("| row | 555 | 565 | 888 | 8888 |\n|---|---|---|---|---|\n");
  const char* rows[] = {"Painter",           "Window_raster",    "Window_opengl",        "Window_raster_text",
                        "Window_opengl_text", "Window_raster_1x", "Window_raster_1x_text"};
  for (bool smooth : {true, false}) {
    for (const char* row : rows) {
      std::printf("| %s%s |", row, smooth ? "_smooth" : "_sharp");
      for (int f : kFormats) {
        const double us = get(Name(row, smooth, f)), ref = get(Name("pixman", smooth, f));
        if (us < 0) { std::printf(" - |"); continue; }
        std::printf(" %.0f", us);
        if (ref > 0) std::printf(" (pixman %.2f", us / ref);
        if (copy > 0) std::printf("; memcpy %.2f", us / copy);
        if (ref > 0) std::printf(")");
        if (cpu(Name(row, smooth, f)) >= 0) std::printf(", cpu_all %.0f", cpu(Name(row, smooth, f)));
        std::printf(" |");
      }
      std::printf("\n");
    }
    std::printf("| pixman%s |", smooth ? "_smooth" : "_sharp");
    for (int f : kFormats) std::printf(" %.0f |", get(Name("pixman", smooth, f)));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSideBySide(collector);
  g_windows.clear();
  benchmark::Shutdown();
  return 0;
}
