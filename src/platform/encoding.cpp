/*
 * Converts whole strings with iconv, through a 1024-byte output buffer. Input that cannot be
 * decoded or represented becomes a replacement, and conversion goes on after it. For cp932 one bad
 * byte is skipped; for UTF-8 a whole sequence.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts with iconv; an input byte that cannot be converted is replaced and skipped.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t badInputSkip) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      // The buffer is full: src and srcLeft have already moved past what was converted, so the
      // loop goes on with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace the offending input and go on after it.
      out.append(replacement);
      size_t skip = badInputSkip < srcLeft ? badInputSkip : srcLeft;
      if (badInputSkip == 0) {  // skip one whole UTF-8 sequence
        // Continuation bytes go with their lead byte, so a three-byte character that cp932 lacks
        // gives one ? and not three.
        skip = 1;
        while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
      src += skip;
      srcLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", 0); }

std::u32string Cp932ToUtf32(std::string_view cp932) {
  // The length is given because the replacement, U+FFFD in little-endian order, contains zero
  // bytes that would end a C string early.
  std::string bytes = Convert("UTF-32LE", "CP932", cp932, std::string("\xFD\xFF\x00\x00", 4), 1);
  std::u32string out;
  out.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
    out.push_back(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
  }
  return out;
}
