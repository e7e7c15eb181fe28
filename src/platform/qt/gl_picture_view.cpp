// The OpenGL view: the picture lives in an 800 x 600 texture in its own pixel format, only the
// changed part of each frame is uploaded, and the graphics driver scales it while drawing one
// quad (GL_NEAREST for sharp, GL_LINEAR for smooth).
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/qt/picture_view.h"

namespace {

// How the bytes of each picture format reach the texture.
struct UploadFormat {
  GLenum format = 0, type = 0;
  int bytesPerPixel = 0;
};

UploadFormat UploadFormatOf(QImage::Format format) {
  switch (format) {
    case QImage::Format_RGB32: return {GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case QImage::Format_RGB16: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case QImage::Format_RGB555: return {GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case QImage::Format_BGR888: return {GL_BGR, GL_UNSIGNED_BYTE, 3};
    default: return {};
  }
}

class OpenGLView : public QOpenGLWidget, public PictureView, protected QOpenGLFunctions {
 public:
  explicit OpenGLView(QWidget* parent) : QOpenGLWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  ~OpenGLView() override {
    // The base class destroys the context after this object's members are gone: the handler of
    // its end must not run then.
    disconnect(contextGone_);
    makeCurrent();
    Release();
    doneCurrent();
  }

  QWidget* Widget() override { return this; }
  bool UsesOpenGL() const override { return true; }
  // Once the window is on the screen the widget has its context, or it never will.
  bool Working() const override {
    if (failed_) return false;
    const QWindow* shown = window()->windowHandle();
    return isValid() || !isVisible() || !shown || !shown->isExposed();
  }

  void Show(const QImage& picture, const QRect& changed) override {
    if (picture.size() != picture_.size() || picture.format() != picture_.format()) {
      whole_ = true;
    } else {
      pending_ |= changed & picture.rect();
    }
    picture_ = picture;
    if (whole_ || !pending_.isEmpty()) update();
  }

  void SetScaling(Scaling scaling) override {
    if (scaling == scaling_) return;
    scaling_ = scaling;
    update();
  }

  QImage Grab() override { return grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

 protected:
  void initializeGL() override {
    initializeOpenGLFunctions();
    // Made again when the widget moves to another window: everything is uploaded anew.
    Release();
    whole_ = true;
    if (context()->isOpenGLES() || !blitter_.create()) {
      failed_ = true;
      return;
    }
    glGenTextures(1, &texture_);
    disconnect(contextGone_);
    contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
      makeCurrent();
      Release();
      doneCurrent();
    });
  }

  void paintGL() override {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (failed_ || !texture_ || picture_.isNull()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (!Upload()) return;
    const double ratio = devicePixelRatioF();
    const QRect r = LetterboxRect(size(), picture_.size());
    const QRectF target(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    const QRect viewport(0, 0, static_cast<int>(std::lround(width() * ratio)),
                         static_cast<int>(std::lround(height() * ratio)));
    const bool oneToOne = std::lround(target.width()) == picture_.width();
    const GLint filter = scaling_ == Scaling::kSmooth && !oneToOne ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    blitter_.bind();
    blitter_.blit(texture_, QOpenGLTextureBlitter::targetTransform(target, viewport),
                  QOpenGLTextureBlitter::OriginTopLeft);
    blitter_.release();
    glBindTexture(GL_TEXTURE_2D, 0);
  }

 private:
  // Brings the texture up to the picture: all of it after a change of format or size, else the
  // changed rectangle only. False when the picture's format has no upload.
  bool Upload() {
    const UploadFormat up = UploadFormatOf(picture_.format());
    if (!up.bytesPerPixel || picture_.bytesPerLine() % up.bytesPerPixel != 0) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(picture_.bytesPerLine() / up.bytesPerPixel));
    if (whole_) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, picture_.width(), picture_.height(), 0, up.format, up.type,
                   picture_.constBits());
      whole_ = false;
    } else if (!pending_.isEmpty()) {
      const uchar* first = picture_.constBits() + static_cast<qsizetype>(pending_.top()) * picture_.bytesPerLine() +
                           static_cast<qsizetype>(pending_.left()) * up.bytesPerPixel;
      glTexSubImage2D(GL_TEXTURE_2D, 0, pending_.left(), pending_.top(), pending_.width(), pending_.height(),
                      up.format, up.type, first);
    }
    pending_ = QRect();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
  }

  void Release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    if (blitter_.isCreated()) blitter_.destroy();
  }

  QImage picture_;
  QRect pending_;      // changed since the last upload
  bool whole_ = true;  // the texture must be made anew
  bool failed_ = false;
  GLuint texture_ = 0;
  QOpenGLTextureBlitter blitter_;
  QMetaObject::Connection contextGone_;
  Scaling scaling_ = Scaling::kSmooth;
};

const char* AskedRenderer() {
  const char* asked = std::getenv("MIRASOL_RENDERER");
  return asked ? asked : "";
}

// A driver that rasterises on the processor (Mesa's llvmpipe, softpipe, swrast) scales a
// full-screen picture far slower than Qt's painter does.
bool SoftwareRenderer(const char* renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

// A graphics processor's device node exists (a DRM device, or the proprietary NVIDIA driver's).
// Without one, any OpenGL context would be rasterised by the processor, and merely making one to
// find that out maps the software driver (tens of megabytes) for the rest of the run.
bool GraphicsDevicePresent() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// An OpenGL 2 (not ES) context can be made and made current on this display, from a graphics
// processor unless softwareToo.
bool OpenGLAvailable(bool softwareToo) {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  if (!softwareToo && !GraphicsDevicePresent()) return false;
  QOpenGLContext context;
  if (!context.create() || context.isOpenGLES() || context.format().majorVersion() < 2) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  const GLubyte* renderer = context.functions()->glGetString(GL_RENDERER);
  const bool usable = renderer && (softwareToo || !SoftwareRenderer(reinterpret_cast<const char*>(renderer)));
  context.doneCurrent();
  return usable;
}

}  // namespace

PictureViewKind ChoosePictureView() {
  const std::string asked = AskedRenderer();
  if (asked == "raster" || asked == "software") return PictureViewKind::kRaster;
  return OpenGLAvailable(asked == "opengl") ? PictureViewKind::kOpenGL : PictureViewKind::kRaster;
}

std::unique_ptr<PictureView> MakeOpenGLPictureView(QWidget* parent) { return std::make_unique<OpenGLView>(parent); }
