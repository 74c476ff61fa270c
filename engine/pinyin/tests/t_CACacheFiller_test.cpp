/*
 * These tests check that filling the continuation cache after a committed prefix stores the
 * remainder text of each dictionary word whose reading is the prefix reading joined with the next
 * one. Each stored remainder carries a frequency value and a flag for system word, user word or
 * user word learned together. The tests also check that the prefix-match query answers from that
 * cache, or asks the dictionaries when forced. Every test starts from fresh dictionaries, an empty
 * user dictionary and an empty process-wide cache, and holds the shared-memory lock that Fill,
 * Match and the query helpers are given.
 */
#include "pinyin/t_CACacheFiller.h"

#include <gtest/gtest.h>

#include "convertor_dict_fixture.h"
#include "pinyin/n_convertorPrefixMatch.h"
#include "pinyin/n_usrPrefixQuery.h"
#include "pinyin/t_CAStringCache.h"

namespace t_CACacheFiller_test {
namespace {

using namespace convtest;

class ContinuationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpDicts();
    ClearUserDict();
    // The cache is one instance for the whole process, so without this clear a remainder filled by
    // an earlier test would be hit here.
    t_CAStringCache::Instance().Clear();
    // The lock is taken last and kept until TearDown, so every fill and match in the test runs
    // under it.
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override { lock.Unlock(); }

  // Only the prefix text, the prefix reading and the following reading go in; the filler finds the
  // words under the joined reading and caches the text that follows the prefix.
  void Fill(const std::u16string& prefix, const std::vector<int16_t>& prefixPys, const std::vector<int16_t>& pys) {
    t_CACacheFiller().FillCache(lock, TextLstr(prefix).data(), PysLstr(prefixPys).data(), PysLstr(pys).data());
  }
  struct t_cached {
    bool hit;
    int16_t value;
    uint8_t flag;
  };
  t_cached Cached(const std::u16string& key) {
    // A miss leaves value and flag at 0, which is what the collision and no-hit checks compare
    // against.
    t_cached c{false, 0, 0};
    c.hit = t_CAStringCache::Instance().GetCAString(TextLstr(key).data(), c.value, c.flag);
    return c;
  }
  struct t_match {
    int result;
    bool found;
    bool other;
    int32_t freq;
  };
  t_match Match(const std::u16string& prefix, const std::vector<int16_t>& prefixPys, const std::u16string& word,
                const std::vector<int16_t>& pys, bool force, bool userOnly) {
    t_match m{};
    m.result = n_convertor::DictPrefixMatch(PysLstr(prefixPys).data(), TextLstr(prefix).data(), PysLstr(pys).data(),
                                            TextLstr(word).data(), lock, m.found, m.other, m.freq, force, userOnly);
    return m;
  }

