/*
 * Fills a fixed-size field from a string, cutting it at a whole cp932 character and zeroing the
 * rest.
 */
#include "base/byte_codec.h"

#include "platform/encoding.h"

void CopyField(char* field, size_t size, const char* text) {
  if (size == 0) return;
  size_t used = 0;
  if (text) {
    while (text[used] != '\0') {
      const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[used])) && text[used + 1] != '\0';
      const size_t len = lead ? 2 : 1;
      // With size 4, two double-byte characters would need 5 bytes, so one is copied and two zeros
      // follow.
      if (used + len > size - 1) break;
      used += len;
    }
    std::memcpy(field, text, used);
  }
  std::memset(field + used, 0, size - used);
}
