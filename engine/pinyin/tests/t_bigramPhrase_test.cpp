#include "pinyin/t_bigramPhrase.h"

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "dict/t_usrFreqer.h"
#include "latticeFixture.h"
#include "pinyin/t_wordListMaker.h"

namespace t_bigramPhrase_test {
namespace {

using namespace latticeTest;

class BigramPhraseTest : public LatticeDictTest {
 protected:
  // The text, pinyin and segment ends of the sentence ending with arc.
  struct t_path {
    std::u16string text;
    std::vector<unsigned char> pys, segs;
    float hits = 0, words = 0, transitions = 0, unigrams = 0, costs = 0, singlePairs = 0;
    int flags = 0;
  };
  t_path Read(t_bigramPhrase& phrase, const t_wordArc* arc) {
    unsigned char pys[t_bigramPhrase::c_pathBytes] = {}, segs[t_bigramPhrase::c_pathBytes] = {},
                  text[t_bigramPhrase::c_pathBytes] = {};
    t_path p;
    phrase.fillPaths(arc, pys, segs, text, p.hits, p.words, p.transitions, p.unigrams, p.costs, p.singlePairs, p.flags);
    p.text = LstrText(text);
    p.pys.assign(pys, pys + 2 + n_lstring::GetLen(pys));
    p.segs.assign(segs, segs + 2 + n_lstring::GetLen(segs));
    return p;
  }

