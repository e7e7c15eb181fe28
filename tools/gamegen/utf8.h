// UTF-8 text of the game's sources, decoded for the generator's own use.
#pragma once
#include <string>
#include <vector>

// Malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);
// Splits at LF, dropping a CR before it.
std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> SplitFields(const std::string& line, char sep = ',');

// u8"" literals as plain bytes, for comparing with UTF-8 read from the sources.
inline std::string FromU8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
