// Names compared without regard to ASCII case, as command names, kinds and switches are.
#pragma once
#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