  t_usrFreqer freqer;
};

// w o a i b e i j i n g: wo 0-2, ai 2-4, bei 4-7, jing 7-11.
TEST_F(BigramPhraseTest, BestSentenceFollowsTheBigrams) {
  t_rig rig(11);
  rig.Sys(0, {wo}, {2});
  rig.Sys(2, {ai}, {4}, 0.5f);
  rig.Sys(4, {bei}, {7});
  rig.Sys(7, {jing}, {11});
  rig.Sys(4, {bei, jing}, {7, 11});
  rig.pysList.computeDistToEnd();
  t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
  maker.setGramInfo(&t_gramInfo::Instance());
  t_bigramPhrase phrase(rig.wordList, t_gramInfo::Instance(), lock);
  phrase.setUseThi(true);
  rig.FillAndSearch(maker, phrase);

  const t_wordArc* best = rig.wordList.GetBestArc(11);
  ASSERT_NE(best, nullptr);
  const t_path path = Read(phrase, best);
  EXPECT_EQ(path.text, u"我爱北京");
  EXPECT_EQ(path.pys, PysLstr({wo, ai, bei, jing}));
  EXPECT_EQ(path.segs, t_rig::EndsLstr({2, 4, 7, 11}));
  EXPECT_EQ(path.words, 3);
  EXPECT_EQ(path.singlePairs, 1);  // 我 爱
  EXPECT_EQ(path.hits, 1);         // 爱 北京; a pair of single characters never counts as a hit
  EXPECT_DOUBLE_EQ(best->CalcTotalPrKey(), 0.5);

  // The first word follows the sentinel: neutral bigram 350, its own cost
  // and the word penalty of 60.
  const t_wordArc* first = rig.wordList.GetBestArc(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_bestPrev, rig.wordList.GetFirstArc(0));
  EXPECT_EQ(first->m_pathCost, -350 + first->m_cost + 350 + 60);

  // 我 爱: single characters with a stored pair below 256 are marked 0x10
  // and priced by the pair alone, as any two words are.
  const t_wordArc* second = rig.wordList.GetBestArc(4);
  ASSERT_NE(second, nullptr);
  bool mark = false, found = false;
  int flags = 0, position = -1;
  t_wordArc copy = *second;
  const int rate = t_bigramPhrase::gramRate(t_gramInfo::Instance(), *first, copy, mark, found, flags, position, 0);
  EXPECT_TRUE(flags & 0x10);
  EXPECT_FALSE(found);
  bool f2 = false, m2 = false;
  int extra = 0, pos2 = -1;
  const int stored = t_gramInfo::Instance().GetBigram(gWo, gAi, false, f2, m2, extra, pos2, 0, true);
  EXPECT_EQ(rate, second->m_cost + stored);
  EXPECT_FALSE(phrase.bigramValid());  // no two-word reading of the whole input
}

// b e i j i n g h u a: bei 0-3, jing 3-7, hua 7-10. Both two-word readings
// have a bigram: 北京 华 is best, 北 京华 second.
class SecondSentenceTest : public BigramPhraseTest {
 protected:
  void Lay(t_rig& rig) {
    rig.Sys(0, {bei}, {3});
    rig.Sys(0, {bei, jing}, {3, 7});
    rig.Sys(3, {jing}, {7});
    rig.Sys(7, {hua}, {10});
    rig.Sys(3, {jing, hua}, {7, 10});
    rig.pysList.computeDistToEnd();
  }
};

TEST_F(SecondSentenceTest, TwoWordRunnerUpIsRecordedOnlyWhenAsked) {
  for (bool useSecond : {true, false}) {
    t_rig rig(10);
    Lay(rig);
    t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
    maker.setGramInfo(&t_gramInfo::Instance());
    t_bigramPhrase phrase(rig.wordList, t_gramInfo::Instance(), lock);
    phrase.setUseSec(useSecond);
    rig.FillAndSearch(maker, phrase);

    EXPECT_EQ(Read(phrase, rig.wordList.GetBestArc(10)).text, u"北京华");
    const t_wordList::t_sentence& runnerUp = rig.wordList.GetSecond();
    EXPECT_EQ(rig.wordList.GetThird().cost, -1);
    if (!useSecond) {
      EXPECT_EQ(runnerUp.last, nullptr);
      EXPECT_EQ(runnerUp.cost, -1);
      continue;
    }
    EXPECT_TRUE(phrase.bigramValid());
    ASSERT_NE(runnerUp.last, nullptr);
    ASSERT_NE(runnerUp.prev, nullptr);
    EXPECT_EQ(Read(phrase, runnerUp.prev).text, u"北");
    EXPECT_EQ(LstrText(t_sysDict::Instance().GetWordLstr(runnerUp.last->m_wordId)), u"京华");
    EXPECT_GT(runnerUp.cost, rig.wordList.GetBestArc(10)->m_pathCost);
  }
}

TEST_F(BigramPhraseTest, PatternsAdjustTheRating) {
  const t_gramInfo& model = t_gramInfo::Instance();
  auto arc = [](int gram, int position, int syllables, int kind = t_wordArc::kKindSys) {
    t_wordArc a{};
    a.m_gramId = gram;
    a.m_position = position;
    a.m_syllables = syllables;
    a.m_kind = kind;
    a.m_cost = 77;
    return a;
  };
  t_wordArc wo = arc(gWo, t_wordArc::kFirst, 1);
  t_wordArc nihaoInside = arc(gNihao, t_wordArc::kInside, 2);
  nihaoInside.m_bestPrev = &wo;
  const int pureWoAi = model.GetPureBigram(gWo, gAi);
  struct t_case {
    const char* what;
    t_wordArc prev, cur;
    int adjust;
  } cases[] = {
      {"first word with bit 1, last word with bit 2", arc(gNi, t_wordArc::kFirst, 1), arc(gHao, t_wordArc::kLast, 1),
       150 - 100},
      {"inner word with bit 1", arc(gNi, t_wordArc::kInside, 1), arc(gAi, t_wordArc::kInside, 1), 150},
      {"inner word with bit 16 looks one word back", nihaoInside, arc(gAi, t_wordArc::kInside, 1),
       (pureWoAi - 350) / 2},
      {"bit 4 on an inner word", arc(gAi, t_wordArc::kInside, 1), arc(gWen, t_wordArc::kInside, 1), 150},
      {"bit 4 on the last word", arc(gAi, t_wordArc::kInside, 1), arc(gWen, t_wordArc::kLast, 1), 150},
      {"a word the user also holds", arc(gAi, t_wordArc::kInside, 1),
       arc(gBei, t_wordArc::kInside, 1, t_wordArc::kKindSysInUsr), 0},
      {"no gram: the neutral pair", arc(gAi, t_wordArc::kInside, 1), arc(-1, t_wordArc::kInside, 1), 0},
  };
  for (t_case& c : cases) {
    bool mark = false, found = false;
    int flags = 0, position = -1;
    const int rate = t_bigramPhrase::gramRate(model, c.prev, c.cur, mark, found, flags, position, 0);
    EXPECT_EQ(c.cur.m_adjustPart, c.adjust) << c.what;
    // Every word is priced by its own cost, not by its gram's unigram.
    EXPECT_EQ(c.cur.m_uniPart, 77) << c.what;
    if (c.cur.m_gramId < 1) {
      EXPECT_EQ(rate, 77 + 350) << c.what;
      EXPECT_TRUE(flags & 0x20) << c.what;
    }
  }
}

TEST_F(BigramPhraseTest, JianpinSegmentsDependOnKeysAndSyllables) {
  t_rig rig(2);
  t_bigramPhrase phrase(rig.wordList, t_gramInfo::Instance(), lock);
  EXPECT_EQ(std::vector<unsigned char>(phrase.GetLstrSegForJp(3, 1, 1), phrase.GetLstrSegForJp(3, 1, 1) + 4),
            t_rig::EndsLstr({4}));
  const unsigned char* two = phrase.GetLstrSegForJp(3, 2, 1);
  EXPECT_EQ(std::vector<unsigned char>(two, two + 4), t_rig::EndsLstr({5}));
  const unsigned char* both = phrase.GetLstrSegForJp(3, 2, 2);
  EXPECT_EQ(std::vector<unsigned char>(both, both + 6), t_rig::EndsLstr({4, 5}));
  const unsigned char* moved = phrase.GetLstrSegForJp(0, 2, 2);
  EXPECT_EQ(std::vector<unsigned char>(moved, moved + 6), t_rig::EndsLstr({1, 2}));
}

// 100 keys of alternating readings: nothing is written past a pool or a
// path buffer, and clearing the heap between searches keeps its trunk
// count flat.
namespace counting {
int g_live = 0;
void* Allocate(size_t n) {
  ++g_live;
  return std::malloc(n);
}
void Release(void* p) {
  if (p != nullptr) --g_live;
  std::free(p);
}
}  // namespace counting

TEST_F(BigramPhraseTest, LongInputsStayInBoundsAndRepeatedSearchesKeepMemoryFlat) {
  TAllocDefault alloc;
  alloc.allocate = &counting::Allocate;
  alloc.release = &counting::Release;
  t_heap heap(131064, alloc);
  t_rig rig(100, &heap);
  int trunksAfterFirst = -1;
  for (int round = 0; round < 10000; ++round) {
    heap.Clear();
    const bool full = round % 1000 == 0;  // the whole lattice now and then, a short one otherwise
    const int n = full ? 100 : 8;
    rig.pysList.clear(n);
    for (int s = 0; s + 2 <= n; s += 2) {
      rig.Sys(s, {bei}, {s + 1});
      rig.Sys(s + 1, {jing}, {s + 2});
      rig.Sys(s, {bei, jing}, {s + 1, s + 2});
    }
    rig.pysList.computeDistToEnd();
    rig.wordList.clearAndInit(n, 0);
    t_wordListMaker maker(lock, heap, rig.wordList, rig.pysList, freqer);
    maker.setGramInfo(&t_gramInfo::Instance());
    t_bigramPhrase phrase(rig.wordList, t_gramInfo::Instance(), lock);
    phrase.setUseThi(true);
    rig.FillAndSearch(maker, phrase);
    const t_wordArc* best = rig.wordList.GetBestArc(n);
    ASSERT_NE(best, nullptr) << round;
    if (full) {
      const t_path path = Read(phrase, best);
      ASSERT_EQ(path.text.size(), 100u);
      EXPECT_EQ(path.pys.size(), 2u + 200u);
      if (trunksAfterFirst < 0) trunksAfterFirst = counting::g_live;
      EXPECT_LE(counting::g_live, trunksAfterFirst) << round;
    }
  }
}

}  // namespace

}  // namespace t_bigramPhrase_test
