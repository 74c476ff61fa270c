#include "facade/t_submittedUsrWord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lstring.h"
#include "facade/t_inputHistory.h"

namespace t_submittedUsrWord_test {
namespace {

std::vector<unsigned char> Lstr(const std::u16string& text) {
  // Each length-prefixed string needs a 2-byte prefix plus 2 bytes per unit.
  std::vector<unsigned char> out(2 + 2 * text.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

std::u16string Got(const t_submittedUsrWord& words, int index) {
  const unsigned char* pys = nullptr;
  const unsigned char* word = nullptr;
  if (!words.get(pys, word, index)) return u"<none>";
  EXPECT_NE(pys, nullptr);
  return std::u16string(n_lstring::TcharAt(word, 0), static_cast<size_t>(n_lstring::GetTcharLen(word)));
}

TEST(SubmittedUsrWordTest, KeepsTheLastTwoPairsNewestFirst) {
  t_submittedUsrWord words;
  words.add(Lstr(u"ab").data(), Lstr(u"我们").data());
  EXPECT_EQ(Got(words, 0), u"我们");
  EXPECT_EQ(Got(words, 1), u"<none>");
  words.add(Lstr(u"cd").data(), Lstr(u"中国").data());
  words.add(Lstr(u"ef").data(), Lstr(u"人民").data());
  EXPECT_EQ(Got(words, 0), u"人民");
  EXPECT_EQ(Got(words, 1), u"中国");
  EXPECT_EQ(Got(words, 2), u"<none>");
  // Only indexes 0 and 1 exist; 2 and -1 both fail.
  EXPECT_EQ(Got(words, -1), u"<none>");
  words.add(nullptr, Lstr(u"无").data());  // a missing part stores nothing
  EXPECT_EQ(Got(words, 0), u"人民");
  words.clear();
  EXPECT_EQ(Got(words, 0), u"<none>");
}

// A word one unit longer than c_wordUnits is not stored, so slot 0 stays empty.
TEST(SubmittedUsrWordTest, PairsLargerThanASlotAreNotStored) {
  t_submittedUsrWord words;
  const std::u16string longWord(t_submittedUsrWord::c_wordUnits + 1, u'字');
  words.add(Lstr(u"ab").data(), Lstr(longWord).data());
  EXPECT_EQ(Got(words, 0), u"<none>");
}

TEST(InputHistoryTest, CountStopsAt30000) {
  t_inputHistory history;
  // inc saturates: after 30001 increments the count stays at 30000.
  for (int i = 0; i < 30001; ++i) history.inc();
  EXPECT_EQ(history.count(), 30000);
}

}  // namespace

}  // namespace t_submittedUsrWord_test
