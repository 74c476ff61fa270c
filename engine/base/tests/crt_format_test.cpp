/*
 * Tests the wide printf family in base/crt_format.h. Its conversions follow the Windows wide
 * printf: %s and %ls take wide text, %S and %hs take narrow text decoded as GBK, and the I, I32
 * and I64 size prefixes are accepted. Fmt formats into a 1200-unit buffer and turns a negative
 * result into "<fail>", so each case compares one finished string. Further tests cover cutting
 * output at the buffer end, counting without a buffer, writing to FILE streams, and the number
 * printers and parsers in base/crt.h.
 */
#include "base/crt_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/crt.h"
#include "testsupport/jx_test_support.h"

namespace {

std::u16string Fmt(const char16_t* format, ...) {
  char16_t buffer[1200];
  va_list args;
  va_start(args, format);
  int n = crt_vswprintf(buffer, 1200, format, args);
  va_end(args);
  return n < 0 ? u"<fail>" : std::u16string(buffer);
}

TEST(WideFormatter, ConversionsFollowTheWindowsWidePrintf) {
  const char16_t* nullText = nullptr;
  struct Case {
    std::u16string got;
    std::u16string want;
  };
  // Each case is formatted when the vector is built. An unknown conversion such as %5q prints its
  // letters but drops the width. %*d reads -3 as the width, so the 7 is left-justified in three
  // columns. %08.3d drops the 0 flag once a precision is given. %hd cuts 65535 to 16 bits, giving
  // -1. %+.1f rounds the exact tie 2.25 to even, giving 2.2. The double stored for -1.005 lies
  // just short of 1.005 in magnitude, so %.2f prints -1.00.
  const std::vector<Case> cases = {
      // literal text, %%, and broken % fields written as text
      {Fmt(u"5%%"), u"5%"},
      {Fmt(u"%5q"), u"q"},
      {Fmt(u"%Iq"), u"Iq"},
      {Fmt(u"a%"), u"a"},
      // integers: width, flags, precision, sizes
      {Fmt(u"%4d", -5), u"  -5"},
      {Fmt(u"%04d", -5), u"-005"},
      {Fmt(u"%-4d|", -5), u"-5  |"},
      {Fmt(u"%+d % d", 3, 3), u"+3  3"},
      {Fmt(u"%*d", -3, 7), u"7  "},
      {Fmt(u"%.0d", 0), u""},
      {Fmt(u"%.3d", 7), u"007"},
      {Fmt(u"%08.3d", 7), u"     007"},
      {Fmt(u"%#x", 0), u"0"},
      {Fmt(u"%#x", 255), u"0xff"},
      {Fmt(u"%#X", 255), u"0XFF"},
      {Fmt(u"%#o", 8), u"010"},
      {Fmt(u"%o", 8), u"10"},
      {Fmt(u"%u", -1), u"4294967295"},
      {Fmt(u"%d", INT32_MIN), u"-2147483648"},
      {Fmt(u"%hd", 65535), u"-1"},
      {Fmt(u"%hu", 65537), u"1"},
      {Fmt(u"%ld", -2), u"-2"},
      {Fmt(u"%lld", int64_t{-1234567890123}), u"-1234567890123"},
      {Fmt(u"%I64d", int64_t{1} << 40), u"1099511627776"},
      {Fmt(u"%I64u|%d", uint64_t{18446744073709551615u}, 5), u"18446744073709551615|5"},
      {Fmt(u"%I32d", 12), u"12"},
      {Fmt(u"%Id", 12), u"12"},
      {Fmt(u"%p", reinterpret_cast<void*>(255)), u"000000FF"},
      // strings and characters
      {Fmt(u"%s", nullText), u"(null)"},
      {Fmt(u"%.2s", u"abc"), u"ab"},
      {Fmt(u"%05s", u"ab"), u"000ab"},
      {Fmt(u"%-4s|", u"ab"), u"ab  |"},
      {Fmt(u"%ls%ws", u"x", u"y"), u"xy"},
      {Fmt(u"%S", "narrow"), u"narrow"},
      {Fmt(u"%hs", "nar"), u"nar"},
      {Fmt(u"%S", static_cast<const char*>(nullptr)), u"(null)"},
      {Fmt(u"%c%c", u'中', u'a'), u"中a"},
      {Fmt(u"%C", 'z'), u"z"},
      {Fmt(u"%3c", u'x'), u"  x"},
      // floating values
      {Fmt(u"%g", 100.0), u"100"},
      {Fmt(u"%g", 0.0), u"0"},
      {Fmt(u"%.3g", 1234.5), u"1.23e+03"},
      {Fmt(u"%.0g", 26.0), u"3e+01"},
      {Fmt(u"%#.0f", 3.0), u"3."},
      {Fmt(u"%#.0e", 3.0), u"3.e+00"},
      {Fmt(u"%.2f", -1.005), u"-1.00"},
      {Fmt(u"%+.1f", 2.25), u"+2.2"},
      {Fmt(u"%08.2f", -3.5), u"-0003.50"},
      {Fmt(u"%E", 12345.678), u"1.234568E+04"},
      {Fmt(u"%f", 1.5), u"1.500000"},
      // %n consumes its pointer and writes nothing
      {Fmt(u"a%nb%d", static_cast<int*>(nullptr), 4), u"ab4"},
  };
  // SCOPED_TRACE reports the index of a failing case within the vector.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].want);
  }
}

