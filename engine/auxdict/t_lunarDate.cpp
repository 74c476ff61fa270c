/*
 * Converts a Gregorian date to a lunar date by counting days from the table's first lunar new year
 * and walking the month lengths of each lunar year, then formats the result from two name tables.
 * Gregorian2Lunar fills the caller's record, GetLunarString turns such a record into text, and
 * ConvetToLunarString chains the two.
 */
#include "auxdict/t_lunarDate.h"

#include "base/crt_format.h"

namespace {

constexpr int kFirstYear = 1921;
constexpr int kYears = 100;

// Days before each Gregorian month in a common year.
constexpr int wMonthAdd[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// One entry per lunar year from 1921: bits 12..0 (13 months, entry >= 4095)
// or 11..0 (12 months) give the month lengths, first month highest, a set
// bit for 30 days; bits 16 and up name the month the leap month follows.
constexpr int wNongliData[kYears] = {
    0xA4B,   0x5164B, 0x6A5,   0x6D4,   0x415B5, 0x2B6,   0x957,   0x2092F, 0x497,   0x60C96, 0xD4A,   0xEA5,   0x50DA9,
    0x5AD,   0x2B6,   0x3126E, 0x92E,   0x7192D, 0xC95,   0xD4A,   0x61B4A, 0xB55,   0x56A,   0x4155B, 0x25D,   0x92D,
    0x2192B, 0xA95,   0x71695, 0x6CA,   0xB55,   0x50AB5, 0x4DA,   0xA5B,   0x30A57, 0x52B,   0x8152A, 0xE95,   0x6AA,
    0x615AA, 0xAB5,   0x4B6,   0x414AE, 0xA57,   0x526,   0x31D26, 0xD95,   0x70B55, 0x56A,   0x96D,   0x5095D, 0x4AD,
    0xA4D,   0x41A4D, 0xD25,   0x81AA5, 0xB54,   0xB6A,   0x612DA, 0x95B,   0x49B,   0x41497, 0xA4B,   0xA164B, 0x6A5,
    0x6D4,   0x615B4, 0xAB6,   0x957,   0x5092F, 0x497,   0x64B,   0x30D4A, 0xEA5,   0x80D65, 0x5AC,   0xAB6,   0x5126D,
    0x92E,   0xC96,   0x41A95, 0xD4A,   0xDA5,   0x20B55, 0x56A,   0x7155B, 0x25D,   0x92D,   0x5192B, 0xA95,   0xB4A,
    0x416AA, 0xAD5,   0x90AB5, 0x4BA,   0xA5B,   0x60A57, 0x52B,   0xA93,   0x40E95,
};

const char16_t* const kMonthNames[13] = {u"*",  u"正", u"二", u"三", u"四",   u"五", u"六",
                                         u"七", u"八", u"九", u"十", u"十一", u"腊"};
const char16_t* const kDayNames[31] = {u"*",    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七",
                                       u"初八", u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五",
                                       u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三",
                                       u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};

}  // namespace

bool t_lunarDate::Gregorian2Lunar(const t_date& gregorian, t_date& lunar, bool& leapMonth) {
  if (gregorian.month < 1 || gregorian.month > 12) return false;
  const long yearsIn = static_cast<long>(gregorian.year) - kFirstYear;
  // The days are shifted so that 1921-02-08 is day 1: yearsIn = 0, wMonthAdd[1] = 31 and day 8
  // give 0 + 0 + 31 + 8 - 38 = 1; yearsIn / 4 adds one day per earlier leap year.
  long days = yearsIn * 365 + yearsIn / 4 + wMonthAdd[gregorian.month - 1] + gregorian.day - 38;
  if (days < 0) return false;
  if (gregorian.year % 4 == 0 && gregorian.month > 2) ++days;

  for (int y = 0; y < kYears; ++y) {
    const int entry = wNongliData[y];
    const int months = entry >= 4095 ? 13 : 12;
    for (int p = 1; p <= months; ++p) {
      // Month p of a 13-month year reads bit 13 - p, so month 1 takes bit 12 and month 13 bit 0; a
      // set bit means 30 days.
      const int length = (entry >> (months - p)) & 1 ? 30 : 29;
      if (length >= days) {
        const int leapAfter = entry >> 16;
        lunar.year = kFirstYear + y;
        lunar.day = static_cast<int>(days);
        leapMonth = false;
        lunar.month = p;
        // In a 13-month year the month right after leapAfter is the leap month and keeps
        // leapAfter's number, and each later month is numbered one lower: with leapAfter = 4, p =
        // 5 gives leap month 4 and p = 6 gives month 5.
        if (months == 13 && p > leapAfter) {
          leapMonth = p == leapAfter + 1;
          lunar.month = leapMonth ? leapAfter : p - 1;
        }
        return true;
      }
      days -= length;
    }
  }
  return false;
}

bool t_lunarDate::GetLunarString(char16_t* out, int size, const t_date& lunar, bool leapMonth) {
  if (out == nullptr || size <= 0) return false;
  // Month and day 0 pass this check and print the placeholder at index 0 of each name table.
  if (lunar.month < 0 || lunar.month > 12 || lunar.day < 0 || lunar.day > 30) return false;
  return crt_swprintf(out, static_cast<size_t>(size), u"%s%s月%s", leapMonth ? u"闰" : u"", kMonthNames[lunar.month],
                      kDayNames[lunar.day]) >= 0;
}

bool t_lunarDate::ConvetToLunarString(char16_t* out, int size, const t_date& gregorian) {
  t_date lunar{};
  bool leap = false;
  return Gregorian2Lunar(gregorian, lunar, leap) && GetLunarString(out, size, lunar, leap);
}
