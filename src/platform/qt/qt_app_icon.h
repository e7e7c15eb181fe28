// The application's icon for the window and the dialogs: the hicolor icons beside the program
// (an install's share/icons, or the build folder's icons/), else the desktop theme's "mirasol".
#pragma once
#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

QIcon ApplicationIcon();

// An icon of one picture file per size that reads the file each time a size is asked for and
// keeps none of them: the window system takes every size once for each new window, and an
// icon that kept them all (up to 256 x 256) would hold them for the whole run.
QIcon IconReadWhenAsked(const QList<QPair<QSize, QString>>& files);
