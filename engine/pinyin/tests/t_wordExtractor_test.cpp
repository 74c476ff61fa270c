/*
 * Tests t_wordExtractor, which streams the words on one pinyin bundle's arcs cheapest first, and
 * t_nameExtractor over the same bundle. Both are read through getNextWord until it returns false,
 * capped by a count given at construction. The later tests build a lattice, run t_wordListMaker on
 * it and check how a learned user word is folded into the word arcs at the last node. Lattices,
 * dictionaries and learned words come from the latticeTest fixture.
 */
#include "pinyin/t_wordExtractor.h"

#include <gtest/gtest.h>

#include <vector>

#include "dict/t_usrFreqer.h"
#include "latticeFixture.h"
#include "pinyin/t_nameExtractor.h"
#include "pinyin/t_wordListMaker.h"

namespace t_wordExtractor_test {
namespace {

using namespace latticeTest;

// One streamed word: its resolved text, cost, source dictionary and the system id reported beside
// it.
struct t_drawn {
  std::u16string text;
  int16_t cost;
  e_dictSource source;
  int sysId;
};

// Everything a stream gives, with each word's text.
template <typename Stream>
std::vector<t_drawn> Drain(Stream& stream, t_usrDict* usr, t_lockerMemSharable& lock) {
  std::vector<t_drawn> out;
  int16_t cost = 0;
  t_pysArc* arc = nullptr;
  int wordId = 0, gramId = 0, index = 0, sysId = 0;
  e_dictSource source = kDictSourceNone;
  // Text is looked up by source. System words come from the system dictionary by id, jianpin words
  // from the arc's records by index, and user words from the user dictionary under the lock. Any
  // other source shows as ?.
  while (stream.getNextWord(cost, arc, wordId, gramId, source, index, sysId)) {
    const unsigned char* text = nullptr;
    if (source == kDictSourceSys) text = t_sysDict::Instance().GetWordLstr(wordId);
    if (source == kDictSourceSysJp) text = arc->JpData()[wordId].Word();
    if (source == kDictSourceUsr) text = usr->GetWordLstr(lock, wordId);
    out.push_back({text != nullptr ? LstrText(text) : u"?", cost, source, sysId});
  }
  return out;
}

std::vector<std::u16string> TextsOf(const std::vector<t_drawn>& drawn) {
  std::vector<std::u16string> out;
  for (const t_drawn& d : drawn) out.push_back(d.text);
  return out;
}

class WordExtractorTest : public LatticeUserTest {
 protected:
  t_usrFreqer freqer;
};

TEST_F(WordExtractorTest, WordsComeCheapestFirstAndEachListAdvancesOnlyWhenTaken) {
  t_rig rig(2);
  // Two system arcs over 0→2 land in one bundle of two arcs.
  rig.Sys(0, {jing}, {2});
  rig.Sys(0, {ni}, {2});
  const t_pysBundle& bundle = *rig.pysList.GetFirstBundle(2);
  ASSERT_EQ(bundle.m_count, 2);
  t_wordExtractor all(lock, 20, bundle, rig.heap(), freqer);
  // Both lists interleave by cost.
  EXPECT_EQ(TextsOf(Drain(all, usr, lock)), (std::vector<std::u16string>{u"你", u"精", u"京", u"泥", u"倪"}));
  // A cap of 3 stops the stream after three words.
  t_wordExtractor three(lock, 3, bundle, rig.heap(), freqer);
  EXPECT_EQ(Drain(three, usr, lock).size(), 3u);

  t_nameExtractor names(lock, 60, bundle, rig.heap());
  EXPECT_EQ(TextsOf(Drain(names, usr, lock)), (std::vector<std::u16string>{u"京", u"倪"}));
}

TEST_F(WordExtractorTest, JianpinRecordsStreamInTheirOrder) {
  t_rig rig(1);
  const s_jpData* records = nullptr;
  // The jianpin records for n come straight from the system dictionary, and the count returned
  // sizes the arc.
  const int count = t_sysDict::Instance().GetJpDatas(u'n', 0, 1, records);
  ASSERT_GE(count, 2);
  rig.pysList.addSysJpArc(0, 1, records, count, 0.01f);
  t_wordExtractor stream(lock, 20, *rig.pysList.GetFirstBundle(1), rig.heap(), freqer);
  const std::vector<t_drawn> drawn = Drain(stream, usr, lock);
  ASSERT_EQ(static_cast<int>(drawn.size()), count);
  // Records stream in their stored order. Each costs its record's own frequency and carries no
  // system id (-1).
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(drawn[i].text, LstrText(records[i].Word()));
    EXPECT_EQ(drawn[i].cost, records[i].get_freq());
    EXPECT_EQ(drawn[i].source, kDictSourceSysJp);
    EXPECT_EQ(drawn[i].sysId, -1);
  }
}

TEST_F(WordExtractorTest, UserWordsOfTwoSyllablesComeFirstAndSingleSyllablesNever) {
  t_rig rig(4);
  const int single = Learn({ni}, u"妮");
  const int pair = Learn({bei, jing}, u"背景");
  ASSERT_GE(single, 0);
  ASSERT_GE(pair, 0);
  // The single 妮 and the pair 背景 are learned, and each gets a user arc beside system arcs over the
  // same keys.
  rig.Add(kDictSourceUsr, single, 0, {ni}, {2});
  rig.Sys(0, {ni}, {2});
  rig.Add(kDictSourceUsr, pair, 0, {bei, jing}, {2, 4});
  rig.Sys(0, {bei, jing}, {2, 4});

  // At node 2 the one-syllable user word must not stream.
  t_wordExtractor one(lock, 20, *rig.pysList.GetFirstBundle(2), rig.heap(), freqer);
  for (const t_drawn& d : Drain(one, usr, lock))
    EXPECT_NE(d.source, kDictSourceUsr) << std::string(d.text.begin(), d.text.end());

  t_wordExtractor two(lock, 20, *rig.pysList.GetFirstBundle(4), rig.heap(), freqer);
  const std::vector<t_drawn> drawn = Drain(two, usr, lock);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, u"背景");
  EXPECT_EQ(drawn[0].source, kDictSourceUsr);
  // The two-syllable user word leads with a negative cost and no system id.
  EXPECT_LT(drawn[0].cost, 0);
  EXPECT_EQ(drawn[0].sysId, -1);  // no system word
  EXPECT_EQ(drawn[1].text, u"北京");
}

