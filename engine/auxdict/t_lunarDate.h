// Gregorian dates between 1921-02-08 and 2100-02-08 (lunar years 1921 to
// 2099) turned into Chinese lunar month and day and their text (正月初一,
// 闰四月十五).
// Stateless; results go into the caller's records and buffers. Any thread.
#pragma once

class t_lunarDate {
 public:
  struct t_date {
    int year;
    int month;
    int day;
  };

  // The lunar date of a Gregorian date; false outside the table's years.
  static bool Gregorian2Lunar(const t_date& gregorian, t_date& lunar, bool& leapMonth);
  // "闰" for a leap month, the month name, "月", the day name; false for a
  // month or day outside the name tables or a buffer too small.
  static bool GetLunarString(char16_t* out, int size, const t_date& lunar, bool leapMonth);
  static bool ConvetToLunarString(char16_t* out, int size, const t_date& gregorian);
};
