/*
 * Tests the user-dictionary helpers over the convertor dictionary fixture: adding words, joining a
 * word to the last submitted one, name tags, the recent-input cache and address words. SetUp loads
 * the dictionaries and then empties the user dictionary, the input cache and the submitted-word
 * record, so each test starts with nothing learned. The helpers read stored state back under the
 * shared-memory lock, and each one holds its own lock only for the length of the call.
 */
#include "facade/n_convertorUsrDict.h"

#include <gtest/gtest.h>

#include "../../pinyin/tests/convertor_dict_fixture.h"
#include "facade/t_submittedUsrWord.h"
#include "pinyin/t_usrInputCache.h"

namespace {

using namespace convtest;

class UsrDictUtilTest : public ::testing::Test {
 protected:
  // The dictionaries must be set up before the clears, since the user dictionary and cache being
  // emptied belong to them.
  void SetUp() override {
    SetUpDicts();
    ClearUserDict();
    t_usrInputCache::Instance().Clear();
    t_submittedUsrWord::Instance().clear();
  }

  // The stored flags of a user word, -1 when it is not stored.
  int UserWordFlags(const std::vector<int16_t>& pys, const std::u16string& word) {
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    t_usrDict& dict = *t_usrDict::GetInstance();
    bool longer = false;
    // A negative position means no word is stored under this pinyin key, and the word counts as
    // absent.
    const int32_t pos = dict.MatchPrefix(lock, PysLstr(pys).data(), longer);
    if (pos < 0) return -1;
    int32_t ids[64], freqs[64];
    uint16_t flags[64];
    // Reads at most 64 words stored at the key with their flags; the wanted word is then picked
    // out by its text.
    const int n = dict.GetWord(lock, t_usrFreqer(), pos, ids, flags, freqs, 64);
    for (int i = 0; i < n; ++i)
      if (Text(dict.GetWordLstr(lock, ids[i])) == word) return flags[i];
    return -1;
  }
  int AddressCount(const std::vector<int16_t>& pys) {
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    bool longer = false;
    // Address words live under their own prefix match, apart from ordinary words; a missing key
    // counts as zero.
    const int32_t pos = t_usrDict::GetInstance()->MatchPrefixAddress(lock, PysLstr(pys).data(), longer);
    if (pos < 0) return 0;
    int32_t ids[64], values[64];
    uint16_t flags[64];
    return t_usrDict::GetInstance()->GetWordAddr(lock, t_usrFreqer(), pos, ids, flags, values, 64);
  }
  void Submit(const std::vector<int16_t>& pys, const std::u16string& word) {
    // Records the word as the last submitted one, which the next UsrDict_Add joins to the word it
    // adds.
    t_submittedUsrWord::Instance().add(PysLstr(pys).data(), TextLstr(word).data());
  }

  t_error err;
};

TEST_F(UsrDictUtilTest, LearnsTheWordTogetherWithTheSubmittedOne) {
  Submit({ni, men}, u"我们");
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({zhong, guo}).data(), u"中国", n_convertor::e_nameNone));
  // The added word is stored plainly with flags 0, and the joined word 我们中国 is stored under the
  // four joined syllables with the together flag.
  EXPECT_EQ(UserWordFlags({zhong, guo}, u"中国"), 0);
  EXPECT_EQ(UserWordFlags({ni, men, zhong, guo}, u"我们中国"), n_convertor::e_nameTogether);
}

TEST_F(UsrDictUtilTest, TogetherWordsStayWithinSixCharacters) {
  Submit({zhong, guo, ren, min}, u"中国人民");
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({zhong, hua, ren}).data(), u"中华人", 0));
  EXPECT_EQ(UserWordFlags({zhong, hua, ren}, u"中华人"), 0);
  // Four plus three characters make seven, over the limit, so only the plain word is kept.
  EXPECT_EQ(UserWordFlags({zhong, guo, ren, min, zhong, hua, ren}, u"中国人民中华人"), -1);
  Submit({zhong, guo, ren, min}, u"中国人民");
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({zhong, hua}).data(), u"中华", 0));
  // Four plus two is exactly six, so the joined word is stored.
  EXPECT_EQ(UserWordFlags({zhong, guo, ren, min, zhong, hua}, u"中国人民中华"), n_convertor::e_nameTogether);
}

