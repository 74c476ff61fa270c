/*
 * Tests TimeConvertor: macro expansion at a fixed time through ConvertAt, in digit and Chinese
 * numeral forms, afternoon and Sunday forms, the twelve-hour clock around midnight and noon, text
 * without macros, a macro that expands to nothing, the parts found by CutString, and ConvertToNow
 * against the current year.
 */
#include "auxdict/TimeConvertor.h"

#include <gtest/gtest.h>

#include <ctime>

#include "facade/tests/facade_test_util.h"

namespace TimeConvertor_test {
namespace {

using facadetest::Utf8;

// 2013-05-06 (a Monday) 08:05:09 local time.
std::tm Morning() {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 113 and 4 give May 2013.
  t.tm_year = 113;
  t.tm_mon = 4;
  t.tm_mday = 6;
  t.tm_hour = 8;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_wday = 1;
  t.tm_yday = 125;
  return t;
}

std::string Expand(const char16_t* text, const std::tm& at) {
  t_heap heap(4096);
  TimeConvertor conv;
  return Utf8(conv.ConvertAt(heap, text, at));
}

TEST(TimeConvertorTest, MacrosExpandInDigitsAndNumerals) {
  const std::tm at = Morning();
  const struct {
    const char16_t* text;
    const char* expected;
  } cases[] = {
      {u"$YEAR年$MONTH_cn月$DAY_cn日", "2013年五月六日"},
      {u"$DAY_DD_cn $MONTH_cn", "六 五"},
      {u"$year_cn", "二〇一三"},
      {u"$YEAR_YY/$month/$DAY_DD", "13/05/06"},
      {u"$YEAR_YY_cn", "一三"},
      {u"$FULLHOUR:$MINUTE:$SECOND", "08:05:09"},
      {u"$fullhour_CN时$minute_cn分", "〇八时〇五分"},
      {u"$HALFHOUR $AMPM", "08 AM"},
      {u"$ampm_cn", "上午"},
      {u"星期$WEEKDAY_cn", "星期一"},
      {u"$FULLDAY $HALFDAY $FULLMONTH $HALFMONTH $MONTH_MM", "Monday Mon May May May"},
      {u"$FULLMONTH_cn", "May"},
      {u"$LUNARDATE", "三月廿七"},
      {u"$$YEAR", "$2013"},
      {u"$NOTAMACRO $", "$NOTAMACRO $"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text, at), c.expected) << Utf8(c.text);
}

TEST(TimeConvertorTest, AfternoonAndSundayForms) {
  std::tm at = Morning();
  // 15 o'clock gives 下午 and 03, and tm_wday 0 gives 日.
  at.tm_hour = 15;
  at.tm_wday = 0;
  at.tm_mday = 5;
  EXPECT_EQ(Expand(u"$AMPM_cn $WEEKDAY_cn $HALFHOUR", at), "下午 日 03");
}

// Beside 上午 the twelve-hour clock reads 00 in the hour after midnight, so
// that "上午12点" never stands for a time past midnight; beside AM, or alone,
// it reads 12 as a twelve-hour clock does (12:05 AM). The hour after noon is
// 12 in every form.
TEST(TimeConvertorTest, TheHourAfterMidnightReadsAsItsHalfOfTheDayIsWritten) {
  const struct {
    int hour;
    const char* chinese;
    const char* english;
  } cases[] = {
      {0, "上午00点05分 00 〇", "12:05 AM 12 十二"},    {1, "上午01点05分 01 〇一", "01:05 AM 01 〇一"},
      {11, "上午11点05分 11 十一", "11:05 AM 11 十一"}, {12, "下午12点05分 12 十二", "12:05 PM 12 十二"},
      {13, "下午01点05分 01 〇一", "01:05 PM 01 〇一"}, {23, "下午11点05分 11 十一", "11:05 PM 11 十一"},
  };
  std::tm at = Morning();
  for (const auto& c : cases) {
    at.tm_hour = c.hour;
    EXPECT_EQ(Expand(u"$ampm_cn$HALFHOUR点$MINUTE分 $HALFHOUR $HALFHOUR_cn", at), c.chinese) << c.hour;
    EXPECT_EQ(Expand(u"$HALFHOUR:$MINUTE $AMPM $halfhour $HALFHOUR_cn", at), c.english) << c.hour;
  }
  // The shipped row's Chinese half of the day decides wherever it stands.
  at.tm_hour = 0;
  // The zero hour reads 00 even though the Chinese half-day marker comes after it.
  EXPECT_EQ(Expand(u"$HALFHOUR点 $AMPM_CN", at), "00点 上午");
  EXPECT_EQ(Expand(u"$HALFHOUR点 $AMPM", at), "12点 AM");
}

TEST(TimeConvertorTest, TextWithoutMacrosComesBackUnchanged) {
  t_heap heap(4096);
  TimeConvertor conv;
  const char16_t* text = u"plain $ text";
  // Text without macros comes back as the same pointer, while empty or null text gives null.
  EXPECT_EQ(conv.ConvertAt(heap, text, Morning()), text);
  EXPECT_EQ(conv.ConvertAt(heap, u"", Morning()), nullptr);
  EXPECT_EQ(conv.ConvertAt(heap, nullptr, Morning()), nullptr);
}

TEST(TimeConvertorTest, MacroThatExpandsToNothingLeavesNoText) {
  std::tm outOfTable = Morning();
  outOfTable.tm_year = 200;  // 2100: past the lunar table
  // A text made only of that macro gives no text, while the literal before it in the second case
  // is kept.
  EXPECT_EQ(Expand(u"$LUNARDATE", outOfTable), "<null>");
  EXPECT_EQ(Expand(u"农历$LUNARDATE", outOfTable), "农历");
}

TEST(TimeConvertorTest, CutStringSeparatesLiteralsAndMacros) {
  t_heap heap(4096);
  TimeConvertor conv;
  // The four parts are the literal "a", "$YEAR_cn" at position 1 with 8 units, the literal "b"
  // with 1 unit, and "$DAY".
  ASSERT_EQ(conv.CutString(heap, u"a$YEAR_cnb$DAY"), 4);
  EXPECT_EQ(conv.GetMacroCount(), 2);
  const TimeConvertor::t_part* parts = conv.GetParts();
  EXPECT_EQ(parts[0].type, TimeConvertor::c_literal);
  EXPECT_EQ(parts[1].type, TimeConvertor::c_year);
  EXPECT_TRUE(parts[1].chinese);
  EXPECT_EQ(parts[1].pos, 1);
  EXPECT_EQ(parts[1].len, 8);
  EXPECT_EQ(parts[2].len, 1);
  EXPECT_EQ(parts[3].type, TimeConvertor::c_day);
  EXPECT_FALSE(parts[3].chinese);
}

TEST(TimeConvertorTest, ConvertToNowUsesTheCurrentYear) {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  ASSERT_NE(localtime_r(&t, &now), nullptr);
  t_heap heap(4096);
  TimeConvertor conv;
  EXPECT_EQ(Utf8(conv.ConvertToNow(heap, u"$YEAR")), std::to_string(now.tm_year + 1900));
}

}  // namespace

}  // namespace TimeConvertor_test
