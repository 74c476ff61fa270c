/*
 * Tests the char16_t string runtime in base/crt.h. It covers comparisons, lengths and duplicates,
 * bounded copies and appends that report a cut, search and tokenizing, counted-text primitives,
 * UTF-8 and GBK conversion, files opened by wide paths, time functions and console streams. Most
 * comparison results are checked only by sign through Sign, and one exact difference is also
 * pinned. Heap results from conversion and duplication are released with std::free. The console
 * test runs in a child process, so reopening stdin, stdout and stderr leaves the test runner's
 * streams alone.
 */
#include "base/crt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/crt_format.h"
#include "testsupport/jx_test_support.h"

namespace {

// Maps any comparison result to -1, 0 or 1, since only the sign is checked.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideRuntime, ComparisonsAreUnsignedAndFoldOnlyAscii) {
  struct Case {
    int got;
    int want;  // sign of the result
  };
  // Units compare as unsigned values, so 0xFFFF sorts after A. Case folding covers only ASCII
  // letters, which leaves 0xC0 below 0xE0. A count of zero compares nothing, and wmemcmp looks
  // past embedded zero units.
  const std::vector<Case> cases = {
      {crt_wcscmp(u"a", u"b"), -1},
      {crt_wcscmp(u"b", u"a"), 1},
      {crt_wcscmp(u"abc", u"abc"), 0},
      {crt_wcscmp(u"ab", u"abc"), -1},
      {crt_wcscmp(u"\xFFFF", u"A"), 1},
      {crt_wcsicmp(u"ABC", u"abc"), 0},
      {crt_wcsicmp(u"\xFF21", u"A"), 1},  // a full-width letter is not folded
      {crt_wcsicmp(u"\x00C0", u"\x00E0"), -1},
      {crt_wcsncmp(u"abc", u"xyz", 0), 0},
      {crt_wcsncmp(u"abX", u"abY", 2), 0},
      {crt_wcsncmp(u"abX", u"abY", 3), -1},
      {crt__wcsnicmp(u"ABx", u"aby", 2), 0},
      {crt__wcsnicmp(u"ABx", u"aby", 3), -1},
      {crt_wmemcmp(u"a\0b", u"a\0c", 3), -1},
      {crt_wmemcmp(u"\xFFFF", u"\x0001", 1), 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sign(cases[i].got), cases[i].want);
  }
  // The result is the difference of the first unequal units: 0xFFFF - 0x41.
  EXPECT_EQ(crt_wcscmp(u"\xFFFF", u"A"), 0xFFFF - 0x41);
}

TEST(WideRuntime, LengthAndDuplicate) {
  // A null pointer has length zero and duplicates to null.
  EXPECT_EQ(crt_wcslen(nullptr), 0u);
  EXPECT_EQ(crt_wcslen(u"abc"), 3u);
  EXPECT_EQ(crt__wcsdup(nullptr), nullptr);
  char16_t* copy = crt__wcsdup(u"xyz");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"xyz");
  std::free(copy);
}

