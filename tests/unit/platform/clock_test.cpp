/*
 * Checks the virtual clock's 32-bit wrap and the conversions between cp932, UTF-8 and UTF-32.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/encoding.h"

TEST(VirtualClock, SleepAdvancesAndWraps) {
  UseVirtualClock(0xFFFFFFF0u);
  EXPECT_EQ(TimeGetTime(), 0xFFFFFFF0u);
  Sleep(0x20);
  EXPECT_EQ(TimeGetTime(), 0x10u);  // unsigned 32-bit wrap
  UseRealClock();
}

TEST(Encoding, RoundTripsJapaneseAndReplacesBadBytes) {
  const char* title = "ミラソル（体験版）";  // cp932 literal, with a 0x5C trail byte in "ソ"
  std::string utf8 = Cp932ToUtf8(title);
  EXPECT_EQ(utf8, std::string(reinterpret_cast<const char*>(u8"ミラソル（体験版）")));
  EXPECT_EQ(Utf8ToCp932(utf8), title);
  // A lead byte with no trail byte becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Cp932ToUtf8("a\x81"), std::string("a\xEF\xBF\xBD"));
  EXPECT_EQ(Cp932ToUtf32("A\x82\xA0"), std::u32string(U"Aあ"));
}
