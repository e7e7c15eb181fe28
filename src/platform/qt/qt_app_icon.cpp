#include "platform/qt/qt_app_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QIcon ApplicationIcon() {
  const QString programDir = QCoreApplication::applicationDirPath();
  const QString themes[] = {programDir + "/../share/icons/hicolor", programDir + "/icons/hicolor"};
  for (const QString& theme : themes) {
    QIcon icon;
    for (const QString& size : QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString file = theme + "/" + size + "/apps/mirasol.png";
      if (QFileInfo::exists(file)) icon.addFile(file);
    }
    if (!icon.isNull()) return icon;
  }
  return QIcon::fromTheme("mirasol");
}