TEST(WideRuntime, BoundedCopiesAndAppendsStayInTheirBuffers) {
  char16_t dst[10];
  for (char16_t& u : dst) u = u'#';
  crt_wcsncpy_s(dst, 10, u"abc", 2);
  EXPECT_EQ(dst[0], u'a');
  EXPECT_EQ(dst[1], u'b');
  EXPECT_EQ(dst[2], u'#');  // no terminator written

  // A cut is said, so that a caller keeping a name can refuse it.
  EXPECT_EQ(crt_wcscpy_s(dst, 10, u"hello"), 0);
  EXPECT_EQ(std::u16string(dst), u"hello");
  // Capacity four keeps three units and the terminator, and the call returns crt_cut. Three units
  // fit exactly and return 0.
  EXPECT_EQ(crt_wcscpy_s(dst, 4, u"toolong"), crt_cut);
  EXPECT_EQ(std::u16string(dst), u"too");
  EXPECT_EQ(crt_wcscpy_s(dst, 4, u"two"), 0);

  crt_wcscpy_s(dst, 10, u"ab");
  EXPECT_EQ(crt_wcscat_s(dst, 10, u"cd"), 0);
  EXPECT_EQ(std::u16string(dst), u"abcd");
  // "abcd" plus one unit of "efgh" fills capacity six with "abcde" and the terminator.
  EXPECT_EQ(crt_wcscat_s(dst, 6, u"efgh"), crt_cut);
  EXPECT_EQ(std::u16string(dst), u"abcde");
  EXPECT_EQ(crt_wcsncat_s(dst, 10, u"xyz", 2), 0);  // the count, not the room, ended it
  EXPECT_EQ(std::u16string(dst), u"abcdexy");
  // "abcdexy" leaves room in ten units for two more, so "zz" is appended and the cut is reported.
  EXPECT_EQ(crt_wcsncat_s(dst, 10, u"zzz", 3), crt_cut);
  EXPECT_EQ(std::u16string(dst), u"abcdexyzz");

  unsigned char bytes[4] = {1, 2, 3, 4};
  unsigned char target[4] = {0, 0, 0, 0};
  // The destination size of two caps the copy even though four bytes are offered.
  crt_memcpy_s(target, 2, bytes, 4);
  EXPECT_EQ(target[1], 2);
  EXPECT_EQ(target[2], 0);
  crt_memcpy_s(target, -1, bytes, 4);  // a negative size copies nothing
  // The overlapping move shifts 1, 2, 3 up one place, leaving the bytes as 1, 1, 2, 3.
  crt_memmove_s(bytes + 1, 3, bytes, 3);
  EXPECT_EQ(bytes[3], 3);

  char narrow[6];
  crt_strcpy_s(narrow, sizeof(narrow), "ab");
  // The unused tail of the narrow buffer is zero-filled by the copy.
  EXPECT_EQ(std::memcmp(narrow, "ab\0\0\0\0", 6), 0);

  char16_t lower[] = u"AbC\xFF21Z";
  // Only the first three units are lowered, so the full-width letter and Z stay as they are.
  crt__wcslwr_s(lower, 3);
  EXPECT_EQ(std::u16string(lower), u"abc\xFF21Z");
}

TEST(WideRuntime, SearchFindsUnitsAndTexts) {
  const char16_t* text = u"abcabd";
  // An empty needle matches at the start. Searching for zero finds the terminator at offset six.
  EXPECT_EQ(crt_wcsstr(text, u""), text);
  EXPECT_EQ(crt_wcsstr(text, u"abd"), text + 3);
  EXPECT_EQ(crt_wcsstr(u"ab", u"abc"), nullptr);
  EXPECT_EQ(crt_wcschr(text, u'c'), text + 2);
  EXPECT_EQ(crt_wcschr(text, 0), text + 6);
  EXPECT_EQ(crt_wcsrchr(text, u'b'), text + 4);
  EXPECT_EQ(crt_wcsrchr(text, 0), text + 6);
  EXPECT_EQ(crt_wcschr(text, u'z'), nullptr);
  // wcscspn counts the units before the first unit from the set, or the whole length when no such
  // unit occurs.
  EXPECT_EQ(crt_wcscspn(text, u"dc"), 2u);
  EXPECT_EQ(crt_wcscspn(text, u"xy"), 6u);
}

TEST(WideRuntime, TokenizerSkipsEmptyFieldsAndClearsItsContext) {
  char16_t text[] = u",,a,,b,";
  char16_t* context = text;
  // Leading and doubled commas are skipped, so the tokens are a and b. After the last token the
  // context is set to null, and later calls keep returning null.
  char16_t* token = crt_wcstok_s(text, u",", &context);
  EXPECT_EQ(std::u16string(token), u"a");
  token = crt_wcstok_s(nullptr, u",", &context);
  EXPECT_EQ(std::u16string(token), u"b");
  EXPECT_EQ(crt_wcstok_s(nullptr, u",", &context), nullptr);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(crt_wcstok_s(nullptr, u",", &context), nullptr);

  char16_t words[] = u"one two";
  EXPECT_EQ(std::u16string(crt_wcstok(words, u" ")), u"one");
  EXPECT_EQ(crt_wcstok(nullptr, u" "), nullptr);
}

