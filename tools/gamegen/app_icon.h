// The application's icon in the sizes of the desktop's icon theme.
#pragma once
#include <string>

inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes themeFolder/<N>x<N>/apps/<name>.png for every size. False when one cannot be written.
bool WriteApplicationIcons(const std::string& themeFolder, const std::string& name);
