/*
 * Tests how t_entryLoader turns runs of a syllable-string list into ranked candidate entries. The
 * fixture composes a network of a given number of keys and adds runs of system or user words one
 * key per syllable. It then runs the loader with an optional previous word, committed prefix or
 * gram of the last characters, and reads back the page that t_arrayWord fills. The checks cover
 * ranking by cost, user frequencies scaled by reading probability, and the raising of whole-span
 * user words, continuations of a committed word, gram pairs and recently learned user words.
 */
#include "pinyin/t_entryLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "convertor_dict_fixture.h"
#include "dict/t_candEntry.h"
#include "dict/t_gramAdaptor.h"
#include "dict/t_gramInfo.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/t_CAStringCache.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_pyNetwork.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_usrInputCache.h"

namespace t_entryLoader_test {
namespace {

using namespace convtest;

// Hands out its 256 preallocated objects in order and returns null once they are used up; Clear
// only resets the counter, so objects are reused and not rebuilt.
template <typename T>
class t_testPool : public i_objectBuffer<T> {
 public:
  virtual ~t_testPool() = default;
  void Clear() override { m_used = 0; }
  T* ConsumeNew() override { return m_used < m_items.size() ? &m_items[m_used++] : nullptr; }
  unsigned Used() const override { return m_used; }

