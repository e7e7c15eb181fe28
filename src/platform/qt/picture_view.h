// The widget that shows the 800 x 600 picture inside the frame widget, letterboxed and scaled:
// either Qt's painter (the raster view, always there) or an OpenGL texture (where a context can
// be made). The view only shows; the frame widget around it takes the mouse and the keys.
#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>

class QWidget;

enum class Scaling { kSharp, kSmooth };

// The picture's rectangle inside a widget of the given size: as large as fits, 4:3, centred.
QRect LetterboxRect(const QSize& widget, const QSize& picture);

class PictureView {
 public:
  virtual ~PictureView() = default;
  virtual QWidget* Widget() = 0;
  // The picture to show from now on; changed (picture pixels) is the part that differs from the
  // last one shown. A picture of another format or size counts as changed everywhere.
  virtual void Show(const QImage& picture, const QRect& changed) = 0;
  virtual void SetScaling(Scaling scaling) = 0;
  virtual bool UsesOpenGL() const = 0;
  // False once the view found that it cannot show anything (its GL context was lost or never
  // made); the host then puts a raster view in its place.
  virtual bool Working() const { return true; }
  // What the view shows, in device pixels, as 0xFFRRGGBB.
  virtual QImage Grab() = 0;
};

// Which view a new window gets.
enum class PictureViewKind { kRaster, kOpenGL };

// The raster view where MIRASOL_RENDERER=raster (or software) asks for it, on the offscreen and
// minimal platforms, where no OpenGL 2 context can be made, and where OpenGL is rasterised by
// the processor (unless MIRASOL_RENDERER=opengl asks for it all the same); the OpenGL view
// elsewhere.
PictureViewKind ChoosePictureView();

std::unique_ptr<PictureView> MakeRasterPictureView(QWidget* parent);
std::unique_ptr<PictureView> MakeOpenGLPictureView(QWidget* parent);
