/*
 * Tests the candidates DigitalConvertor makes from digit strings. These cover plain and formal
 * numerals, Roman forms, digit-by-digit readings and thousands grouping, the symbol row of a lone
 * digit, dates with their weekday, times and money. It also tests the helpers for grouped
 * calculator results and for cutting text into character-class runs. Convert runs one conversion
 * on a fresh heap and returns the candidate texts as UTF-8, so each case compares a whole ordered
 * list.
 */
#include "facade/DigitalConvertor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/t_candEntry.h"
#include "facade/tests/facade_test_util.h"

namespace DigitalConvertor_test {
namespace {

using facadetest::LstrUtf8;
using facadetest::Utf8;

// capacity sizes the out array and limits how many entries ConvertDigital may fill; the returned n
// selects the entries that were used.
std::vector<std::string> Convert(const char16_t* text, int capacity = 10, bool fullWidth = false) {
  t_heap heap(0x1FFF8);
  DigitalConvertor<t_candEntry> conv;
  std::vector<t_candEntry*> out(static_cast<size_t>(capacity), nullptr);
  const int n = conv.ConvertDigital(heap, text, out.data(), capacity, fullWidth);
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) words.push_back(LstrUtf8(out[static_cast<size_t>(i)]->m_lstrCand));
  return words;
}

using Words = std::vector<std::string>;

// Roman forms appear for 10, 47 and 007, but not for 0, 100 or 1000. The grouped form appears from
// 1000 upwards. A run of leading zeros, as in "0001234", reads as a single 〇 in the numeral forms.
TEST(DigitalConvertorTest, NumbersGiveNumeralsRomanAndThousandsForms) {
  const struct {
    const char16_t* text;
    Words expected;
  } cases[] = {
      {u"10", {"十", "壹拾", "X", "一〇", "壹零"}},
      {u"47", {"四十七", "肆拾柒", "XLVII", "四七", "肆柒"}},
      {u"007", {"〇七", "零柒", "VII", "〇〇七", "零零柒"}},
      {u"100", {"一百", "壹佰", "一〇〇", "壹零零"}},
      {u"0", {"〇", "零"}},
      {u"1000", {"一千", "壹仟", "一〇〇〇", "壹零零零", "1,000"}},
      {u"0001234", {"〇一千二百三十四", "零壹仟贰佰叁拾肆", "〇〇〇一二三四", "零零零壹贰叁肆", "1,234"}},
      {u"1234567",
       {"一百二十三万四千五百六十七", "壹佰贰拾叁万肆仟伍佰陆拾柒", "一二三四五六七", "壹贰叁肆伍陆柒", "1,234,567"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << Utf8(c.text);
}

// A lone digit fills the rest of the capacity with its symbol row: "5" at capacity 10 gives its 3
// numeral forms plus the first 7 entries of row 5. At capacity 200 the whole row fits, giving 3+72
// for row 2 and 3+94 for row 4.
TEST(DigitalConvertorTest, LoneDigitAddsItsSymbolRowUntilFull) {
  const Words five = Convert(u"5");
  ASSERT_EQ(five.size(), 10u);
  EXPECT_EQ(Words(five.begin(), five.begin() + 3), (Words{"五", "伍", "V"}));
  EXPECT_EQ(Words(five.begin() + 3, five.end()), (Words{"ァ", "ア", "ィ", "イ", "ゥ", "ウ", "ェ"}));

  // A whole row fits a large capacity; row 2 holds the numbered forms.
  const Words two = Convert(u"2", 200);
  ASSERT_EQ(two.size(), 3u + 72u);
  EXPECT_EQ(two[3], "⒈");
  EXPECT_EQ(two.back(), "Ⅻ");
  const Words four = Convert(u"4", 200);
  ASSERT_EQ(four.size(), 3u + 94u);
  EXPECT_EQ(four.back(), Utf8(u"\uE77C"));
}

// These row lengths produce the 3+72 and 3+94 counts above, and the empty row 0 leaves "0" with
// only its two numerals.
TEST(DigitalConvertorTest, SymbolRowsHoldWholeTableRows) {
  EXPECT_EQ(crt_wcslen(DigitalConvertorCore::aszSymbols[0]), 0u);
  EXPECT_EQ(crt_wcslen(DigitalConvertorCore::aszSymbols[2]), 72u);
  for (int d : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(crt_wcslen(DigitalConvertorCore::aszSymbols[d]), 94u) << d;
  // Cells the code page leaves empty carry their private-use code points.
  EXPECT_EQ(DigitalConvertorCore::aszSymbols[5][93], u'\uE784');
  EXPECT_EQ(DigitalConvertorCore::aszSymbols[9][93], u'\uE80F');
  EXPECT_EQ(DigitalConvertorCore::aszSymbols[3][0], u'！');
}

// Every shape stops at the capacity: a date or money input at capacity 1 keeps only its first
// form, and capacity 0 gives nothing.
TEST(DigitalConvertorTest, CapacityLimitsEveryShape) {
  EXPECT_EQ(Convert(u"10", 2), (Words{"十", "壹拾"}));
  EXPECT_EQ(Convert(u"2013-5-6", 1), (Words{"2013年5月6日(星期一)"}));
  EXPECT_EQ(Convert(u"12.5", 1), (Words{"一十二元五角"}));
  EXPECT_TRUE(Convert(u"5", 0).empty());
}

// 29 February passes in 2000 and 2012 and fails in 1900 and 2013. Mixed separators fail, as in
// "2013-5.6". A year past 9999 fails, while 3001 passes without a weekday. A trailing separator
// gives year and month only, and written leading zeros stay in both forms.
TEST(DigitalConvertorTest, DatesAreCheckedAndGetTheirWeekday) {
  const struct {
    const char16_t* text;
    Words expected;
  } cases[] = {
      {u"2012-2-29", {"2012年2月29日(星期三)", "二〇一二年二月二十九日(星期三)"}},
      {u"2000-2-29", {"2000年2月29日(星期二)", "二〇〇〇年二月二十九日(星期二)"}},
      {u"2013/5/6", {"2013年5月6日(星期一)", "二〇一三年五月六日(星期一)"}},
      {u"2013.05.06", {"2013年05月06日(星期一)", "二〇一三年〇五月〇六日(星期一)"}},
      {u"2013-5-", {"2013年5月", "二〇一三年五月"}},
      {u"3001-1-1", {"3001年1月1日", "三〇〇一年一月一日"}},
      {u"2013-2-29", {}},
      {u"1900-2-29", {}},
      {u"2013-13-1", {}},
      {u"2013-4-31", {}},
      {u"2013-5.6", {}},
      {u"10000-1-1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << Utf8(c.text);
}

// "12:30" reads both as hours and minutes and as minutes and seconds, while three fields read only
// as hours, minutes and seconds. A three-digit hour fails. "nian" or "n", "yue" or "y", and "r"
// mark year, month and day, and an unknown letter such as "q" gives nothing.
TEST(DigitalConvertorTest, TimesAndMixedDates) {
  const struct {
    const char16_t* text;
    Words expected;
  } cases[] = {
      {u"12:30", {"十二时三十分", "十二分三十秒"}},
      {u"08:05:09", {"〇八时〇五分〇九秒"}},
      {u"123:30", {}},
      {u"2013nian5yue", {"2013年5月", "二〇一三年五月"}},
      {u"2013n5y6r", {"2013年5月6日", "二〇一三年五月六日"}},
      {u"12y5yr", {"12月5月", "十二月五月"}},
      {u"5q", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << Utf8(c.text);
}

// A zero jiao before the fen is written 零, as in "3.05". A written trailing zero adds 整, as in
// "12.50" and "12.0". Zero yuan is left out, as in "0.05". Amounts of zero give nothing. Grouping
// starts at 1,000, and three decimals give only the grouped form.
TEST(DigitalConvertorTest, MoneyForms) {
  const struct {
    const char16_t* text;
    Words expected;
  } cases[] = {
      {u"12.5", {"一十二元五角", "壹拾贰元伍角"}},
      {u"3.05", {"三元零五分", "叁元零伍分"}},
      {u"12.50", {"一十二元五角整", "壹拾贰元伍角整"}},
      {u"12.00", {"一十二元整", "壹拾贰元整"}},
      {u"12.0", {"一十二元整", "壹拾贰元整"}},
      {u"0.05", {"五分", "伍分"}},
      {u"0.50", {"五角整", "伍角整"}},
      {u"12.", {"一十二元", "壹拾贰元"}},
      {u"1234.50", {"一千二百三十四元五角整", "壹仟贰佰叁拾肆元伍角整", "1,234.50"}},
      {u"1234.567", {"1,234.567"}},
      {u"0.00", {}},
      {u"0.", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << Utf8(c.text);
}

// Besides text that does not start with a digit, text with a stray operator, a trailing colon or a
// space also gives nothing.
TEST(DigitalConvertorTest, TextsNotStartingWithADigitGiveNothing) {
  for (const char16_t* text : {u"a1", u".5", u"-3", u"", u"1+2", u"12:30:", u"1 2"}) {
    EXPECT_TRUE(Convert(text).empty()) << Utf8(text);
  }
}

// In full width, digits with a numeral character of their own use it, including compound ones like
// Ⅷ, Ⅸ and Ⅳ, while C and L come out as full-width Latin letters.
TEST(DigitalConvertorTest, RomanNumeralsInFullWidth) {
  EXPECT_EQ(Convert(u"28", 3, true)[2], "ⅩⅩⅧ");
  EXPECT_EQ(Convert(u"90", 3, true)[2], "ⅩＣ");
  EXPECT_EQ(Convert(u"49", 3, true)[2], "ⅩＬⅨ");
  EXPECT_EQ(Convert(u"4", 3, true)[2], "Ⅳ");
}

// "10" fills all four entries, and each entry's m_sysFreq is its 1-based place in the list.
TEST(DigitalConvertorTest, EntriesCarryNoFrequencyAndTheirPosition) {
  t_heap heap(0x1FFF8);
  DigitalConvertor<t_candEntry> conv;
  t_candEntry* out[4] = {};
  ASSERT_EQ(conv.ConvertDigital(heap, u"10", out, 4, false), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i]->m_lstrShow, nullptr);
    EXPECT_EQ(out[i]->m_lstrPys, nullptr);
    EXPECT_EQ(out[i]->m_freqType, 0);
    EXPECT_EQ(out[i]->m_realType, 11);
    EXPECT_EQ(out[i]->m_sysFreq, i + 1);
    EXPECT_EQ(out[i]->m_prPos, 1.0);
    EXPECT_EQ(out[i]->m_cComp, 0);
  }
}

// MakePartedNumber groups the integer part by threes and keeps the fraction. It refuses numbers
// under 1,000, negatives, exponent forms and text that is already grouped. BePartable instead
// tests the magnitude, so both -1000 and 1000 pass and both ±999.99 fail.
TEST(DigitalConvertorTest, PartedNumberForCalculatorResults) {
  t_heap heap(4096);
  DigitalConvertor<t_candEntry> conv;
  t_candEntry* entry = nullptr;
  ASSERT_TRUE(conv.MakePartedNumber(heap, u"1234567.25", entry));
  EXPECT_EQ(LstrUtf8(entry->m_lstrCand), "1,234,567.25");
  ASSERT_TRUE(conv.MakePartedNumber(heap, u"12345", entry));
  EXPECT_EQ(LstrUtf8(entry->m_lstrCand), "12,345");
  for (const char16_t* text : {u"999", u"-1234", u"1.2e+20", u"1,234"}) {
    EXPECT_FALSE(conv.MakePartedNumber(heap, text, entry)) << Utf8(text);
  }
  EXPECT_TRUE(DigitalConvertorCore::BePartable(1000));
  EXPECT_TRUE(DigitalConvertorCore::BePartable(-1000));
  EXPECT_FALSE(DigitalConvertorCore::BePartable(999.99));
  EXPECT_FALSE(DigitalConvertorCore::BePartable(-999.99));
}

// "12ab:.-/Z" cuts into "12" (type 1, length 2), "ab" (2, 2), ":" (3, 1), "." (4, 1), "-/" (5, 2)
// and "Z" (0, 1). Empty text gives no segment at all.
TEST(DigitalConvertorTest, CutStringCountsRunsByClass) {
  t_heap heap(4096);
  DigitalConvertorCore conv;
  const DigitalConvertorCore::t_stringSeg* seg = conv.CutString(heap, u"12ab:.-/Z");
  std::vector<std::pair<int, uint32_t>> runs;
  for (; seg != nullptr; seg = seg->next) runs.emplace_back(seg->type, seg->length);
  EXPECT_EQ(runs, (std::vector<std::pair<int, uint32_t>>{{1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 2}, {0, 1}}));
  EXPECT_EQ(conv.CutString(heap, u""), nullptr);
}

}  // namespace

}  // namespace DigitalConvertor_test
