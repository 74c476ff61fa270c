/*
 * Tests how the name candidate maker turns name lattice results into candidate entries. Each name
 * part is a chain of a reading arc, a word arc and a name arc, found in the test system
 * dictionary. The deques keep these at fixed addresses while they point at one another.
 * fillPrimNameEntry makes one prime candidate from the best name. fillNameEntrys offers a name
 * set's names, then its first characters. entry_int_pair_cmp orders pairs by entry address alone.
 */
#include "pinyin/t_nameCandMaker.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "convertor_dict_fixture.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_nameArc.h"
#include "pinyin/t_nameEntry.h"
#include "pinyin/t_nameSet.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysHeap.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_wordArc.h"
#include "pinyin/t_wordList.h"
#include "testsupport/jx_test_support.h"

namespace t_nameCandMaker_test {
namespace {

using namespace convtest;

// Name parts over the test system dictionary: each a one-character word
// with its run of keys, as the name lattice hands them over.
class NameCandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpDicts();
    // The shared-memory lock is held for each whole test and released in TearDown.
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override { lock.Unlock(); }

  // A part for the character of reading id ending at key end.
  t_nameArc* Part(const std::u16string& hz, int16_t id, int start, int end, uint8_t rank = 1) {
    int index = -1, offset = 0, gram = 0;
    // The lookup fills the word's offset and gram id for this character and reading, and the word
    // arc takes them as its ids.
    EXPECT_TRUE(t_sysDict::Instance().FindPysWord(Keep(PysLstr({id})), Keep(TextLstr(hz)), index, offset, gram));
    t_pysArc& run = pysArcs.emplace_back();
    run.m_start = start;
    run.m_end = end;
    run.m_pys = Keep(PysLstr({id}));
    // The end list holds the single key position where this part stops.
    run.m_ends = Keep(PysLstr({static_cast<int16_t>(end)}));
    t_wordArc& word = wordArcs.emplace_back();
    word.m_pysArc = &run;
    word.m_wordId = offset;
    word.m_gramId = gram;
    // The fixed cost 321 shows up later in the first-character script text.
    word.m_cost = 321;
    t_nameArc& part = nameArcs.emplace_back();
    part.m_wordArc = &word;
    // Every part is tagged as a surname whatever its place. Only the rank differs, and it defaults
    // to 1.
    part.m_role = t_nameArc::kSurname;
    part.m_rank = rank;
    return &part;
  }
  // Copies the bytes into a deque element. Appending to a deque leaves earlier elements in place,
  // so the returned pointer stays valid for the whole test.
  const unsigned char* Keep(const t_bytes& b) { return kept.emplace_back(b).data(); }

  t_nameCandMaker Maker(bool script = false) {
    // The last flag turns on the script text that the name-mode test reads from m_szScript.
    return t_nameCandMaker({heap, pysList, wordList, freqer, nullptr, nullptr, script});
  }
  static std::vector<std::u16string> Words(t_candEntry** out, int n) {
    std::vector<std::u16string> w;
    for (int i = 0; i < n; ++i) w.push_back(Text(out[i]->m_lstrCand));
    return w;
  }