 private:
  std::vector<T> m_items = std::vector<T>(256);
  unsigned m_used = 0;
};

// One composition of `keys` keys whose last node has backward probability
// 1 and every other 0.9, and the runs a test adds to its syllable-string list.
class EntryLoaderTest : public ::testing::Test {
 protected:
  // Dictionaries are loaded, then the user dictionary and both process-wide caches are emptied, so
  // words learned or prefixes committed in one test cannot raise candidates in the next. The lock
  // is held for the whole test and released in TearDown.
  void SetUp() override {
    SetUpDicts();
    ClearUserDict();
    t_CAStringCache::Instance().Clear();
    t_usrInputCache::Instance().Clear();
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override { lock.Unlock(); }

  void Compose(int keys) {
    net = std::make_unique<t_pyNetwork>(heap, lock, u"xxxxxxxxxx", keys);
    for (int i = 0; i <= keys; ++i) net->SetPrBack(i, i == keys ? 1.0 : 0.9);
    // The list is rebuilt on every Compose and draws its bundles and arcs from the two pools
    // above.
    list = std::make_unique<t_pysList>(keys, bundles, arcs);
  }
  // The index of a system word, the first of its reading when it is the
  // most frequent one (words of a reading are stored most frequent first).
  int FirstSysWord(const std::vector<int16_t>& pys, const std::u16string& firstWord) {
    int index = -1, offset = 0, gram = 0;
    EXPECT_TRUE(t_sysDict::Instance().FindPysWord(Keep(PysLstr(pys)), Keep(TextLstr(firstWord)), index, offset, gram));
    return index;
  }
  // Copies the bytes into the test heap, so the pointer handed to the list or loader outlives the
  // temporary vector.
  const unsigned char* Keep(const t_bytes& bytes) { return heap.LStrDup(bytes.data()); }
  // A run start..end, one key per syllable.
  void AddRun(int start, const std::vector<int16_t>& pys, int id, e_dictSource source, float weight = 1.0f) {
    std::vector<int16_t> ends;
    // Worked: start 0 with {ni, hao} gives ends 1 and 2, and the run ends at 2.
    for (size_t i = 1; i <= pys.size(); ++i) ends.push_back(static_cast<int16_t>(start + i));
    const int end = start + static_cast<int>(pys.size());
    list->addPysArc(start, end, id, Keep(PysLstr(pys)), Keep(PysLstr(ends)), weight, source,
                    static_cast<int>(pys.size()));
  }
  int UserIndex(const std::vector<int16_t>& pys) {
    bool longer = false;
    // The reading's index in the user dictionary; the longer-match flag is not used here.
    return t_usrDict::GetInstance()->MatchPrefix(lock, PysLstr(pys).data(), longer);
  }

  // Runs the loader and returns the page.
  std::vector<t_candEntry*> Load(int32_t prevWordId, const std::u16string& prefix = u"",
                                 const std::vector<int16_t>& prefixPys = {}, uint32_t lastTwo = 0) {
    // Ten empty slots, so a page holds at most ten entries.
    output.assign(10, nullptr);
    t_arrayWord cands(lock, output.data(), 0, 10, 0, nullptr, heap);
    t_usrFreqer freqer;
    t_gramAdaptor gram(&t_gramInfo::Instance());
    t_entryLoader loader(heap, lock, freqer, prevWordId, gram, cands, false, nullptr);
    loader.setGramLastLong(lastTwo);
    // The prefix is set only when one is given, and FillCACache must run before fillWord so that
    // the continuation cache is filled when the words are loaded.
    if (!prefix.empty()) {
      loader.setPrefix(Keep(PysLstr(prefixPys)), Keep(TextLstr(prefix)));
      loader.FillCACache(lock, *list, list->GetN());
    }
    loader.fillWord(*list, *net, false);
    maxPosWordAny = loader.GetMaxPosWordAny();
    // FillCand returns how many slots it wrote, and the page is cut to that count.
    const int n = cands.FillCand();
    return std::vector<t_candEntry*>(output.begin(), output.begin() + n);
  }
  static const t_candEntry* Find(const std::vector<t_candEntry*>& page, const std::u16string& word) {
    for (const t_candEntry* e : page)
      if (Text(e->m_lstrCand) == word) return e;
    return nullptr;
  }

  t_error err;
  t_lockerMemSharable lock;
  t_heap heap{65536};
  t_testPool<t_pysBundle> bundles;
  t_testPool<t_pysArc> arcs;
  std::unique_ptr<t_pyNetwork> net;
  std::unique_ptr<t_pysList> list;
  std::vector<t_candEntry*> output;
  int maxPosWordAny = 0;
};

TEST(EntryLoaderKeys, ReadingPenalties) {
  struct t_case {
    float p;
    int16_t log;
    double usr;
  };
  // UsrPrKey fits (1 + p) / 2 in every case, for example 0.5 gives 0.75 and 0.000001 gives
  // 0.5000005; LogPrKey still maps 0.8 to 0.
  const t_case cases[] = {{1.0f, 0, 1.0}, {0.8f, 0, 0.9}, {0.5f, 98, 0.75}, {0.000001f, 1966, 0.5000005}};
  for (const t_case& c : cases) {
    EXPECT_EQ(t_entryLoader::LogPrKey(c.p), c.log) << c.p;
    EXPECT_NEAR(t_entryLoader::UsrPrKey(c.p), c.usr, 1e-6) << c.p;
  }
}

TEST_F(EntryLoaderTest, WithoutContextSystemWordsRankByCost) {
  Compose(2);
  AddRun(0, {ni, hao}, FirstSysWord({ni, hao}, u"你好"), kDictSourceSys);
  AddRun(0, {ni}, FirstSysWord({ni}, u"你"), kDictSourceSys);
  const std::vector<t_candEntry*> page = Load(0);
  ASSERT_EQ(page.size(), 4u);                     // 你好 妮好 你 妮
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"你好");  // cost 300 beats 妮好's 900
  EXPECT_TRUE(page[0]->m_bRawTop);
  EXPECT_EQ(page[0]->m_cComp, 2);
  for (const t_candEntry* e : page) EXPECT_EQ(e->m_freqType, t_candEntry::e_freqCost) << Text(e->m_lstrCand).size();
  // Equals 2, the end of the longest run.
  EXPECT_EQ(maxPosWordAny, 2);
}

TEST_F(EntryLoaderTest, UserWordsScaleByReadingProbability) {
  for (int i = 0; i < 4; ++i) AddUserWord({ge, ge}, u"哥哥");
  t_usrDict::GetInstance()->InitFreqer(lock, 0);  // frequencies are the stored counts
  int32_t ids[64], freqs[64];
  uint16_t flags[64];
  // Exactly one word is stored under the reading, and freqs[0] is the count the scaling below
  // starts from.
  ASSERT_EQ(t_usrDict::GetInstance()->GetWord(lock, t_usrFreqer(), UserIndex({ge, ge}), ids, flags, freqs, 64), 1);
  for (float weight : {1.0f, 0.5f}) {
    Compose(2);
    AddRun(0, {ge, ge}, UserIndex({ge, ge}), kDictSourceUsr, weight);
    const std::vector<t_candEntry*> page = Load(0);
    const t_candEntry* e = Find(page, u"哥哥");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_freqType, t_candEntry::e_freqUser);
    // At weight 0.5 the stored count is multiplied by 0.75 and truncated to an int; at weight 1 it
    // is kept as stored.
    EXPECT_EQ(e->m_userFreq, static_cast<int>(freqs[0] * t_entryLoader::UsrPrKey(weight))) << weight;
    EXPECT_EQ(e->m_zuciInfo, 8);
  }
}

TEST_F(EntryLoaderTest, UserWordOfTheWholeSpanComesFirst) {
  AddUserWord({ni, hao}, u"拟好");
  Compose(2);
  AddRun(0, {ni, hao}, FirstSysWord({ni, hao}, u"你好"), kDictSourceSys);
  // The system word 你好 and the user word 拟好 both cover the whole span; the user word is expected
  // first and marked as raw top.
  AddRun(0, {ni, hao}, UserIndex({ni, hao}), kDictSourceUsr);
  const std::vector<t_candEntry*> page = Load(0);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"拟好");
  EXPECT_TRUE(page[0]->m_bRawTop);
}

