// Conversions between the engine's cp932 byte strings and UTF-8 / UTF-32, used only at the
// edges (glyph lookup, the host, authors' UTF-8 sources). Undecodable bytes become U+FFFD (to
// UTF-8) or '?' (to cp932); nothing throws.
#pragma once
#include <string>
#include <string_view>

std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
std::u32string Cp932ToUtf32(std::string_view cp932);

// True for a cp932 lead byte: the character is two bytes long.
inline bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
