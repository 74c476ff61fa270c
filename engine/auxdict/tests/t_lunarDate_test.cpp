#include "auxdict/t_lunarDate.h"

#include <gtest/gtest.h>

#include "facade/tests/facade_test_util.h"

namespace t_lunarDate_test {
namespace {

using facadetest::Utf8;

TEST(LunarDateTest, GregorianDatesGiveTheirLunarText) {
  const struct {
    t_lunarDate::t_date date;
    const char* expected;
  } cases[] = {
      {{1921, 2, 8}, "正月初一"},     {{2000, 1, 1}, "十一月廿五"},  {{2013, 2, 10}, "正月初一"},
      {{2012, 5, 20}, "四月三十"},    {{2012, 5, 21}, "闰四月初一"}, {{2012, 6, 19}, "五月初一"},
      {{2020, 12, 31}, "十一月十七"},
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
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {1921, 1, 1}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {2021, 3, 1}));
  EXPECT_FALSE(t_lunarDate::ConvetToLunarString(text, 32, {2013, 13, 1}));
  EXPECT_FALSE(t_lunarDate::GetLunarString(text, 32, {2013, 13, 1}, false));
  EXPECT_FALSE(t_lunarDate::GetLunarString(text, 32, {2013, 1, 31}, false));
}

}  // namespace

}  // namespace t_lunarDate_test
