/*
 * Tests crt_swscanf_s, the wide sscanf that follows the _s rule: every %s, %c and %[ target is
 * followed by its capacity in units. The first tests use line formats like those of the table
 * builder and the fuzzy judge. Later tests cover buffer limits, size prefixes, widths, scan sets,
 * %n and literal percent signs. The return value counts the fields assigned before the first
 * mismatch, and it is -1 only when input ends before any conversion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/crt.h"

namespace {

TEST(WideScanner, ReadsTheTableBuilderLines) {
  char16_t syllable[8] = {};
  unsigned int value = 0;
  float real = 0;
  // The 8u after syllable is its capacity. "zhuang" fills six units plus the terminator.
  EXPECT_EQ(crt_swscanf_s(u"Prob(zhuang)\t1250\t-3.5", u"Prob(%[a-z])\t%u\t%f", syllable, 8u, &value, &real), 3);
  EXPECT_EQ(std::u16string(syllable), u"zhuang");
  EXPECT_EQ(value, 1250u);
  EXPECT_FLOAT_EQ(real, -3.5f);

  char16_t x[8] = {};
  char16_t y[8] = {};
  EXPECT_EQ(crt_swscanf_s(u"Prob(a|ba)\t7\t0.25", u"Prob(%[a-z]|%[a-z])\t%u\t%f", x, 8u, y, 8u, &value, &real), 4);
  EXPECT_EQ(std::u16string(x), u"a");
  EXPECT_EQ(std::u16string(y), u"ba");
  EXPECT_EQ(value, 7u);

  // A line that does not follow the format stops at the first mismatch.
  EXPECT_EQ(crt_swscanf_s(u"Prob(A)\t1\t1", u"Prob(%[a-z])\t%u\t%f", syllable, 8u, &value, &real), 0);
  // Here the syllable is stored before x fails %u, so one field counts.
  EXPECT_EQ(crt_swscanf_s(u"Prob(a)\tx\t1", u"Prob(%[a-z])\t%u\t%f", syllable, 8u, &value, &real), 1);
}

TEST(WideScanner, ReadsTheFuzzyJudgeParameters) {
  int a = 0, b = 0, c = 0;
  float ratio = 0;
  EXPECT_EQ(crt_swscanf_s(u"12,-3,100,1.5", u"%d,%d,%d,%f", &a, &b, &c, &ratio), 4);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 100);
  EXPECT_FLOAT_EQ(ratio, 1.5f);
  // Parsing stops at x, after only a has been assigned.
  EXPECT_EQ(crt_swscanf_s(u"12,x", u"%d,%d,%d,%f", &a, &b, &c, &ratio), 1);
}

TEST(WideScanner, BufferTargetsNeverOverflow) {
  char16_t small[4] = {u'#', u'#', u'#', u'#'};
  char16_t guard = u'#';
  // "abcd" and its terminator need five units: the field fails, the target
  // is emptied and nothing past it is touched.
  EXPECT_EQ(crt_swscanf_s(u"abcd", u"%s", small, 4u), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[1], u'#');
  EXPECT_EQ(guard, u'#');
  EXPECT_EQ(crt_swscanf_s(u"abc", u"%s", small, 4u), 1);
  EXPECT_EQ(std::u16string(small), u"abc");
  // "zhuangx" needs eight units, more than the four given, so the scan set fails and nothing
  // counts.
  EXPECT_EQ(crt_swscanf_s(u"zhuangx", u"%[a-z]", small, 4u), 0);
  char16_t pair[2] = {};
  // %2c stores exactly two units with no terminator, so a capacity of two is enough. %3c needs
  // three units and fails.
  EXPECT_EQ(crt_swscanf_s(u"xyz", u"%2c", pair, 2u), 1);
  EXPECT_EQ(pair[0], u'x');
  EXPECT_EQ(pair[1], u'y');
  EXPECT_EQ(crt_swscanf_s(u"xyz", u"%3c", pair, 2u), 0);
}

TEST(WideScanner, SizesWidthsSetsAndCounts) {
  int16_t shortValue = 0;
  int64_t wide = 0;
  uint32_t hex = 0;
  int n = 0;
  // %n stores the number of units consumed so far, 21 for the whole input, and does not add to the
  // returned count of three.
  EXPECT_EQ(crt_swscanf_s(u" -7 123456789012 0x1F", u"%hd %I64d %x%n", &shortValue, &wide, &hex, &n), 3);
  EXPECT_EQ(shortValue, -7);
  EXPECT_EQ(wide, 123456789012);
  EXPECT_EQ(hex, 31u);
  EXPECT_EQ(n, 21);

  int i = 0;
  // %i takes its radix from the prefix, so 010 is octal 8. %3d reads at most three digits.
  EXPECT_EQ(crt_swscanf_s(u"010", u"%i", &i), 1);
  EXPECT_EQ(i, 8);
  EXPECT_EQ(crt_swscanf_s(u"12345", u"%3d", &i), 1);
  EXPECT_EQ(i, 123);

  double d = 0;
  long long ll = 0;
  EXPECT_EQ(crt_swscanf_s(u"2.5e2 9", u"%lf %lld", &d, &ll), 2);
  EXPECT_DOUBLE_EQ(d, 250.0);
  EXPECT_EQ(ll, 9);

  char16_t rest[8] = {};
  // %*s reads "key" without storing or counting it. "some value" needs eleven units with its
  // terminator, more than the capacity of eight, so no field counts.
  EXPECT_EQ(crt_swscanf_s(u"key = some value", u"%*s = %[^\n]", rest, 8u), 0);
  EXPECT_EQ(crt_swscanf_s(u"key = value", u"%*s = %[^\n]", rest, 8u), 1);
  EXPECT_EQ(std::u16string(rest), u"value");
  // A ] right after the opening bracket belongs to the set, so the set holds a and ].
  EXPECT_EQ(crt_swscanf_s(u"a]b", u"%[]a]", rest, 8u), 1);
  EXPECT_EQ(std::u16string(rest), u"a]");
  // %% matches a literal percent sign in the input.
  EXPECT_EQ(crt_swscanf_s(u"100%", u"%d%%", &i), 1);
}

TEST(WideScanner, InputEndBeforeTheFirstConversionGivesMinusOne) {
  int i = 5;
  // Input that is empty, all spaces, or ends inside the literal "Prob(" gives -1, and the target
  // keeps its value.
  EXPECT_EQ(crt_swscanf_s(u"", u"%d", &i), -1);
  EXPECT_EQ(crt_swscanf_s(u"   ", u"%d", &i), -1);
  EXPECT_EQ(crt_swscanf_s(u"Prob", u"Prob(%d", &i), -1);
  EXPECT_EQ(i, 5);
  int j = 0;
  // Once one field is stored, running out of input returns that count. A mismatch before any field
  // returns 0 rather than -1.
  EXPECT_EQ(crt_swscanf_s(u"3", u"%d %d", &i, &j), 1);
  EXPECT_EQ(crt_swscanf_s(u"x", u"%d", &i), 0);
}

}  // namespace