TEST(WideFormatter, NarrowTextIsDecodedAsGbk) {
  // %S decodes the narrow bytes as GBK. With %.1S, the precision of one yields a single whole wide
  // character.
  EXPECT_EQ(Fmt(u"%S!", "\xD6\xD0\xCE\xC4"), u"中文!");
  EXPECT_EQ(Fmt(u"%.1S", "\xD6\xD0\xCE\xC4"), u"中");
  // A byte pair that is not GBK fails the whole output.
  char16_t buffer[16];
  // On failure, the text written so far stays in the buffer followed by a terminator, and the call
  // returns -1.
  EXPECT_EQ(crt_swprintf(buffer, 16, u"x%S", "\xFF\xFF"), -1);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(buffer[1], 0);
  // For %Z the count of 4 stops output after four of the six bytes.
  crt_countedString counted{4, 4, const_cast<char*>("abcdef")};
  EXPECT_EQ(Fmt(u"%Z", &counted), u"abcd");
  // A lead byte that ends the counted text never takes the byte after it.
  crt_countedString cut{3, 3, const_cast<char*>("ab\xD6\xD0")};
  EXPECT_EQ(Fmt(u"%Z", &cut), u"<fail>");
  char16_t wide[] = u"wxyz";
  // With %wZ the count is in bytes, so four bytes of wide text are two units: wx.
  crt_countedString countedWide{4, 4, wide};
  EXPECT_EQ(Fmt(u"%wZ", &countedWide), u"wx");
}

TEST(WideFormatter, OutputNeverPassesTheBuffer) {
  char16_t buffer[6];
  for (char16_t& u : buffer) u = u'#';
  // A capacity of four fits three units and the terminator. The return value counts units without
  // the terminator.
  EXPECT_EQ(crt_swprintf(buffer, 4, u"%s", u"abc"), 3);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  // Five units or an exact fit without room for the terminator: cut,
  // terminated within the four units, reported as -1.
  EXPECT_EQ(crt_swprintf(buffer, 4, u"%s", u"abcde"), -1);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], u'#');
  EXPECT_EQ(crt_swprintf(buffer, 4, u"abcd"), -1);
  EXPECT_EQ(buffer[3], 0);
  // A null buffer with capacity zero only measures: "42-xy" is five units.
  EXPECT_EQ(crt_swprintf(nullptr, 0, u"%d-%s", 42, u"xy"), 5);
}

int CountVia(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = crt__vscwprintf(format, args);
  va_end(args);
  return n;
}

TEST(WideFormatter, CountingAndStreams) {
  // The count excludes the terminator: "00003|abc" is nine units.
  EXPECT_EQ(CountVia(u"%05d|%s", 3, u"abc"), 9);

  std::string dir = jxtest::MakeTempDir("fwprintf");
  std::string path = dir + "/out.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The file receives each unit as two bytes, low byte first, with no byte-order mark. The return
  // value counts the three units written.
  EXPECT_EQ(crt_fwprintf(f, u"%s=%d", u"中", 7), 3);
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  unsigned char bytes[16];
  size_t n = std::fread(bytes, 1, sizeof(bytes), f);
  std::fclose(f);
  const unsigned char want[] = {0x2D, 0x4E, '=', 0, '7', 0};
  ASSERT_EQ(n, sizeof(want));
  EXPECT_EQ(std::memcmp(bytes, want, n), 0);
  // Standard output and standard error receive nothing, yet the count is kept.
  EXPECT_EQ(crt_fwprintf(stdout, u"abc"), 3);
}

