#include "pinyin/t_wordListMaker.h"

#include <gtest/gtest.h>

#include <vector>

#include "dict/t_usrFreqer.h"
#include "latticeFixture.h"

namespace t_wordListMaker_test {
namespace {

using namespace latticeTest;

class WordListMakerTest : public LatticeDictTest {
 protected:
  // Texts of the arcs ending at a node, in list order.
  static std::vector<std::u16string> Texts(const t_wordList& list, int end) {
    std::vector<std::u16string> out;
    for (const t_wordArc* a = list.GetFirstArc(end); a != nullptr; a = a->m_next)
      out.push_back(LstrText(t_sysDict::Instance().GetWordLstr(a->m_wordId)));
    return out;
  }

  t_usrFreqer freqer;
};

TEST_F(WordListMakerTest, TheSentinelAloneStartsEveryLattice) {
  t_rig rig(5);
  for (int pass = 0; pass < 2; ++pass) {
    const t_wordArc* sentinel = rig.wordList.GetFirstArc(0);
    ASSERT_NE(sentinel, nullptr);
    EXPECT_EQ(sentinel->m_next, nullptr);
    EXPECT_EQ(sentinel->m_pathCost, -350);
    EXPECT_EQ(sentinel->m_position, t_wordArc::kSentinel);
    EXPECT_EQ(sentinel->m_gramId, 0);
    EXPECT_EQ(sentinel->m_bestPrev, nullptr);
    EXPECT_EQ(rig.wordList.GetBestArc(0), sentinel);
    EXPECT_EQ(rig.wordList.GetSecond().cost, -1);
    rig.wordList.addWordArc(nullptr, 1, 2, 3, 0);
    rig.wordList.clearAndInit(5, 0);
    EXPECT_EQ(rig.wordArcs.Used(), 1u);
  }
  // Compositions are cut to the 100 nodes the tables hold.
  rig.wordList.clearAndInit(150, 0);
  EXPECT_EQ(rig.wordList.GetN(), 100);
  EXPECT_EQ(rig.wordList.addWordArc(nullptr, 0, 0, 0, 101), nullptr);
  EXPECT_NE(rig.wordList.addWordArc(nullptr, 0, 0, 0, 100), nullptr);
}

// n i h a o: ni 0-2, hao 2-5, nihao 0-5.
TEST_F(WordListMakerTest, LaterWordsOfARunNeedAGramOrANameAndWholeInputWordsStayOut) {
  for (bool makeName : {false, true}) {
    t_rig rig(5);
    rig.Sys(0, {ni}, {2});
    rig.Sys(2, {hao}, {5});
    rig.Sys(0, {ni, hao}, {2, 5});
    rig.pysList.computeDistToEnd();
    t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
    maker.setGramInfo(&t_gramInfo::Instance());
    maker.setBMakeName(makeName);
    EXPECT_EQ(maker.GetBMakeName(), makeName);
    maker.fillWord(2, false);
    maker.fillWord(5, true);
    // 你 (gram) comes first; 泥 has no gram; 倪 has none but is a surname.
    const std::vector<std::u16string> want =
        makeName ? std::vector<std::u16string>{u"你", u"倪"} : std::vector<std::u16string>{u"你"};
    EXPECT_EQ(Texts(rig.wordList, 2), want);
    EXPECT_EQ(Texts(rig.wordList, 5), std::vector<std::u16string>{u"好"});  // 你好 spans the input
    const t_wordArc* first = rig.wordList.GetFirstArc(2);
    EXPECT_EQ(first->m_position, t_wordArc::kFirst);
    EXPECT_EQ(first->m_kind, t_wordArc::kKindSys);
    EXPECT_EQ(first->m_syllables, 1);
    EXPECT_EQ(rig.wordList.GetFirstArc(5)->m_position, t_wordArc::kLast);
    EXPECT_EQ(rig.wordList.GetNameList().GetLongest(), makeName ? 1 : 0);
  }
}

TEST_F(WordListMakerTest, NamesAreMadeOnlyForShortReadings) {
  t_rig rig(5);
  for (int i = 0; i < 5; ++i) rig.Sys(i, {hua}, {i + 1});
  rig.pysList.computeDistToEnd();
  t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
  maker.setBMakeName(true);
  EXPECT_FALSE(maker.GetBMakeName());
}

// Four keys read as one word or as four: the last single is three words off
// the shortest reading, too far for words but near enough for names.
TEST_F(WordListMakerTest, FarReadingsFeedNamesButNotWords) {
  t_rig rig(4);
  rig.Sys(0, {bei, jing}, {2, 4});
  rig.Sys(0, {hua}, {1});
  rig.Sys(1, {wen}, {2});
  rig.Sys(2, {jing}, {3});
  rig.Sys(3, {hua}, {4});
  rig.pysList.computeDistToEnd();
  t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
  maker.fillWord(4, true);
  EXPECT_EQ(rig.wordList.GetFirstArc(4), nullptr);
  maker.fillName(4, true);
  EXPECT_EQ(Texts(rig.wordList, 4), std::vector<std::u16string>{u"华"});
  // The first single lies on the same far reading.
  maker.fillWord(1, false);
  EXPECT_EQ(rig.wordList.GetFirstArc(1), nullptr);
  maker.fillName(1, false);
  EXPECT_EQ(Texts(rig.wordList, 1), std::vector<std::u16string>{u"华"});
  EXPECT_EQ(rig.wordList.GetFirstArc(1)->m_position, t_wordArc::kFirst);
}

}  // namespace

}  // namespace t_wordListMaker_test