TEST(WideRuntime, PrimitivesOnCountedText) {
  // When one text is a prefix of the other, the result is the next unit of the longer text,
  // negated when that text is the second one. Otherwise the result is the difference of the first
  // unequal units: d - c = 1.
  EXPECT_EQ(s_strzcmp16(u"ab", 2, u"abc", 3), -u'c');
  EXPECT_EQ(s_strzcmp16(u"abc", 3, u"ab", 2), u'c');
  EXPECT_EQ(s_strzcmp16(u"abd", 3, u"abc", 3), 1);
  EXPECT_EQ(s_strzcmp16(u"ab", 2, u"ab", 2), 0);
  const char16_t bigEndian[] = {0x6100, 0x6200};
  // The second text holds the same letters with the two bytes of each unit swapped, and it
  // compares equal.
  EXPECT_EQ(s_strzcmp16_h_n(u"ab", 2, bigEndian, 2), 0);
  char16_t dst[5] = {u'#', u'#', u'#', u'#', u'#'};
  // Copying three units also writes the terminator into dst[3].
  s_strncpy16(dst, u"abcdef", 3);
  EXPECT_EQ(std::u16string(dst), u"abc");
  // The length is capped at the given maximum of four.
  EXPECT_EQ(s_strnlen16(u"abcdef", 4), 4u);
}

TEST(WideRuntime, Utf8ConversionIsLossless) {
  const char16_t text[] = u"a\u00E9\u4E2D\U0001F600";
  // The surrogate pair becomes one four-byte UTF-8 sequence, and converting back restores the same
  // units.
  char* utf8 = crt_wcstr2cstr(text);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  char16_t* back = crt_cstr2wcstr(utf8);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back), std::u16string(text));
  std::free(utf8);
  std::free(back);

  // Each unpaired surrogate becomes the replacement character U+FFFD.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  utf8 = crt_wcstr2cstr(lone);
  EXPECT_STREQ(utf8, "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  std::free(utf8);

  // Each malformed UTF-8 input makes the conversion return null instead of a partial result.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(crt_cstr2wcstr(bad), nullptr);
  }
  EXPECT_EQ(crt_wcstr2cstr(nullptr), nullptr);
}

TEST(WideRuntime, GbkConversionOfText) {
  // crt_w2a returns a heap GBK copy. Empty text gives null, as does a null pointer.
  char* gbk = crt_w2a(u"a中");
  ASSERT_NE(gbk, nullptr);
  EXPECT_STREQ(gbk, "a\xD6\xD0");
  std::free(gbk);
  EXPECT_EQ(crt_w2a(u""), nullptr);
  EXPECT_EQ(crt_w2a(nullptr), nullptr);
}

