/*
 * Tests the n_commonFunc and n_imeVersion helpers with gtest by feeding each one fixed inputs and
 * comparing exact outputs. The helpers cover path joining, two reversible text encodings,
 * command-line splitting, text search and hashing, key-code mapping, path shortening for display,
 * file existence and version texts. Because the expected strings are exact, the encodings are
 * pinned unit for unit. The logon flag is process-wide state, so its test sets it back to false
 * before it ends.
 */
#include "base/common.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/crt.h"
#include "testsupport/jx_test_support.h"

namespace {

TEST(CommonFunc, CombinePathJoinsWithOneSlash) {
  char16_t out[8];
  struct Case {
    const char16_t* folder;
    const char16_t* want;
  };
  // Folders with or without a trailing slash give exactly one separator. An empty folder and a
  // null folder both yield the name alone.
  for (const Case& c : {Case{u"/a/", u"/a/b"}, Case{u"/a", u"/a/b"}, Case{u"", u"b"}, Case{nullptr, u"b"}}) {
    ASSERT_TRUE(n_commonFunc::CombinePath(out, 8, c.folder, u"b"));
    EXPECT_EQ(std::u16string(out), c.want);
  }
  EXPECT_TRUE(n_commonFunc::CombinePath(out, 8, u"/ab", u"def"));  // 7 units + terminator
  // One more folder unit makes eight units, which leaves no room for the terminator, so the join
  // fails.
  EXPECT_FALSE(n_commonFunc::CombinePath(out, 8, u"/abc", u"def"));
}

TEST(CommonFunc, NibbleLetterEncodingRoundTripsAndDetectsDamage) {
  const unsigned char bytes[] = {0x12, 0xAB};
  char16_t text[8];
  // Two bytes encode to six letters, so a capacity of six has no room for the terminator and
  // fails, while seven succeeds.
  EXPECT_FALSE(n_commonFunc::ApEncode(text, 6, bytes, 2));
  ASSERT_TRUE(n_commonFunc::ApEncode(text, 7, bytes, 2));
  EXPECT_EQ(std::u16string(text), u"bckllj");

  unsigned char decoded[4] = {};
  // On success, decoding returns the number of bytes it produced.
  EXPECT_EQ(n_commonFunc::ApDecode(decoded, 4, text), 2);
  EXPECT_EQ(decoded[0], 0x12);
  EXPECT_EQ(decoded[1], 0xAB);
  EXPECT_EQ(n_commonFunc::ApDecode(decoded, 1, text), -1);  // no room for the data
  // Swapping any one of the six letters must make decoding fail, so every letter takes part in the
  // check.
  for (size_t i = 0; i < 6; ++i) {
    std::u16string damaged(text);
    damaged[i] = damaged[i] == u'a' ? u'b' : u'a';
    EXPECT_EQ(n_commonFunc::ApDecode(decoded, 4, damaged.c_str()), -1) << i;
  }
  // Truncated text, upper-case letters and a null pointer are each rejected with -1.
  EXPECT_EQ(n_commonFunc::ApDecode(decoded, 4, u"bck"), -1);
  EXPECT_EQ(n_commonFunc::ApDecode(decoded, 4, u"bcKLmj"), -1);
  EXPECT_EQ(n_commonFunc::ApDecode(decoded, 4, nullptr), -1);

  char16_t encoded[64];
  // The text overload returns a pointer, which is null on failure. Three units of room fit the two
  // decoded units plus the terminator, but two units do not.
  ASSERT_NE(n_commonFunc::ApEncode(encoded, 64, u"中a"), nullptr);
  char16_t back[3];
  ASSERT_NE(n_commonFunc::ApDecode(back, 3, encoded), nullptr);
  EXPECT_EQ(std::u16string(back), u"中a");
  EXPECT_EQ(n_commonFunc::ApDecode(back, 2, encoded), nullptr);
}

TEST(CommonFunc, FiveBitEncodingRoundTrips) {
  char16_t out[16];
  // Each UTF-16 unit becomes four symbols from a 32-symbol alphabet, so one input unit gives four
  // output units.
  EXPECT_EQ(n_commonFunc::FiveBitEncrypt(out, 16, u"A"), 4);
  EXPECT_EQ(std::u16string(out), u"aacb");
  char16_t back[4];
  EXPECT_EQ(n_commonFunc::FiveBitDecrypt(back, 4, out), 1);
  EXPECT_EQ(back[0], u'A');
  EXPECT_EQ(n_commonFunc::FiveBitEncrypt(out, 8, u"ab"), -1);  // no room for the terminator

  // The six units here are a CJK unit, the highest unit value, a letter, a digit, a space and a
  // tilde. They give 6 × 4 = 24 encoded units, all within a-z and 0-5.
  const char16_t text[] = u"中\xFFFFz0 ~";
  std::vector<char16_t> encoded(64);
  int n = n_commonFunc::FiveBitEncrypt(encoded.data(), 64, text);
  ASSERT_EQ(n, 24);
  for (int i = 0; i < n; ++i) {
    char16_t u = encoded[static_cast<size_t>(i)];
    EXPECT_TRUE((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'5')) << i;
  }
  char16_t decoded[8];
  EXPECT_EQ(n_commonFunc::FiveBitDecrypt(decoded, 8, encoded.data()), 6);
  EXPECT_EQ(std::u16string(decoded), text);
  // Six decoded units need a seventh unit for the terminator, so a capacity of six fails.
  EXPECT_EQ(n_commonFunc::FiveBitDecrypt(decoded, 6, encoded.data()), -1);
  // A length that is not a multiple of four is rejected, and so is a unit outside the alphabet.
  EXPECT_EQ(n_commonFunc::FiveBitDecrypt(decoded, 8, u"aac"), -1);
  EXPECT_EQ(n_commonFunc::FiveBitDecrypt(decoded, 8, u"aa-b"), -1);
}

TEST(CommonFunc, CommandLineSplitting) {
  // The line is a writable array because the splitter returns pointers into it. Quotes group "b
  // c", while tabs and CR/LF separate fields. The unterminated quote still yields "open".
  char16_t line[] = u"  a \"b c\"\tdd\r\n\"open";
  char16_t* argv[8];
  ASSERT_EQ(n_commonFunc::CmdLineToArgv(line, argv, 8), 4);
  EXPECT_EQ(std::u16string(argv[0]), u"a");
  EXPECT_EQ(std::u16string(argv[1]), u"b c");
  EXPECT_EQ(std::u16string(argv[2]), u"dd");
  EXPECT_EQ(std::u16string(argv[3]), u"open");
  char16_t two[] = u"x y z";
  // With room for two pointers, the third word is dropped and the count is capped at two. A null
  // line gives zero.
  EXPECT_EQ(n_commonFunc::CmdLineToArgv(two, argv, 2), 2);
  EXPECT_EQ(n_commonFunc::CmdLineToArgv(nullptr, argv, 2), 0);
}

TEST(CommonFunc, TextHelpers) {
  const char16_t* text = u"xxaBC";
  // The match ignores case. A length of four cuts the text before the C, so the search fails. An
  // empty pattern never matches.
  EXPECT_EQ(n_commonFunc::MyStrStrI(text, 5, u"Abc"), text + 2);
  EXPECT_EQ(n_commonFunc::MyStrStrI(text, 4, u"Abc"), nullptr);
  EXPECT_EQ(n_commonFunc::MyStrStrI(text, 5, u""), nullptr);
  // Each CJK unit counts as two columns and an ASCII unit as one, so 2 + 2 + 1 = 5.
  EXPECT_EQ(n_commonFunc::StrToWidth(u"中文a"), 5);
  EXPECT_EQ(n_commonFunc::HashStringToDword(u""), 0u);
  EXPECT_EQ(n_commonFunc::HashStringToDword(u"a"), 0x61u);
  // The ELF step folds the top nibble back once the hash passes 28 bits.
  EXPECT_EQ(n_commonFunc::HashStringToDword(u"abcdefgh"), 0x89ABAA8u);
  // Continuing with the bytes 62 63 00 00 hashes like the units a b c 0 0.
  EXPECT_EQ(n_commonFunc::AddHashToDword(n_commonFunc::HashStringToDword(u"a"), 0x6362), 0x678300u);
  char16_t lower[] = u"AbC";
  // Only the first two units are lowered, and the count of units handled is returned. The C past
  // the limit keeps its case.
  EXPECT_EQ(n_commonFunc::EnToLower(lower, 2), 2);
  EXPECT_EQ(std::u16string(lower), u"abC");

  struct Key {
    uint32_t vkey;
    uint32_t scan;
  };
  // A virtual key outside the table, such as 300, maps to scan code 0.
  for (Key k : {Key{0x41, 0x1E}, Key{0x5A, 0x2C}, Key{0x13, 0x11D}, Key{0x25, 0x14B}, Key{0x7B, 0x58}, Key{0xA3, 0x11D},
                Key{0xE2, 0x56}, Key{0x30, 0x0B}, Key{300, 0}}) {
    EXPECT_EQ(n_commonFunc::VKeyToScanCode(k.vkey), k.scan) << k.vkey;
  }
  // The logon flag is shared process state, so the test returns it to false for later tests.
  EXPECT_FALSE(n_commonFunc::IsInLogon());
  n_commonFunc::SetInLogon(true);
  EXPECT_TRUE(n_commonFunc::IsInLogon());
  n_commonFunc::SetInLogon(false);
}

TEST(CommonFunc, ShortenedPathForDisplay) {
  char16_t out[32];
  n_commonFunc::FixPathStrNotTooLong(out, 32, u"/home/user/documents/file.txt", 16);
  // Room for 16 - (9 + 3) units of the start, then "..." and the tail.
  EXPECT_EQ(std::u16string(out), u"/hom.../file.txt");
  // A path within the limit is copied unchanged. "plain" also comes back whole even though it
  // exceeds a limit of two.
  n_commonFunc::FixPathStrNotTooLong(out, 32, u"/a/b.txt", 40);
  EXPECT_EQ(std::u16string(out), u"/a/b.txt");
  n_commonFunc::FixPathStrNotTooLong(out, 32, u"plain", 2);
  EXPECT_EQ(std::u16string(out), u"plain");
  // An output buffer of eight units cuts the shortened text to seven units plus the terminator, so
  // the tail is lost.
  n_commonFunc::FixPathStrNotTooLong(out, 8, u"/home/user/documents/file.txt", 16);
  EXPECT_EQ(std::u16string(out), u"/hom...");
}

TEST(CommonFunc, FileExistAndVersionTexts) {
  std::string dir = jxtest::MakeTempDir("common");
  // The UTF-8 directory name is widened into a heap copy, which is released with std::free.
  char16_t* wideDir = crt_cstr2wcstr(dir.c_str());
  EXPECT_TRUE(n_commonFunc::FileExist(wideDir));
  EXPECT_FALSE(n_commonFunc::FileExist((std::u16string(wideDir) + u"/none").c_str()));
  std::free(wideDir);

  EXPECT_STREQ(n_imeVersion::GetFullVersionAnsi(), "5.3.0.0000");
  EXPECT_EQ(std::u16string(n_imeVersion::GetUserAgent()), u"zevra_ime/5.3.0.0000");
  std::u16string stamp = n_imeVersion::GetCompileTime();
  ASSERT_EQ(stamp.size(), 20u);  // "Jun  2 2015 11:33:41"
  // Position 11 separates the date from the time, and position 14 follows the hours.
  EXPECT_EQ(stamp[11], u' ');
  EXPECT_EQ(stamp[14], u':');
}

}  // namespace
