/*
 * Tests the digit-to-Chinese conversions. ToLongHanzi is checked with place units, zeros and the
 * formal and simple forms; ToShortHanzi with one numeral per digit. Both are checked for refusing
 * empty, null and non-digit input, and the long form for staying within three units per digit.
 */
#include "auxdict/DigitalToHanzi.h"

#include <gtest/gtest.h>

#include <string>

#include "facade/tests/facade_test_util.h"

namespace DigitalToHanzi_test {
namespace {

using facadetest::Utf8;

struct LongCase {
  const char16_t* digits;
  bool formal;
  bool simple;
  const char* expected;
};

TEST(DigitalToHanziTest, LongFormPlacesUnitsZerosAndTheLeadingOne) {
  // From the cases: trailing zeros add no numeral (110), an inner run of zeros gives one zero
  // (1005), and leading zeros collapse to one (007). A leading 十 gains 一 only when formal is true,
  // and simple false picks the capital numerals.
  const LongCase cases[] = {
      {u"0", false, true, "〇"},
      {u"0", true, false, "零"},
      {u"5", false, true, "五"},
      {u"10", false, true, "十"},
      {u"10", true, true, "一十"},
      {u"10", true, false, "壹拾"},
      {u"15", false, true, "十五"},
      {u"15", true, false, "壹拾伍"},
      {u"110", false, true, "一百一十"},
      {u"1005", false, true, "一千零五"},
      {u"05", false, true, "〇五"},
      {u"007", false, true, "〇七"},
      {u"007", true, false, "零柒"},
      {u"100000", false, true, "十万"},
      {u"150000", false, true, "十五万"},
      {u"1000500", false, true, "一百万零五百"},
      {u"100000000", false, true, "一亿"},
      {u"100010000", false, true, "一亿零一万"},
      {u"1000000000000", false, true, "一万亿"},
      {u"1234567890", false, true, "十二亿三千四百五十六万七千八百九十"},
      {u"20301", true, false, "贰万零叁佰零壹"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh heap, so one result cannot use up the space for the next.
    t_heap heap(4096);
    const char16_t* text =
        DigitalToHanzi::ToLongHanzi(heap, c.digits, static_cast<int>(crt_wcslen(c.digits)), c.formal, c.simple);
    EXPECT_EQ(Utf8(text), c.expected) << Utf8(c.digits) << " formal " << c.formal << " simple " << c.simple;
  }
}

TEST(DigitalToHanziTest, ShortFormReplacesEachDigit) {
  t_heap heap(4096);
  // With simple true zero is written 〇, and with false it is written 零, alongside the capital
  // forms of the other digits.
  EXPECT_EQ(Utf8(DigitalToHanzi::ToShortHanzi(heap, u"2013", 4, true)), "二〇一三");
  EXPECT_EQ(Utf8(DigitalToHanzi::ToShortHanzi(heap, u"2013", 4, false)), "贰零壹叁");
  // Only the counted digits are read.
  EXPECT_EQ(Utf8(DigitalToHanzi::ToShortHanzi(heap, u"907x", 3, true)), "九〇七");
}

TEST(DigitalToHanziTest, RefusesEmptyAndNonDigitInput) {
  t_heap heap(4096);
  EXPECT_EQ(DigitalToHanzi::ToLongHanzi(heap, u"", 0, false, true), nullptr);
  EXPECT_EQ(DigitalToHanzi::ToLongHanzi(heap, nullptr, 3, false, true), nullptr);
  EXPECT_EQ(DigitalToHanzi::ToLongHanzi(heap, u"1a", 2, false, true), nullptr);
  EXPECT_EQ(DigitalToHanzi::ToShortHanzi(heap, u"Sep", 3, true), nullptr);
}

TEST(DigitalToHanziTest, LongDigitStringsStayWithinTheirBuffer) {
  // Alternating digits write a zero before every non-zero digit: the most
  // units per digit the writer produces.
  std::u16string digits;
  // 80 digits alternating 1 and 0.
  for (int i = 0; i < 40; ++i) digits += u"10";
  t_heap heap(4096);
  const char16_t* text = DigitalToHanzi::ToLongHanzi(heap, digits.c_str(), static_cast<int>(digits.size()), true, true);
  ASSERT_NE(text, nullptr);
  // The bound allows three units per digit.
  EXPECT_LE(crt_wcslen(text), 3 * digits.size());
}

}  // namespace

}  // namespace DigitalToHanzi_test
