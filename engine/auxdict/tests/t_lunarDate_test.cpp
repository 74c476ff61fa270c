#include "auxdict/t_lunarDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <tuple>
#include <utility>

#include "facade/tests/facade_test_util.h"

namespace t_lunarDate_test {
namespace {

using facadetest::Utf8;

TEST(LunarDateTest, GregorianDatesGiveTheirLunarText) {
  const struct {
    t_lunarDate::t_date date;
    const char* expected;
  } cases[] = {
      {{1921, 2, 8}, "正月初一"},     {{2000, 1, 1}, "十一月廿五"},     {{2013, 2, 10}, "正月初一"},
      {{2012, 5, 20}, "四月三十"},    {{2012, 5, 21}, "闰四月初一"},    {{2012, 6, 19}, "五月初一"},
      {{2020, 12, 31}, "十一月十七"}, {{2021, 2, 11}, "腊月三十"},      {{2021, 2, 12}, "正月初一"},
      {{2026, 3, 1}, "正月十三"},     {{2026, 12, 13}, "十一月初五"},   {{2026, 12, 14}, "十一月初六"},
      {{2033, 12, 21}, "十一月三十"}, {{2033, 12, 22}, "闰十一月初一"}, {{2034, 1, 20}, "腊月初一"},
      {{2100, 2, 8}, "腊月三十"},
  };
  for (const auto& c : cases) {
    char16_t text[32] = {};
    ASSERT_TRUE(t_lunarDate::ConvetToLunarString(text, 32, c.date)) << c.date.year << "-" << c.date.month;
    EXPECT_EQ(Utf8(text), c.expected) << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(LunarDateTest, LeapMonthIsReportedAsTheMonthItFollows) {
  t_lunarDate::t_date lunar{};
  bool leap = false;
  ASSERT_TRUE(t_lunarDate::Gregorian2Lunar({2012, 5, 21}, lunar, leap));
  EXPECT_TRUE(leap);
  EXPECT_EQ(lunar.year, 2012);
  EXPECT_EQ(lunar.month, 4);
  EXPECT_EQ(lunar.day, 1);
}

TEST(LunarDateTest, DatesOutsideTheTableHaveNoText) {
  char16_t text[32] = {};
  // The day before the first and the day after the last day of the table.
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {1921, 2, 7}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {2100, 2, 9}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {1921, 1, 1}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {2100, 3, 1}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {2013, 13, 1}));
  EXPECT_FALSE(t_lunarDate::GetLunarString(text, 32, {2013, 13, 1}, false));
  EXPECT_FALSE(t_lunarDate::GetLunarString(text, 32, {2013, 1, 31}, false));
  t_lunarDate::t_date lunar{};
  bool leap = false;
  EXPECT_FALSE(t_lunarDate::Gregorian2Lunar({1921, 2, 7}, lunar, leap));
  EXPECT_FALSE(t_lunarDate::Gregorian2Lunar({2100, 2, 9}, lunar, leap));
}

// Every day from the first to the last of the table, one after the other:
// each gives the day after the one before, months have 29 or 30 days, a
// year 12 months and at most one leap month, which follows the month of its
// number. Along the way the walk notes each year's New Year's Day and leap
// month, which must be the published ones.
TEST(LunarDateTest, ConsecutiveDaysGiveConsecutiveLunarDatesAndThePublishedNewYears) {
  using namespace std::chrono;
  struct YearFacts {
    year_month_day newYear;
    int leapMonth;
  };
  std::map<int, YearFacts> facts;

  const sys_days first{year{1921} / February / 8};
  const sys_days last{year{2100} / February / 8};
  t_lunarDate::t_date before{};
  bool beforeLeap = false;
  for (sys_days d = first; d <= last; d += days{1}) {
    const year_month_day ymd{d};
    const t_lunarDate::t_date gregorian{static_cast<int>(ymd.year()),
                                        static_cast<int>(static_cast<unsigned>(ymd.month())),
                                        static_cast<int>(static_cast<unsigned>(ymd.day()))};
    t_lunarDate::t_date lunar{};
    bool leap = false;
    ASSERT_TRUE(t_lunarDate::Gregorian2Lunar(gregorian, lunar, leap))
        << gregorian.year << "-" << gregorian.month << "-" << gregorian.day;
    ASSERT_GE(lunar.day, 1);
    ASSERT_LE(lunar.day, 30);
    if (d == first) {
      EXPECT_EQ(lunar.year, 1921);
      EXPECT_EQ(lunar.month, 1);
      EXPECT_EQ(lunar.day, 1);
      EXPECT_FALSE(leap);
      facts[1921] = {ymd, 0};
    } else if (lunar.day != 1) {
      ASSERT_EQ(std::make_tuple(lunar.year, lunar.month, leap, lunar.day),
                std::make_tuple(before.year, before.month, beforeLeap, before.day + 1))
          << gregorian.year << "-" << gregorian.month << "-" << gregorian.day;
    } else {
      ASSERT_GE(before.day, 29) << gregorian.year << "-" << gregorian.month << "-" << gregorian.day;
      if (leap) {
        // A leap month follows the month of its number, once a year.
        ASSERT_FALSE(beforeLeap);
        ASSERT_EQ(std::make_pair(lunar.year, lunar.month), std::make_pair(before.year, before.month));
        ASSERT_EQ(facts[lunar.year].leapMonth, 0) << lunar.year;
        facts[lunar.year].leapMonth = lunar.month;
      } else if (lunar.month == 1) {
        ASSERT_EQ(std::make_pair(lunar.year, before.month), std::make_pair(before.year + 1, 12));
        facts[lunar.year] = {ymd, 0};
      } else {
        ASSERT_EQ(std::make_pair(lunar.year, lunar.month), std::make_pair(before.year, before.month + 1))
            << gregorian.year << "-" << gregorian.month << "-" << gregorian.day;
      }
    }
    before = lunar;
    beforeLeap = leap;
  }
  EXPECT_EQ(before.year, 2099);
  EXPECT_EQ(before.month, 12);
  ASSERT_EQ(facts.size(), 2099u - 1921u + 1u);

  // New Year's Day and the leap month (0 for none) of the published calendar.
  const struct {
    int year;
    unsigned month;
    unsigned day;
    int leapMonth;
  } published[] = {
      {2021, 2, 12, 0},
      {2022, 2, 1, 0},
      {2023, 1, 22, 2},
      {2024, 2, 10, 0},
      {2025, 1, 29, 6},
      {2026, 2, 17, 0},
      {2027, 2, 6, 0},
      {2028, 1, 26, 5},
      {2029, 2, 13, 0},
      {2030, 2, 3, 0},
      {2031, 1, 23, 3},
      {2032, 2, 11, 0},
      {2033, 1, 31, 11},
      {2034, 2, 19, 0},
      {2035, 2, 8, 0},
      {2036, 1, 28, 6},
      {2037, 2, 15, 0},
      {2038, 2, 4, 0},
      {2039, 1, 24, 5},
      {2040, 2, 12, 0},
      {2041, 2, 1, 0},
      {2042, 1, 22, 2},
      {2043, 2, 10, 0},
      {2044, 1, 30, 7},
      {2045, 2, 17, 0},
      {2046, 2, 6, 0},
      {2047, 1, 26, 5},
      {2048, 2, 14, 0},
      {2049, 2, 2, 0},
      {2050, 1, 23, 3},
      // From the years the table had before: a leap month after the 6th.
      {1987, 1, 29, 6},
      {2020, 1, 25, 4},
  };
  for (const auto& p : published) {
    const YearFacts& f = facts[p.year];
    EXPECT_EQ(f.newYear, year{p.year} / month{p.month} / day{p.day}) << p.year;
    EXPECT_EQ(f.leapMonth, p.leapMonth) << p.year;
  }
}

}  // namespace

}  // namespace t_lunarDate_test
