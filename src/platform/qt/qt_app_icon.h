// The application's icon for the window and the dialogs: the hicolor icons beside the program
// (an install's share/icons, or the build folder's icons/), else the desktop theme's "mirasol".
#pragma once
#include <QIcon>

QIcon ApplicationIcon();
