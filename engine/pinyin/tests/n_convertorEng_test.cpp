/*
 * Tests the English conversions over a string dictionary fixture of six system words and two user
 * words. ConvertEngFillBySeg completes the last capitalised word of camel-case input into one
 * whole-input candidate. MatchEngFillBySeg lists every completion of that word. ConvertEngHeadWord
 * returns the user words that are prefixes of the input.
 */
#include "pinyin/n_convertorEng.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../auxdict/tests/str_dict_fixture.h"
#include "dict/t_candEntry.h"

namespace n_convertorEng_test {
namespace {

using strtest::Row;

// ASCII-only lowering, so that a candidate keeping the input's capitals still compares equal to
// the expected text.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

class EngCandTest : public strtest::StrDictTest {
 protected:
  void SetUp() override {
    StrDictTest::SetUp();
    strtest::WriteFile(sysFile, strtest::FileBytes({{u"hello", now - 50, 0},
                                                    {u"world", now - 40, 0},
                                                    {u"wonder", now - 10, 0},
                                                    {u"one", now - 30, 0},
                                                    {u"two", now - 20, 0},
                                                    {u"three", now - 10, 0}}));
    strtest::WriteFile(userFile, strtest::FileBytes({{u"hi", now - 5, 2}, {u"hit", now - 4, 2}}));
    Open();
  }

  std::u16string FillBySeg(const std::u16string& input) {
    t_candEntry* e = n_convertor::ConvertEngFillBySeg(heap, input.data(), static_cast<int>(input.size()), dict.get());
    if (e == nullptr) return u"<none>";
    // Every candidate must be a single segment that covers the whole input, with a fixed position
    // and frequency 29999.
    EXPECT_EQ(e->m_cComp, static_cast<int>(input.size()));
    EXPECT_EQ(e->m_freqType, t_candEntry::e_freqFixPos);
    EXPECT_EQ(e->m_realType, 8);
    EXPECT_EQ(e->m_sysFreq, 29999);
    EXPECT_EQ(n_lstring::GetTcharLen(e->m_lstrSegs), 1);
    EXPECT_EQ(n_lstring::UnitAt(e->m_lstrSegs, 0), input.size());
    return Lower(strtest::Text(e->m_lstrCand));
  }

  t_heap heap{4096};
};

TEST_F(EngCandTest, CompletesTheLastOfTheCapitalisedWords) {
  struct t_case {
    std::u16string input;
    std::u16string text;
  };
  // For helloWor, only Wor is completed, to world. wonder does not match, since its third letter
  // differs.
  const t_case cases[] = {
      {u"helloWor", u"helloworld"},
      {u"oneTwoThr", u"onetwothree"},  // Two has no completion of its own remainder: the next word is sought
      {u"hellowor", u"<none>"},        // no capital, no mid word
      {u"helloXyz", u"<none>"},        // nothing completes Xyz
  };
  for (const t_case& c : cases) EXPECT_EQ(FillBySeg(c.input), c.text) << std::string(c.input.begin(), c.input.end());
}

TEST_F(EngCandTest, MatchesEveryCompletionOfTheLastWord) {
  t_error err;
  const unsigned char* texts[8] = {};
  bool fromUser[8];
  std::fill(std::begin(fromUser), std::end(fromUser), true);
  int returned = 0;
  ASSERT_TRUE(
      n_convertor::MatchEngFillBySeg(err, heap, u"helloWo", false, 0, 8, 0, texts, fromUser, returned, dict.get()));
  ASSERT_EQ(returned, 2);
  std::vector<std::u16string> got = {Lower(strtest::Text(texts[0])), Lower(strtest::Text(texts[1]))};
  // Sorted because the order of the returned completions is not checked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::u16string>{u"hellowonder", u"helloworld"}));
  EXPECT_FALSE(fromUser[0] || fromUser[1]);
  ASSERT_TRUE(
      n_convertor::MatchEngFillBySeg(err, heap, u"hellowo", false, 0, 8, 0, texts, fromUser, returned, dict.get()));
  EXPECT_EQ(returned, 0);
}

TEST_F(EngCandTest, HeadWordsOfTheUserPartCoverTheirOwnLength) {
  t_error err;
  t_candEntry** entries = nullptr;
  int count = 0;
  ASSERT_TRUE(n_convertor::ConvertEngHeadWord(err, heap, u"hitme", 5, entries, count, dict.get()));
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    const t_candEntry& e = *entries[i];
    const int units = n_lstring::GetTcharLen(e.m_lstrCand);
    EXPECT_EQ(e.m_cComp, units);
    EXPECT_EQ(e.m_sysFreq, 600);
    EXPECT_EQ(e.m_freqType, t_candEntry::e_freqCost);
    EXPECT_EQ(e.m_realType, 7);
    ASSERT_NE(e.m_lstrPys, nullptr);  // letters as letter ids
    // Letter ids follow the pinyin ids, so h is 413 + 7 = 420.
    EXPECT_EQ(n_lstring::UnitAt(e.m_lstrPys, 0), 413 + (u'h' - u'a'));
  }
  ASSERT_TRUE(n_convertor::ConvertEngHeadWord(err, heap, u"hello", 5, entries, count, dict.get()));
  // hello exists only in the system part, so it gives no head word.
  EXPECT_EQ(count, 0);  // system words are no head words here
}

}  // namespace

}  // namespace n_convertorEng_test
