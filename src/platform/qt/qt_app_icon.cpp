/*
 * Supplies an icon whose picture is decoded from its PNG file at each request, so only paths and
 * sizes stay in memory. ApplicationIcon() looks through the icon folders beside the program,
 * measures the files and passes them to IconReadWhenAsked(), which wraps them in an engine owned
 * by the QIcon. Qt then calls pixmap(), directly or through paint(), for each size it needs.
 */
#include "platform/qt/qt_app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

class ReadWhenAskedEngine : public QIconEngine {
 public:
  // The order by area lets pixmap() stop at the first file that covers the request and take the
  // last one as the largest.
  explicit ReadWhenAskedEngine(QList<QPair<QSize, QString>> files) : files_(std::move(files)) {
    std::sort(files_.begin(), files_.end(),
              [](const auto& a, const auto& b) { return a.first.width() * a.first.height() < b.first.width() * b.first.height(); });
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (files_.isEmpty() || size.isEmpty()) return QPixmap();
    // The smallest picture that covers the size, else the largest there is; scaled to fit.
    const QPair<QSize, QString>* best = &files_.last();
    for (const auto& file : files_)
      if (file.first.width() >= size.width() && file.first.height() >= size.height()) {
        best = &file;
        break;
      }
    QImageReader reader(best->second, "png");
    QImage image = reader.read();
    if (image.isNull()) return QPixmap();
    // Pictures are only ever shrunk: with 48 x 48 as the largest file, a request for 64 x 64
    // returns 48 x 48, which paint() then centres.
    if (image.size() != size && (image.width() > size.width() || image.height() > size.height()))
      image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap picture = pixmap(rect.size(), mode, state);
    if (picture.isNull()) return;
    const QRect target(rect.topLeft() + QPoint((rect.width() - picture.width()) / 2, (rect.height() - picture.height()) / 2),
                       picture.size());
    painter->drawPixmap(target, picture);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    for (const auto& file : files_)
      if (file.first == size) return size;
    // A size without a file of its own is still promised as asked, though pixmap() may return a
    // smaller picture.
    return files_.isEmpty() ? QSize() : size;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const auto& file : files_) sizes.append(file.first);
    return sizes;
  }

  bool isNull() override { return files_.isEmpty(); }
  QString key() const override { return QStringLiteral("mirasol-read-when-asked"); }
  // The copy holds the list of files only, and the caller owns it.
  QIconEngine* clone() const override { return new ReadWhenAskedEngine(files_); }

 private:
  QList<QPair<QSize, QString>> files_;  // smallest first
};

}  // namespace

QIcon IconReadWhenAsked(const QList<QPair<QSize, QString>>& files) {
  if (files.isEmpty()) return QIcon();
  return QIcon(new ReadWhenAskedEngine(files));
}

QIcon ApplicationIcon() {
  const QString programDir = QCoreApplication::applicationDirPath();
  const QString themes[] = {programDir + "/../share/icons/hicolor", programDir + "/icons/hicolor"};
  for (const QString& theme : themes) {
    QList<QPair<QSize, QString>> files;
    for (const QString& size : QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString file = theme + "/" + size + "/apps/mirasol.png";
      if (!QFileInfo::exists(file)) continue;
      // Asks the reader for the dimensions without decoding the picture; a file that is no
      // readable PNG gives an invalid size and is left out.
      const QSize pictureSize = QImageReader(file, "png").size();
      if (pictureSize.isValid()) files.append({pictureSize, file});
    }
    // The first folder with a usable file wins; sizes from the two folders are never mixed.
    if (!files.isEmpty()) return IconReadWhenAsked(files);
  }
  return QIcon::fromTheme("mirasol");
}