TEST(NumberText, IntegersToText) {
  char16_t out[40];
  // In base 16 a negative value prints as its 32-bit two's complement, while base 10 keeps the
  // sign.
  EXPECT_EQ(std::u16string(crt_itow(-255, out, 16)), u"ffffff01");
  EXPECT_EQ(std::u16string(crt_itow(-255, out, 10)), u"-255");
  EXPECT_EQ(std::u16string(crt_itow(0, out, 10)), u"0");
  EXPECT_EQ(std::u16string(crt_ultow(4294967295u, out, 2)), std::u16string(32, u'1'));
  // Digits past nine continue with lower-case letters, so 35 in base 36 is z.
  EXPECT_EQ(std::u16string(crt_ultow(35, out, 36)), u"z");
  EXPECT_EQ(crt__itow_s(INT32_MIN, out, 40, 10), 0);
  EXPECT_EQ(std::u16string(out), u"-2147483648");
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  // 12345 needs six units, but only four are given. The call reports an error, writes a terminator
  // at the start and leaves the other units as they were.
  EXPECT_NE(crt__itow_s(12345, small, 4, 10), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(small[1], u'x');
  char narrow[32];
  // Three significant digits of 3.14159 give "3.14", which needs five bytes, so a size of three
  // fails with -1.
  EXPECT_EQ(crt__gcvt_s(narrow, sizeof(narrow), 3.14159, 3), 0);
  EXPECT_STREQ(narrow, "3.14");
  EXPECT_EQ(crt__gcvt_s(narrow, 3, 3.14159, 3), -1);
}

TEST(NumberText, TextToIntegers) {
  const char16_t* end = nullptr;
  errno = 0;
  // Leading spaces are skipped and parsing stops at the first non-digit. Empty text gives 0.
  EXPECT_EQ(crt__wtoi(u"  -12ab"), -12);
  EXPECT_EQ(crt__wtoi(u""), 0);
  EXPECT_EQ(crt__wtoi(u"+7"), 7);
  EXPECT_EQ(errno, 0);
  // Overflow clamps to the int limit and sets errno to ERANGE, so the test resets errno before the
  // next check.
  EXPECT_EQ(crt__wtoi(u"2147483648"), 0x7FFFFFFF);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(crt__wtoi(u"-2147483648"), INT32_MIN);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(crt__wtol(u"-99999999999"), INT32_MIN);
  EXPECT_EQ(errno, ERANGE);

  const char16_t* text = u"0x1Fz";
  // Base 16 accepts the 0x prefix. The end pointer lands on z, the first unit that is not a hex
  // digit.
  EXPECT_EQ(crt_wcstoul(text, &end, 16), 31u);
  EXPECT_EQ(end, text + 4);
  // Base 0 picks the radix from the prefix: a leading 0 means octal (017 is 15), 0x means
  // hexadecimal, and anything else is decimal.
  EXPECT_EQ(crt_wcstoul(u"017", nullptr, 0), 15u);
  EXPECT_EQ(crt_wcstoul(u"0x10", nullptr, 0), 16u);
  EXPECT_EQ(crt_wcstoul(u"123", nullptr, 0), 123u);
  text = u"  xyz";
  // With no digits, the end pointer goes back to the start of the text, before the skipped spaces.
  EXPECT_EQ(crt_wcstoul(text, &end, 10), 0u);
  EXPECT_EQ(end, text);
  // An overflowing number is read to its end and clamped.
  errno = 0;
  text = u"99999999999 tail";
  EXPECT_EQ(crt_wcstoul(text, &end, 10), 0xFFFFFFFFu);
  EXPECT_EQ(end, text + 11);
  EXPECT_EQ(errno, ERANGE);
  // The overload for writable text returns a writable end pointer.
  char16_t mutableText[] = u"42!";
  char16_t* mutableEnd = nullptr;
  EXPECT_EQ(crt_wcstoul(mutableText, &mutableEnd, 10), 42u);
  EXPECT_EQ(*mutableEnd, u'!');

  // _wtof reads an exponent and stops at the first unit that cannot continue the number. Text with
  // no number gives 0.
  EXPECT_DOUBLE_EQ(crt__wtof(u"  -2.5e1x"), -25.0);
  EXPECT_DOUBLE_EQ(crt__wtof(u"+0.125"), 0.125);
  EXPECT_DOUBLE_EQ(crt__wtof(u"abc"), 0.0);
}

}  // namespace