  t_heap heap{1 << 16};
  t_lockerMemSharable lock;
  t_error err;
  t_pysHeap<t_pysBundle> bundles{heap};
  t_pysHeap<t_pysArc> arcPool{heap};
  t_pysHeap<t_wordArc> wordPool{heap};
  t_pysHeap<t_nameArc> namePool{heap};
  t_pysList pysList{100, bundles, arcPool};
  t_wordList wordList{100, wordPool, namePool};
  t_usrFreqer freqer;
  // Deques are used because arcs hold raw pointers to one another, and appends must not move
  // earlier arcs.
  std::deque<t_pysArc> pysArcs;
  std::deque<t_wordArc> wordArcs;
  std::deque<t_nameArc> nameArcs;
  std::deque<t_bytes> kept;
};

TEST_F(NameCandTest, BestNameBecomesAPrimeNameCandidate) {
  t_nameEntry name;
  name.m_parts[0] = Part(u"华", hua, 0, 3);
  name.m_parts[1] = Part(u"民", min, 3, 6);
  name.m_score = 1234;
  t_candEntry* out[4] = {};
  t_arrayWord list(lock, out, 0, 4, 0, nullptr, heap);
  // Six is the composition length, and the entry's m_cComp echoes it.
  Maker().fillPrimNameEntry(list, 6, name);
  ASSERT_EQ(list.FillCand(), 1);
  const t_candEntry* e = out[0];
  EXPECT_EQ(Text(e->m_lstrCand), u"华民");
  EXPECT_EQ(e->m_realType, 9);
  EXPECT_EQ(e->m_nametype, 64);
  // The name's score becomes the entry's system frequency.
  EXPECT_EQ(e->m_sysFreq, 1234);
  EXPECT_TRUE(e->m_bPrimeName);
  EXPECT_TRUE(e->m_bWord);
  EXPECT_EQ(e->m_cComp, 6);
  // The reading list holds both syllables, and the segment list holds their end keys, 3 and 6.
  EXPECT_EQ(t_bytes(e->m_lstrPys, e->m_lstrPys + 6), PysLstr({hua, min}));
  EXPECT_EQ(t_bytes(e->m_lstrSegs, e->m_lstrSegs + 6), PysLstr({3, 6}));
}

TEST_F(NameCandTest, NameModeOffersNamesWithSecondScoresThenFirstCharacters) {
  t_nameSet set;
  const auto addName = [&set](t_nameArc* a, t_nameArc* b, int score, int second) {
    // Each call appends at m_count. Type 2 marks a two-part name, and the per-name id becomes the
    // candidate's system frequency.
    const int i = set.m_count++;
    set.m_parts[i][0] = a;
    set.m_parts[i][1] = b;
    set.m_parts[i][2] = nullptr;
    set.m_types[i] = 2;
    set.m_scores[i] = score;
    set.m_ids[i] = second;
  };
  addName(Part(u"华", hua, 0, 3), Part(u"民", min, 3, 6), 500, 2001);
  addName(Part(u"华", hua, 0, 3), Part(u"人", ren, 3, 6), 600, 2002);
  // An ordinary dictionary word is no name.
  addName(Part(u"中", zhong, 0, 3), Part(u"国", guo, 3, 6), 100, 2003);
  // A lone first character with rank 2, offered after the names.
  set.AddFristArc(Part(u"华", hua, 0, 3, 2));
  t_candEntry* out[8] = {};
  t_arrayWord list(lock, out, 0, 8, 0, nullptr, heap);
  Maker(true).fillNameEntrys(lock, list, 6, set, nullptr);
  const int n = list.FillCand();
  ASSERT_EQ(n, 3);
  // Names keep their set order and come before the first characters; 中国 is dropped.
  EXPECT_EQ(Words(out, n), (std::vector<std::u16string>{u"华民", u"华人", u"华"}));
  EXPECT_EQ(out[0]->m_sysFreq, 2001);
  EXPECT_EQ(out[1]->m_sysFreq, 2002);
  // Name-mode candidates are not prime names, unlike the best-name entry.
  EXPECT_FALSE(out[0]->m_bPrimeName);
  ASSERT_NE(out[0]->m_szScript, nullptr);
  EXPECT_EQ(std::u16string(out[0]->m_szScript), u"-名字: ");
  const t_candEntry* first = out[2];
  EXPECT_EQ(first->m_realType, 0);
  EXPECT_EQ(first->m_sysFreq, 3000);  // rank 2
  EXPECT_FALSE(first->m_bWord);
  // The first character covers only its own three keys and counts as no word.
  EXPECT_EQ(first->m_cComp, 3);
  const std::string gram = std::to_string(first->m_idGram);
  ASSERT_NE(first->m_szScript, nullptr);
  EXPECT_EQ(std::u16string(first->m_szScript), u"-名第一字(321," + jxtest::U16(gram) + u")");
}

TEST(t_nameCandMaker, PairsOrderByTheEntryAddress) {
  t_candEntry a, b;
  t_candEntry* lo = &a < &b ? &a : &b;
  // lo and hi are picked by real address, since stack layout decides which local sits lower.
  t_candEntry* hi = &a < &b ? &b : &a;
  EXPECT_EQ(t_nameCandMaker::entry_int_pair_cmp({hi, 0}, {lo, 9}), 1);
  EXPECT_EQ(t_nameCandMaker::entry_int_pair_cmp({lo, 0}, {hi, 0}), -1);
  // The int half is ignored, so the same entry compares equal whatever its number.
  EXPECT_EQ(t_nameCandMaker::entry_int_pair_cmp({lo, 1}, {lo, 2}), 0);
}

}  // namespace

}  // namespace t_nameCandMaker_test
