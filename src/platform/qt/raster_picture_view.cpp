// The painter's view: Qt scales the picture while painting the changed part of the widget.
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "platform/qt/picture_view.h"

QRect LetterboxRect(const QSize& widget, const QSize& picture) {
  int w = widget.width(), h = widget.height();
  if (picture.isEmpty()) return QRect();
  if (static_cast<long long>(w) * picture.height() > static_cast<long long>(h) * picture.width())
    w = static_cast<int>(static_cast<long long>(h) * picture.width() / picture.height());
  else
    h = static_cast<int>(static_cast<long long>(w) * picture.height() / picture.width());
  return QRect((widget.width() - w) / 2, (widget.height() - h) / 2, w, h);
}

namespace {

class RasterView : public QWidget, public PictureView {
 public:
  explicit RasterView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

  QWidget* Widget() override { return this; }
  bool UsesOpenGL() const override { return false; }

  void Show(const QImage& picture, const QRect& changed) override {
    const bool whole = picture.size() != source_.size() || picture.format() != source_.format();
    source_ = picture;
    KeepPaintable(whole ? picture.rect() : changed & picture.rect(), whole || !HoldsCopy());
    if (whole) {
      update();
      return;
    }
    const QRect r = LetterboxRect(size(), picture_.size());
    if (r.isEmpty() || changed.isEmpty()) return;
    // The changed pixels' rectangle on the widget, widened by the pixels a smooth scale mixes in.
    const double sx = static_cast<double>(r.width()) / picture_.width();
    const double sy = static_cast<double>(r.height()) / picture_.height();
    const QRect target(QPoint(r.x() + static_cast<int>(std::floor(changed.left() * sx)),
                              r.y() + static_cast<int>(std::floor(changed.top() * sy))),
                       QPoint(r.x() + static_cast<int>(std::ceil((changed.right() + 1) * sx)),
                              r.y() + static_cast<int>(std::ceil((changed.bottom() + 1) * sy))));
    update(target.adjusted(-2 - static_cast<int>(sx), -2 - static_cast<int>(sy), 2 + static_cast<int>(sx),
                           2 + static_cast<int>(sy)));
  }

  void SetScaling(Scaling scaling) override {
    if (scaling == scaling_) return;
    scaling_ = scaling;
    update();
  }

  QImage Grab() override {
    QImage out(size() * devicePixelRatioF(), QImage::Format_RGB32);
    out.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&out);
    PaintInto(painter, rect());
    painter.end();
    out.setDevicePixelRatio(1.0);
    return out;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    PaintInto(painter, event->rect());
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // From one to one to scaled or back: the copy is made whole or let go.
    KeepPaintable(source_.rect(), true);
  }

 private:
  void PaintInto(QPainter& painter, const QRect& area) {
    const QRect r = LetterboxRect(size(), picture_.size());
    // The bars around the picture.
    const QRegion bars = QRegion(area) - QRegion(r);
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    if (picture_.isNull() || r.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaling_ == Scaling::kSmooth && !OneToOne(picture_.size()));
    painter.setClipRect(area & r);
    painter.drawImage(r, picture_);
  }

  // The picture fills its place pixel for pixel. Compared in device pixels: on a dense screen a
  // picture of 800 logical pixels is enlarged too.
  bool OneToOne(const QSize& picture) const {
    const QRect r = LetterboxRect(size(), picture);
    return std::lround(r.width() * devicePixelRatioF()) == picture.width();
  }

  bool HoldsCopy() const { return !picture_.isNull() && picture_.constBits() != source_.constBits(); }

  // Qt's painter scales RGB32 several times faster than the 16- and 24-bit formats, so a scaled
  // picture in those is kept as an RGB32 copy, of which only the changed part is converted each
  // frame. One to one the painter only converts while it copies, as fast as into the copy, so
  // the picture is painted as it is and no copy is held.
  void KeepPaintable(const QRect& part, bool whole) {
    if (source_.format() == QImage::Format_RGB32 || source_.format() == QImage::Format_ARGB32 ||
        source_.isNull() || OneToOne(source_.size())) {
      picture_ = source_;
      return;
    }
    if (whole || picture_.size() != source_.size() || picture_.format() != QImage::Format_RGB32) {
      picture_ = source_.convertToFormat(QImage::Format_RGB32);
      return;
    }
    if (part.isEmpty()) return;
    const QImage converted = source_.copy(part).convertToFormat(QImage::Format_RGB32);
    const size_t rowBytes = static_cast<size_t>(part.width()) * 4;
    for (int y = 0; y < part.height(); ++y)
      std::memcpy(picture_.scanLine(part.top() + y) + static_cast<size_t>(part.left()) * 4,
                  converted.constScanLine(y), rowBytes);
  }

  QImage source_;   // the picture as the host hands it over
  QImage picture_;  // what is painted: the picture itself, or its RGB32 copy
  Scaling scaling_ = Scaling::kSmooth;
};

}  // namespace

std::unique_ptr<PictureView> MakeRasterPictureView(QWidget* parent) { return std::make_unique<RasterView>(parent); }