TEST_F(UsrDictUtilTest, NameTagComesFromTheSystemDictionary) {
  struct t_case {
    std::vector<int16_t> pys;
    std::u16string word;
    uint16_t asked;
    uint16_t stored;
  };
  // e_nameAsk is resolved against the system dictionary (华文 becomes yes, 你好 none); any other asked
  // value, such as 5, is returned unchanged.
  const t_case cases[] = {
      {{hua, wen}, u"华文", n_convertor::e_nameAsk, n_convertor::e_nameYes},  // surname + given-name character
      {{ni, hao}, u"你好", n_convertor::e_nameAsk, n_convertor::e_nameNone},
      {{ni, hao}, u"你好", 5, 5},
  };
  for (const t_case& c : cases)
    EXPECT_EQ(n_convertor::CheckUserNameTag(c.word.c_str(), PysLstr(c.pys).data(), c.asked), c.stored);
  ASSERT_TRUE(n_convertor::UsrDict_Add_OneWord(err, PysLstr({hua, wen}).data(), u"华文", n_convertor::e_nameAsk, true));
  // The flags add up: the name tag resolved to yes plus the together flag.
  EXPECT_EQ(UserWordFlags({hua, wen}, u"华文"), n_convertor::e_nameYes + n_convertor::e_nameTogether);
}

TEST_F(UsrDictUtilTest, RecentInputCacheTakesWordsOfTwoOrMoreSyllables) {
  t_usrInputCache& cache = t_usrInputCache::Instance();
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({ni}).data(), u"你", 0));
  // A one-syllable word does not enter the cache.
  EXPECT_EQ(cache.size(), 0);
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({ni, hao}).data(), u"你好", 0));
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  int32_t id = -1;
  // WordIdOfDict returns 1 for a system word, 2 for a user word and 0 when neither dictionary
  // holds it, and it writes the id that the cache then checks.
  ASSERT_EQ(n_convertor::WordIdOfDict(lock, PysLstr({ni, hao}).data(), u"你好", id), 1);
  EXPECT_TRUE(cache.SysInCache(id));
  lock.Unlock();
  ASSERT_TRUE(n_convertor::UsrDict_Add(err, PysLstr({ge, ge}).data(), u"哥哥", 0));
  ASSERT_TRUE(lock.Lock(err));
  ASSERT_EQ(n_convertor::WordIdOfDict(lock, PysLstr({ge, ge}).data(), u"哥哥", id), 2);
  EXPECT_TRUE(cache.UsrInCache(id));
  EXPECT_EQ(n_convertor::WordIdOfDict(lock, PysLstr({ge, hao}).data(), u"哥好", id), 0);
}

// A saved dictionary numbers its first word 0; it is a word like any other.
TEST_F(UsrDictUtilTest, UserWordAtPositionZeroEntersTheCache) {
  AddUserWord({ge, ge}, u"哥哥");
  SaveAndReloadUserDict();
  {
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err));
    int32_t id = -1;
    ASSERT_EQ(n_convertor::WordIdOfDict(lock, PysLstr({ge, ge}).data(), u"哥哥", id), 2);
    // After a save and reload the first user word gets id 0, a valid id.
    ASSERT_EQ(id, 0);
  }
  ASSERT_TRUE(n_convertor::UsrCache_Add(err, PysLstr({ge, ge}).data(), u"哥哥"));
  // Id 0 must be cached like any other id.
  EXPECT_TRUE(t_usrInputCache::Instance().UsrInCache(0));
}

TEST_F(UsrDictUtilTest, AddressWordsGoUnderEveryReading) {
  // 中 has two readings in the fixture and 华 has three, so the word goes under 2 × 3 = 6 keys, one
  // entry each.
  ASSERT_TRUE(n_convertor::UsrDict_Add_Address_noPys(err, u"中华"));  // 2 x 3 readings
  int stored = 0;
  for (int16_t a : {zhong, ren})
    for (int16_t b : {hua, hao, wen}) stored += AddressCount({a, b});
  EXPECT_EQ(stored, 6);
  ASSERT_TRUE(n_convertor::UsrDict_Add_Address_noPys(err, u"A国"));
  EXPECT_EQ(AddressCount({static_cast<int16_t>(413), guo}), 1);
  // A character without readings: nothing is added, and that is no failure.
  EXPECT_TRUE(n_convertor::UsrDict_Add_Address_noPys(err, u"中歌"));
  EXPECT_EQ(AddressCount({zhong}), 0);
  EXPECT_TRUE(n_convertor::UsrDict_Add_Address_noPys(err, u""));
  ASSERT_TRUE(n_convertor::UsrDict_Del_Address_noPys(err, u"中华"));
  // Deleting removes the word under every reading; two of the six keys are checked.
  EXPECT_EQ(AddressCount({zhong, hua}) + AddressCount({ren, wen}), 0);
}

}  // namespace