// The lattice keeps one arc per user word: the system arc of the same text
// takes it over, otherwise the user word gets its own arc. Either way it
// costs 10 less than the bundle's cheapest word, the cost the sentence
// search charges (capped at 1000).
class UserWordLatticeTest : public WordExtractorTest {
 protected:
  // The arcs at the last node of "wo" + "beijing" after learning the word.
  // withSingle adds a one-syllable reading over the same keys.
  std::vector<const t_wordArc*> LastArcs(t_rig& rig, const char16_t* learned, bool withSingle = false) {
    // Learns the word over bei jing and lays user and system arcs across nodes 2, 4 and 6, after
    // wo over 0–2. Then computes distances to the end and has the maker fill node 6 with the gram
    // table set.
    const int id = Learn({bei, jing}, learned);
    if (withSingle) rig.Sys(2, {jing}, {6});
    rig.Add(kDictSourceUsr, id, 2, {bei, jing}, {4, 6});
    rig.Sys(2, {bei, jing}, {4, 6});
    rig.Sys(0, {wo}, {2});
    rig.pysList.computeDistToEnd();
    t_wordListMaker maker(lock, rig.heap(), rig.wordList, rig.pysList, freqer);
    maker.setGramInfo(&t_gramInfo::Instance());
    maker.fillWord(6, true);
    std::vector<const t_wordArc*> arcs;
    for (const t_wordArc* a = rig.wordList.GetFirstArc(6); a != nullptr; a = a->m_next) arcs.push_back(a);
    return arcs;
  }
};

TEST_F(UserWordLatticeTest, ASystemWordTheUserAlsoHoldsTakesTheUserCost) {
  t_rig rig(6);
  const std::vector<const t_wordArc*> arcs = LastArcs(rig, u"北京");
  ASSERT_EQ(arcs.size(), 1u);
  // 北京 is both learned and in the system dictionary, so one SysInUsr arc remains. It costs 10
  // below its frequency and keeps its gram id.
  EXPECT_EQ(arcs[0]->m_kind, t_wordArc::kKindSysInUsr);
  EXPECT_EQ(arcs[0]->m_cost, kWords[WordIndex(u"北京")].freq - 10);
  EXPECT_EQ(arcs[0]->m_gramId, gBeijing);
}

TEST_F(UserWordLatticeTest, WithASingleSyllableWordTheTakenOverArcKeepsItsCost) {
  t_rig rig(6);
  const std::vector<const t_wordArc*> arcs = LastArcs(rig, u"北京", true);
  const t_wordArc* merged = nullptr;
  for (const t_wordArc* a : arcs)
    if (a->m_kind == t_wordArc::kKindSysInUsr) merged = a;
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(LstrText(t_sysDict::Instance().GetWordLstr(merged->m_wordId)), u"北京");
  // When a single-syllable reading covers the same keys, the merged arc keeps the plain system
  // frequency without the 10 off.
  EXPECT_EQ(merged->m_cost, kWords[WordIndex(u"北京")].freq);
}

TEST_F(UserWordLatticeTest, AUserOnlyWordGetsItsOwnArc) {
  t_rig rig(6);
  const std::vector<const t_wordArc*> arcs = LastArcs(rig, u"背景");
  ASSERT_EQ(arcs.size(), 2u);
  // 背景 matches no system word, so the system 北京 arc stays and the user word gets its own arc. That
  // arc is priced 10 below 北京, the bundle's cheapest word, and has no gram id.
  EXPECT_EQ(arcs[0]->m_kind, t_wordArc::kKindSys);
  EXPECT_EQ(arcs[1]->m_kind, t_wordArc::kKindUsr);
  EXPECT_EQ(arcs[1]->m_cost, kWords[WordIndex(u"北京")].freq - 10);
  EXPECT_EQ(arcs[1]->m_gramId, -1);
  EXPECT_EQ(arcs[1]->m_position, t_wordArc::kLast);
  EXPECT_EQ(arcs[1]->m_syllables, 2);
}

}  // namespace

}  // namespace t_wordExtractor_test
