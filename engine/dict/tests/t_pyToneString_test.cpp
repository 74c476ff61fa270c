/*
 * Tests conversion in both directions between a syllable id with a tone number and its written
 * form with a tone mark. The suite first attaches the pinyin test image to the t_sysCopusPy
 * singleton. The cases cover which vowel takes the mark and ü spellings. They also cover tone 0
 * and tones above 4, which give bare text, ids outside the table, and a round trip of every
 * syllable with tones 0 to 4.
 */
#include "dict/t_pyToneString.h"

#include <gtest/gtest.h>

#include <string>

#include "dict/t_pyParserUtil.h"
#include "dict/t_sysCopusPy.h"
#include "dictTestData.h"

namespace {

class PyToneStringTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static, so the image bytes live for the rest of the program.
    static const std::string image = dicttest::PyImage();
    t_error err;
    ASSERT_TRUE(t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin"));
  }
  static int16_t Id(const char16_t* s) { return t_sysCopusPy::Instance().Id(s); }
};

TEST_F(PyToneStringTest, WritesTheMarkOnTheRightVowel) {
  const struct {
    const char16_t* syllable;
    uint8_t tone;
    const char16_t* written;
  } cases[] = {
      {u"lue", 4, u"lüè"}, {u"nue", 1, u"nüē"}, {u"jue", 2, u"jué"},   {u"que", 4, u"què"},       {u"xue", 3, u"xuě"},
      {u"yue", 4, u"yuè"}, {u"liu", 2, u"liú"}, {u"gui", 4, u"guì"},   {u"lv", 3, u"lǚ"},         {u"lv", 0, u"lv"},
      {u"nv", 7, u"nv"},   {u"hao", 3, u"hǎo"}, {u"xiao", 1, u"xiāo"}, {u"zhuang", 4, u"zhuàng"}, {u"ou", 1, u"ōu"},
      {u"lue", 0, u"lüe"}, {u"a", 5, u"a"},
  };
  for (const auto& c : cases) {
    char16_t out[8] = {};
    ASSERT_TRUE(t_pyToneString::pyToneToString(Id(c.syllable), c.tone, out)) << jxtest::Utf8(c.syllable);
    EXPECT_EQ(std::u16string(out), c.written) << jxtest::Utf8(c.syllable) << int(c.tone);
  }
  char16_t out[8] = {};
  // -1 and 439 lie outside the table; 413 is the first letter and gives "A".
  EXPECT_FALSE(t_pyToneString::pyToneToString(-1, 1, out));
  EXPECT_FALSE(t_pyToneString::pyToneToString(439, 1, out));
  // Letters have texts too and carry no vowel mark beyond their case.
  EXPECT_TRUE(t_pyToneString::pyToneToString(413, 1, out));
  EXPECT_EQ(std::u16string(out), u"A");
}

TEST_F(PyToneStringTest, ParsesTheMarkBack) {
  const struct {
    const char16_t* text;
    bool ok;
    const char16_t* syllable;  // null: id -1
    uint8_t tone;
  } cases[] = {
      {u"hǎo", true, u"hao", 3},        {u"hao", true, u"hao", 0},    {u"lüè", true, u"lue", 4},
      {u"lǚ", true, u"lv", 3},          {u"nüe", true, u"nue", 0},    {u"zhuàng", true, u"zhuang", 4},
      {u"hǎǒ", false, nullptr, 0},      {u"hǎo1", false, nullptr, 0}, {u"Hǎo", false, nullptr, 0},
      {u"zhuàngg", false, nullptr, 4},   // parses, but is no syllable
      {u"zhuànggg", false, nullptr, 0},  // 8 characters
  };
  for (const auto& c : cases) {
    // Preset to 99 to show what is written on failure: the id becomes -1, and the tone is checked
    // only where a value is expected.
    int16_t id = 99;
    uint8_t tone = 99;
    EXPECT_EQ(t_pyToneString::stringToPyTone(c.text, id, tone), c.ok) << jxtest::Utf8(c.text);
    EXPECT_EQ(id, c.syllable != nullptr ? Id(c.syllable) : -1) << jxtest::Utf8(c.text);
    if (c.ok || c.tone != 0) {
      EXPECT_EQ(tone, c.tone) << jxtest::Utf8(c.text);
    }
  }
}

TEST_F(PyToneStringTest, EverySyllableRoundTrips) {
  // Ids 0 to 412 are the syllables; letters start at 413.
  for (int16_t id = 0; id < 413; ++id) {
    for (uint8_t tone = 0; tone <= 4; ++tone) {
      char16_t out[8] = {};
      ASSERT_TRUE(t_pyToneString::pyToneToString(id, tone, out));
      int16_t back = -1;
      uint8_t backTone = 99;
      ASSERT_TRUE(t_pyToneString::stringToPyTone(out, back, backTone)) << jxtest::Utf8(out);
      EXPECT_EQ(back, id);
      EXPECT_EQ(backTone, tone) << jxtest::Utf8(t_sysCopusPy::Instance().Sz(id));
    }
  }
}

TEST(PyParserUtilTest, VowelLetters) {
  // Only the lower-case letters a, e, i, o, u and v count as vowels.
  for (char16_t c = u'a'; c <= u'z'; ++c)
    EXPECT_EQ(t_pyParserUtil::IsVowelLowChar(c), std::u16string(u"aeiouv").find(c) != std::u16string::npos);
  EXPECT_FALSE(t_pyParserUtil::IsVowelLowChar(u'A'));
}

}  // namespace