// After 中国 is committed, 人 continues it into 中国人: the continuation
// cache finds it and the word is raised above the more usual 们.
TEST_F(EntryLoaderTest, ContinuationOfTheCommittedWordIsRaised) {
  Compose(1);
  AddRun(0, {ren}, FirstSysWord({ren}, u"人"), kDictSourceSys);
  AddRun(0, {men}, FirstSysWord({men}, u"们"), kDictSourceSys);
  std::vector<t_candEntry*> page = Load(0);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"们");  // cost 60 before 70

  page = Load(0, u"中国", {zhong, guo});
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"人");
  EXPECT_EQ(page[0]->m_freqType, t_candEntry::e_freqUser);
  EXPECT_EQ(page[0]->m_zuciInfo, 1);
  // Worked: 3500 - 400 - 70 = 3030, where 70 is the cost of 人 seen above.
  EXPECT_EQ(page[0]->m_userFreq, 3500 - 400 - 70);
}

// Gram 8 (中国) is followed by gram 5 (人) in the model.
TEST_F(EntryLoaderTest, PairWithTheLastCommittedCharactersRaisesTheWord) {
  bool found = false;
  // The pair cost from gram 8 to gram 5 plus the unigram, which the raised frequency below
  // subtracts: 4500 - cost - 70.
  const int cost = t_gramAdaptor(&t_gramInfo::Instance()).getGram_BiPlusUni(8, 5, found, false);
  ASSERT_TRUE(found);
  Compose(1);
  AddRun(0, {ren}, FirstSysWord({ren}, u"人"), kDictSourceSys);
  AddRun(0, {men}, FirstSysWord({men}, u"们"), kDictSourceSys);
  std::vector<t_candEntry*> page = Load(0, u"", {}, 8);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"人");
  EXPECT_EQ(page[0]->m_zuciInfo, 4);
  EXPECT_EQ(page[0]->m_userFreq, 4500 - cost - 70);
  EXPECT_EQ(page[1]->m_freqType, t_candEntry::e_freqCost);

  // As the previous word the same pair raises only when it costs less than
  // the word's own cost plus the neutral cost and the previous unigram; the
  // model's pair costs more here.
  page = Load(8);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(Text(page[0]->m_lstrCand), u"们");
  EXPECT_EQ(page[1]->m_freqType, t_candEntry::e_freqCost);
}

TEST_F(EntryLoaderTest, RecentlyLearnedUserWordIsRaised) {
  AddUserWord({ge, ge}, u"哥哥");
  t_usrDict::GetInstance()->InitFreqer(lock, 0);
  int32_t id = -1;
  bool exists = false;
  t_usrDict::GetInstance()->WordExists(lock, PysLstr({ge, ge}).data(), TextLstr(u"哥哥").data(), exists, id);
  ASSERT_TRUE(exists);
  // The word's id goes into the user input cache before the load, so the loader sets bit 128 in
  // its m_zuciInfo and gives it a frequency of at least 5000.
  t_usrInputCache::Instance().AddUsrCache(lock, id);
  Compose(2);
  AddRun(0, {ge, ge}, UserIndex({ge, ge}), kDictSourceUsr);
  const std::vector<t_candEntry*> page = Load(0);
  const t_candEntry* e = Find(page, u"哥哥");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_zuciInfo & 128, 128);
  EXPECT_GE(e->m_userFreq, 5000);
}

}  // namespace

}  // namespace t_entryLoader_test