  t_error err;
  t_lockerMemSharable lock;
};

TEST_F(ContinuationTest, SystemWordsLeaveTheirRemainders) {
  // The system word 中国人 sits under {zhong, guo, ren}, so its remainder 人 is cached with value 400.
  Fill(u"中国", {zhong, guo}, {ren});
  EXPECT_TRUE(Cached(u"人").hit);
  EXPECT_EQ(Cached(u"人").value, 400);  // 中国人's frequency code
  EXPECT_EQ(Cached(u"人").flag, t_CAStringCache::c_flagSysWord);
  Fill(u"中国", {zhong, guo}, {ren, min});
  EXPECT_EQ(Cached(u"人民").value, 500);
  // Only words stored under exactly the joined reading count.
  EXPECT_FALSE(Cached(u"歌").hit);
  // 歌 appears only after its own reading is filled, so entries exist only for the readings a fill
  // was asked about.
  Fill(u"中国", {zhong, guo}, {ge});
  EXPECT_TRUE(Cached(u"歌").hit);
}

TEST_F(ContinuationTest, ReadingsOfMoreThanFiveIdsFillNothing) {
  AddUserWord({zhong, guo, ren, zhong, guo, ren}, u"中国人中国人");
  // Joining three ids to three gives six, more than five, so the user word 中国人中国人 is never
  // reached.
  Fill(u"中国人", {zhong, guo, ren}, {zhong, guo, ren});
  EXPECT_FALSE(Cached(u"中国人").hit);
}

TEST_F(ContinuationTest, UserWordsWinOverSystemWordsAndMarkLearnedTogether) {
  AddUserWord({zhong, guo, ren}, u"中国人");
  AddUserWord({zhong, guo, hua}, u"中国华", 4);  // learned together
  Fill(u"中国", {zhong, guo}, {ren});
  Fill(u"中国", {zhong, guo}, {hua});
  // 中国人 is also a system word with value 400, yet the user word decides the flag.
  EXPECT_EQ(Cached(u"人").flag, t_CAStringCache::c_flagUsrWord);
  EXPECT_EQ(Cached(u"华").flag, t_CAStringCache::c_flagUsrTogether);
}

// The first pinyin of a saved user dictionary sits at position 0; its words
// continue the committed word like any other.
TEST_F(ContinuationTest, UserWordAtPositionZeroIsFilled) {
  AddUserWord({ge, ge}, u"哥哥");
  SaveAndReloadUserDict();
  bool longer = false;
  // This pins the word to index 0 before the fill, so the test really covers a word at that
  // position.
  ASSERT_EQ(t_usrDict::GetInstance()->MatchPrefix(lock, PysLstr({ge, ge}).data(), longer), 0);
  Fill(u"哥", {ge}, {ge});
  EXPECT_TRUE(Cached(u"哥").hit);
  EXPECT_EQ(Cached(u"哥").flag, t_CAStringCache::c_flagUsrWord);
}

TEST_F(ContinuationTest, PrefixMatchReadsTheCache) {
  AddUserWord({zhong, guo, hua}, u"中国华", 4);
  AddUserWord({zhong, guo, wen}, u"中国文");
  Fill(u"中国", {zhong, guo}, {ren});
  Fill(u"中国", {zhong, guo}, {hua});
  Fill(u"中国", {zhong, guo}, {wen});
  struct t_case {
    std::u16string word;
    std::vector<int16_t> pys;
    int result;
  };
  // 民 was never filled and no word continues 中国 with it, so it reports none; the found check below
  // expects found exactly when the result is nonzero.
  const t_case cases[] = {
      {u"人", {ren}, n_convertor::e_prefixSysWord},
      {u"华", {hua}, n_convertor::e_prefixUsrTogether},
      {u"文", {wen}, n_convertor::e_prefixUsrWord},
      {u"民", {min}, n_convertor::e_prefixNone},
  };
  for (const t_case& c : cases) {
    const t_match m = Match(u"中国", {zhong, guo}, c.word, c.pys, false, false);
    EXPECT_EQ(m.result, c.result) << std::string(c.word.begin(), c.word.end()).size();
    EXPECT_EQ(m.found, c.result != 0);
  }
  // With no force the frequency comes from the cached value 400 written by the fill of 人.
  EXPECT_EQ(Match(u"中国", {zhong, guo}, u"人", {ren}, false, false).freq, 400);
}

TEST_F(ContinuationTest, ForcedPrefixMatchAsksTheDictionaries) {
  AddUserWord({ni, hao}, u"你好");
  // Nothing was filled in this test, so a forced match must reach the system dictionary to return
  // 中国人's value 400.
  t_match m = Match(u"中国", {zhong, guo}, u"人", {ren}, true, false);
  EXPECT_EQ(m.result, n_convertor::e_prefixSysWord);
  EXPECT_EQ(m.freq, 400);
  // With userOnly set the system word is skipped, and no user word 中国人 exists.
  EXPECT_EQ(Match(u"中国", {zhong, guo}, u"人", {ren}, true, true).result, n_convertor::e_prefixNone);
  m = Match(u"你", {ni}, u"好", {hao}, true, true);
  EXPECT_EQ(m.result, n_convertor::e_prefixUsrWord);
  EXPECT_TRUE(m.found);
  // Not forced and no collision in the slot: the dictionaries are not asked.
  EXPECT_EQ(Match(u"你", {ni}, u"好", {hao}, false, false).result, n_convertor::e_prefixNone);
  // Joined words above 4 units are not asked for.
  EXPECT_EQ(Match(u"中国人", {zhong, guo, ren}, u"民族", {min, ni}, true, false).result, n_convertor::e_prefixNone);
}

TEST_F(ContinuationTest, SingleSuffixNeedsTheOnlyContinuation) {
  AddUserWord({ni, hao}, u"你好");
  // Starting at 7 shows that the call overwrites index, to at least 0 on success and to -1 when
  // two words continue 你.
  int32_t index = 7;
  int16_t freq = 0, attr = 0;
  EXPECT_TRUE(SingleSuffixIsSubPysWordInUser(lock, PysLstr({ni, hao}).data(), TextLstr(u"你").data(),
                                             TextLstr(u"好").data(), index, freq, attr));
  EXPECT_GE(index, 0);
  AddUserWord({ni, hao}, u"你号");  // a second word continuing 你
  EXPECT_FALSE(SingleSuffixIsSubPysWordInUser(lock, PysLstr({ni, hao}).data(), TextLstr(u"你").data(),
                                              TextLstr(u"好").data(), index, freq, attr));
  EXPECT_EQ(index, -1);
  // The three-id reading {ni, hao, ni} has no single-suffix user word, so this call also fails.
  EXPECT_FALSE(SingleSuffixIsSubPysWordInUser(lock, PysLstr({ni, hao, ni}).data(), TextLstr(u"你").data(),
                                              TextLstr(u"好").data(), index, freq, attr));
}

TEST_F(ContinuationTest, QueriesWithoutACaller) {
  AddUserWord({ni, hao}, u"你好");
  AddUserWord({ni, men}, u"你们");
  int32_t index = -1;
  int16_t freq = 0;
  EXPECT_TRUE(IsSubPysWordInUser(lock, PysLstr({ni, hao}).data(), TextLstr(u"你好").data(), index, freq));
  // The text must be the word stored under that reading: 你们 is stored under {ni, men}, not {ni,
  // hao}.
  EXPECT_FALSE(IsSubPysWordInUser(lock, PysLstr({ni, hao}).data(), TextLstr(u"你们").data(), index, freq));
  // Given 你, {ni} and the following {men}, the call writes the remainder 们 straight into the
  // cache, here with value 1 and the user-word flag.
  EXPECT_TRUE(SingleSuffixSubPysWordInUserToCache(lock, t_CAStringCache::Instance(), PysLstr({ni}).data(),
                                                  TextLstr(u"你").data(), PysLstr({men}).data()));
  EXPECT_EQ(Cached(u"们").value, 1);
  EXPECT_EQ(Cached(u"们").flag, t_CAStringCache::c_flagUsrWord);
}

}  // namespace

}  // namespace t_CACacheFiller_test