TEST(WideRuntime, FilesOpenByUtf8Path) {
  std::string dir = jxtest::MakeTempDir("wfopen");
  char16_t* wideDir = crt_cstr2wcstr(dir.c_str());
  std::u16string path = std::u16string(wideDir) + u"/数据.txt";
  std::free(wideDir);

  FILE* f = nullptr;
  // The wide path is opened through its UTF-8 form, which the plain stat on the UTF-8 bytes
  // confirms.
  EXPECT_EQ(crt__wfopen_s(&f, path.c_str(), u"wb"), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(crt_fwrite("abc", 1, 3, f), 3u);
  std::fclose(f);
  struct stat st;
  ASSERT_EQ(crt_wstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  std::string narrowPath = dir + "/\xE6\x95\xB0\xE6\x8D\xAE.txt";
  EXPECT_EQ(stat(narrowPath.c_str(), &st), 0);

  // A missing file still returns 0, so the null FILE pointer is what reports the failure.
  EXPECT_EQ(crt__wfopen_s(&f, (path + u".missing").c_str(), u"rb"), 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(crt_wstat(u"", &st), -1);
  EXPECT_EQ(crt__wfopen(nullptr, u"rb"), nullptr);
}

TEST(WideRuntime, TimeFormatting) {
  struct tm t {};
  // tm_year counts from 1900 and tm_mon from zero, as in the C library.
  t.tm_year = 115;
  t.tm_mon = 5;
  t.tm_mday = 2;
  char16_t out[64];
  EXPECT_EQ(crt_wcsftime(out, 64, u"%Y-%m-%d", &t), 10u);
  EXPECT_EQ(std::u16string(out), u"2015-06-02");
  // 130 + 42 * 3 = 256 bytes of UTF-8: one more than the result may hold.
  std::u16string longFormat(130, u'x');
  longFormat += std::u16string(42, u'中');
  std::vector<char16_t> big(400);
  EXPECT_EQ(crt_wcsftime(big.data(), big.size(), longFormat.c_str(), &t), 0u);

  time_t epoch = 0;
  // Time zero converts to the start of the epoch, which is tm_year 70.
  EXPECT_EQ(crt_gmtime_s(&t, &epoch), 0);
  EXPECT_EQ(t.tm_year, 70);
  EXPECT_EQ(crt_localtime_s(&t, nullptr), -1);
  int32_t stored = 0;
  // _time32 returns the same value that it stores through its pointer.
  EXPECT_EQ(crt__time32(&stored), stored);
  EXPECT_GT(stored, 1600000000);
  EXPECT_TRUE(crt__finite(1.0));
  EXPECT_FALSE(crt__finite(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(crt__finite(std::numeric_limits<double>::quiet_NaN()));
}

// Reads the whole file in 256-byte chunks. A file that fails to open gives an empty string.
std::string ReadAll(const std::string& path) {
  std::string data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) data.append(buf, n);
    std::fclose(f);
  }
  return data;
}

TEST(WideRuntime, ConsoleStreamsCarryUtf8) {
  std::string dir = jxtest::MakeTempDir("console");
  std::string in = dir + "/in.txt";
  std::string out = dir + "/out.txt";
  std::string err = dir + "/err.txt";
  FILE* f = std::fopen(in.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\xE4\xB8\xADx\nline two\n\xE5\x9B\xBD\xE5\x9B\xBD\xE5\x9B\xBD\n", f);
  std::fclose(f);

  // Each failing step in the child returns its own status code, so the assertion on status
  // identifies the step.
  int status = jxtest::RunInChild([&] {
    if (!std::freopen(in.c_str(), "rb", stdin) || !std::freopen(out.c_str(), "wb", stdout) ||
        !std::freopen(err.c_str(), "wb", stderr)) {
      return 10;
    }
    // Each crt_getch call returns one UTF-16 unit decoded from the UTF-8 input, including the
    // newline.
    if (crt_getch() != u'中' || crt_getch() != u'x' || crt_getch() != u'\n') return 11;
    char16_t line[16] = {u'#'};
    // The line is returned without its newline.
    if (std::u16string(crt__getws_s(line, 16)) != u"line two") return 12;
    if (std::u16string(crt__getws_s(line, 3)) != u"国国") return 13;  // cut to fit
    crt__getws_s(line, 16);                                           // end of input: untouched
    if (std::u16string(line) != u"国国") return 14;
    // At end of input, crt_getch returns 0xFFFF.
    if (crt_getch() != 0xFFFF) return 15;
    // crt_log writes to stderr and adds a trailing newline, while crt_wprintf writes to stdout
    // with no newline. Both encode their output as UTF-8.
    crt_log(u"start %d %s", 5, u"中");
    crt_wprintf(u"%s|%d", u"国", 7);
    // Flushing before returning puts the text into the files that the parent reads.
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadAll(err), "start 5 \xE4\xB8\xAD\n");
  EXPECT_EQ(ReadAll(out), "\xE5\x9B\xBD|7");
}

}  // namespace
