/*
 * Splits a date number into month, day and weekday for display; 815 gives month 8, day 15 and
 * weekday (15 − 1) mod 7 = 0, a Sunday.
 */
#include "screens/story_date.h"

#include <cstdio>

namespace {

const char* const kWeekdayNames[7] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

// The remainder in 0 … 6 also for the negative days a wrong value can give.
int Mod7(int v) { return ((v % 7) + 7) % 7; }

}  // namespace

int StoryDate::WeekdayIndex(int month, int day) {
  if (month == 8) return Mod7(day - 1);
  if (month == 9) return Mod7(day + 2);
  return 0;
}

StoryDate StoryDate::FromValue(int value) {
  StoryDate d;
  d.month = value / 100;
  d.day = value % 100;
  d.weekday = WeekdayIndex(d.month, d.day);
  return d;
}

std::string StoryDate::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%2d月%2d日", month, day);
  return text;
}

// weekday is a public field, so a value outside 0 to 6 falls back to the first name.
const char* StoryDate::WeekdayName() const { return kWeekdayNames[weekday >= 0 && weekday < 7 ? weekday : 0]; }
