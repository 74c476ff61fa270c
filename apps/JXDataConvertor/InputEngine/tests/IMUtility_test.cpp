/*
 * Checks the engine's UTF-16 string helpers, its byte-memory helpers and its decimal logarithm
 * against worked cases and the standard library, including a logarithm whose fraction holds 31
 * bits.
 */
#include "apps/JXDataConvertor/InputEngine/IMUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(IMUtility, WideStrings) {
  // The buffer holds 16 units, so appending "cD" fits.
  char16_t buffer[16] = u"ab";
  EXPECT_EQ(IM_wcslen(buffer), 2u);
  EXPECT_EQ(IM_wcslen(u""), 0u);
  IM_wcscat(buffer, u"cD");
  EXPECT_EQ(std::u16string(buffer), u"abcD");
  IM_wcscpy(buffer, u"Xy");
  EXPECT_EQ(std::u16string(buffer), u"Xy");
  EXPECT_EQ(buffer[3], u'D');  // nothing past the terminator is touched
  IM_toupper(buffer);
  EXPECT_EQ(std::u16string(buffer), u"XY");
  // The digit and the CJK character must stay as they are; only the letters change case.
  char16_t mixed[] = u"AbZ9中";
  IM_tolower(mixed);
  EXPECT_EQ(std::u16string(mixed), u"abz9中");
}

TEST(IMUtility, Comparisons) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    size_t n;
    int ncmp;
    int cmp;
  };
  // IM_wcsncmp must return the difference of the first differing units within n, so "ab" against
  // "abc" at n=3 compares the terminator with 'c' and gives -'c'. IM_wcscmp must return exactly
  // -1, 0 or 1, and n=0 compares nothing.
  const Case cases[] = {
      {u"abc", u"abd", 3, 'c' - 'd', -1},    {u"abc", u"abd", 2, 0, -1}, {u"abc", u"abc", 9, 0, 0},
      {u"ab", u"abc", 3, -'c', -1},          {u"abc", u"ab", 3, 'c', 1}, {u"a", u"b", 0, 0, -1},
      {u"\uFFFF", u"a", 1, 0xFFFF - 'a', 1},  // units are unsigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IM_wcsncmp(c.a, c.b, c.n), c.ncmp) << c.n;
    EXPECT_EQ(IM_wcscmp(c.a, c.b), c.cmp);
  }
}

TEST(IMUtility, MemoryHelpers) {
  unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The overlapping copy must leave 1,2,1,2,3,4,5,8, which needs the units read from the end; a
  // forward copy would repeat 1,2 over the source.
  IM_memmove(b + 2, b, 5);  // target inside the source: copies backwards
  EXPECT_EQ(std::memcmp(b, "\1\2\1\2\3\4\5\10", 8), 0);
  // With the target before the source, the forward copy moves 1,2,3,4,5 down to the start.
  IM_memmove(b, b + 2, 5);
  EXPECT_EQ(std::memcmp(b, "\1\2\3\4\5\4\5\10", 8), 0);
  EXPECT_EQ(IM_memcmp("abc", "abd", 3), 'c' - 'd');
  // Bytes compare as unsigned, so 0xff minus 0x01 gives 0xfe rather than a negative result.
  EXPECT_EQ(IM_memcmp("\xff", "\x01", 1), 0xfe);
  EXPECT_EQ(IM_memcmp("abc", "abd", 2), 0);
  // A count of zero writes nothing.
  IM_memset(b, 9, 0);
  EXPECT_EQ(b[0], 1);
  IM_memset(b, 9, 3);
  EXPECT_EQ(std::memcmp(b, "\11\11\11\4", 4), 0);
}

TEST(IMUtility, DecimalLogarithm) {
  // Tiny, zero and negative inputs must all give the same fixed result.
  for (double x : {1e-8, 0.0, -5.0}) EXPECT_EQ(IM_log10(x), 4294967295.0) << x;
  for (double x : {1.0, 10.0, 100.0, 2.0, 0.5, 12345.678, 1.5e-7, 9.999999}) {
    EXPECT_NEAR(IM_log10(x), std::log10(x), 1e-9) << x;
    // 31 fraction bits: the fraction is a multiple of 2^-31
    // (truncated, not rounded).
    const double scaled = (IM_log10(x) - std::floor(IM_log10(x))) * 2147483648.0;
    EXPECT_EQ(scaled, std::floor(scaled)) << x;
  }
  // Powers of ten come out exact, with no truncation error.
  EXPECT_EQ(IM_log10(1000.0), 3.0);
}

}  // namespace
