// The story date as the scripts keep it in the variable "日付" (month × 100 + day), its text
// on the screens and its weekday.
#pragma once
#include <string>

struct StoryDate {
  int month = 0;
  int day = 0;
  int weekday = 0;  // 0 Sunday … 6 Saturday

  // month × 100 + day; the weekday follows the story's calendar: (day − 1) mod 7 in August,
  // (day + 2) mod 7 in September, Sunday in every other month.
  static StoryDate FromValue(int value);
  static int WeekdayIndex(int month, int day);

  // "%2d月%2d日" (cp932), e.g. " 8月15日".
  std::string Text() const;
  // "日曜日" … "土曜日" (cp932).
  const char* WeekdayName() const;
};
