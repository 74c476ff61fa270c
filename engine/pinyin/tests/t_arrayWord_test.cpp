#include "pinyin/t_arrayWord.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../auxdict/tests/aux_test_env.h"
#include "auxdict/t_delWordDict.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/UserManager.h"

namespace t_arrayWord_test {
namespace {

using jxtest::U16;

// Candidates made in an arena, a list over them, and the page as text.
class ArrayWordTest : public testing::Test {
 protected:
  t_candEntry* Make(const std::string& word, int freqType) {
    auto* e = m_heap.New<t_candEntry>();
    const std::u16string w = U16(word);
    e->m_lstrCand = m_heap.DupStrToLstr(w.c_str(), static_cast<int>(w.size()));
    e->m_freqType = freqType;
    e->m_bWord = w.size() > 1;
    e->m_cComp = 2;
    return e;
  }
  // A system word ranked by its cost (smaller first).
  t_candEntry* Cost(const std::string& word, int16_t cost) {
    t_candEntry* e = Make(word, t_candEntry::e_freqCost);
    e->m_sysFreq = cost;
    return e;
  }
  t_candEntry* Fixed(const std::string& word, int fixPos, int16_t weight = 0, int order = 0) {
    t_candEntry* e = Make(word, t_candEntry::e_freqFixPos);
    e->m_fixPos = fixPos;
    e->m_sysFreq = weight;
    e->m_userFreq = order;
    return e;
  }
  std::unique_ptr<t_arrayWord> List(int skip, int pageSize, uint32_t wordLimit = 0) {
    return std::make_unique<t_arrayWord>(m_lock, m_out, skip, pageSize, wordLimit, nullptr, m_heap);
  }
  bool AddFreq(t_arrayWord& list, t_candEntry* e) {
    bool deleted = true;
    const bool kept = list.AddFreqWord(e, deleted);
    EXPECT_FALSE(deleted);
    return kept;
  }
  bool AddFix(t_arrayWord& list, t_candEntry* e) {
    bool deleted = true;
    const bool kept = list.AddFixPosWord(e, deleted);
    EXPECT_FALSE(deleted);
    return kept;
  }
  static std::string Word(const t_candEntry* e) {
    std::string s;
    for (int i = 0; i < n_lstring::GetTcharLen(e->m_lstrCand); ++i)
      s += static_cast<char>(n_lstring::UnitAt(e->m_lstrCand, i));
    return s;
  }
  // The written page as "a b c".
  std::string Page(t_arrayWord& list) {
    const int n = list.FillCand();
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + Word(m_out[i]);
    return s;
  }

  t_heap m_heap{1 << 16};
  t_lockerMemSharable m_lock;
  t_candEntry* m_out[64] = {};
};

TEST_F(ArrayWordTest, Orderings) {
  struct t_case {
    const char* what;
    double prA, prB;
    int typeA, typeB;
    int16_t sysA, sysB;
    int userA, userB;
    int expect;
  } cases[] = {
      {"higher span probability first", 0.5, 0.2, 0, 1, 0, 0, 0, 99, 1},
      {"user word above a system word", 1, 1, 1, 0, 0, 5, 0, 0, 1},
      {"user words by user frequency", 1, 1, 1, 1, 0, 0, 3, 7, -1},
      {"two costs: smaller first", 1, 1, 0, 0, 100, 300, 0, 0, 1},
      {"a weight ranks above a cost", 1, 1, 3, 0, 5, 1, 0, 0, 1},
      {"equal weights by user frequency", 1, 1, 3, 3, 5, 5, 2, 1, 1},
      {"equal costs tie", 1, 1, 0, 0, 9, 9, 4, 1, 0},
  };
  for (const t_case& c : cases) {
    t_candEntry a, b;
    a.m_prPos = c.prA;
    b.m_prPos = c.prB;
    a.m_freqType = c.typeA;
    b.m_freqType = c.typeB;
    a.m_sysFreq = c.sysA;
    b.m_sysFreq = c.sysB;
    a.m_userFreq = c.userA;
    b.m_userFreq = c.userB;
    EXPECT_EQ(t_arrayWord::FreqCompare(&a, &b), c.expect) << c.what;
    EXPECT_EQ(t_arrayWord::FreqCompare(&b, &a), -c.expect) << c.what;
  }

  t_candEntry* early = Fixed("x", 2, 1, 0);
  t_candEntry* strong = Fixed("y", 3, 50, 0);
  EXPECT_GT(t_arrayWord::FixPosCompare(early, strong), 0);          // position first
  EXPECT_LT(t_arrayWord::FixPosCompareSameCand(early, strong), 0);  // weight first
  EXPECT_GT(t_arrayWord::FixPosCompare(Fixed("a", 2, 1, 9), Fixed("b", 2, 1, 3)), 0);

  struct t_words {
    const char *a, *b;
    int sign;
  } words[] = {{"ab", "ab", 0}, {"ab", "abc", -1}, {"b", "abc", 1}, {"", "a", -1}};
  for (const t_words& w : words) {
    t_candEntry* a = Make(w.a, 0);
    t_candEntry* b = Make(w.b, 0);
    EXPECT_EQ(t_arrayWord::WordCompare(a->m_lstrCand, b->m_lstrCand), w.sign) << w.a << " vs " << w.b;
  }
}

TEST_F(ArrayWordTest, FixedPositionsInterleaveWithRankedCandidates) {
  auto list = List(0, 10);
  ASSERT_TRUE(list->BeReady());
  EXPECT_EQ(list->FirstCand(), nullptr);
  for (auto* e : {Cost("a", 10), Cost("b", 20), Cost("c", 30)}) ASSERT_TRUE(AddFreq(*list, e));
  // Two phrases that both want position 2: the stronger takes 2, the other 3.
  ASSERT_TRUE(AddFix(*list, Fixed("p", 2, 5)));
  ASSERT_TRUE(AddFix(*list, Fixed("q", 2, 9)));
  // A position beyond the candidates available comes after them.
  t_candEntry* late = Fixed("z", 9);
  ASSERT_TRUE(AddFix(*list, late));
  EXPECT_EQ(Word(list->FirstCand()), "a");
  EXPECT_EQ(list->CountWord(), 6);
  EXPECT_EQ(Page(*list), "a q p b c z");
  EXPECT_EQ(late->m_prPos, 1.0);  // written fixed candidates rank as certain

  // A fixed candidate at position 1 is the first candidate.
  auto first = List(0, 5);
  ASSERT_TRUE(AddFreq(*first, Cost("a", 10)));
  ASSERT_TRUE(AddFix(*first, Fixed("f", 1)));
  EXPECT_EQ(Word(first->FirstCand()), "f");
  EXPECT_EQ(Page(*first), "f a");
}

TEST_F(ArrayWordTest, PositionGateHoldsCandidatesBack) {
  struct t_case {
    const char* what;
    int16_t gateOfTop;
    int pageSize;
    std::string page;
  } cases[] = {
      {"no gate", 0, 5, "a b c f"},
      {"gate 2 moves the top to the second place", 2, 5, "b a c f"},
      {"gate 3", 3, 5, "b c a f"},
      // Beyond the list's capacity the candidate never comes out, and the
      // fixed candidate after the ranked ones still does.
      {"gate past capacity", 9, 5, "b c f"},
  };
  for (const t_case& c : cases) {
    auto list = List(0, c.pageSize);
    t_candEntry* top = Cost("a", 1);
    top->m_posGate = c.gateOfTop;
    for (auto* e : {top, Cost("b", 2), Cost("c", 3)}) ASSERT_TRUE(AddFreq(*list, e));
    ASSERT_TRUE(AddFix(*list, Fixed("f", 8)));
    EXPECT_EQ(Page(*list), c.page) << c.what;
  }
  // Candidates gated at the same position come out in the order they came.
  auto list = List(0, 5);
  for (auto* e : {Cost("a", 1), Cost("b", 2), Cost("c", 3)}) {
    e->m_posGate = 3;
    ASSERT_TRUE(AddFreq(*list, e));
  }
  EXPECT_EQ(Page(*list), "a b c");
}

TEST_F(ArrayWordTest, SameWordIsMergedIntoOneRecord) {
  static const unsigned char pys[] = {2, 0, 7, 0}, segs[] = {2, 0, 2, 0};
  auto list = List(0, 5);
  t_candEntry* strong = Cost("ab", 10);
  t_candEntry* weak = Cost("ab", 50);
  weak->m_idGram = 42;
  weak->m_lstrPys = pys;
  weak->m_lstrSegs = segs;
  ASSERT_TRUE(AddFreq(*list, strong));
  ASSERT_TRUE(AddFreq(*list, Cost("c", 20)));
  ASSERT_TRUE(AddFreq(*list, weak));
  EXPECT_EQ(list->CountWord(), 2);
  EXPECT_EQ(strong->m_idGram, 42);  // the survivor takes what it lacked
  EXPECT_EQ(strong->m_lstrPys, pys);
  EXPECT_EQ(strong->m_lstrSegs, segs);

  // A stronger record of the same word replaces the held one and moves up.
  t_candEntry* stronger = Cost("c", 1);
  ASSERT_TRUE(AddFreq(*list, stronger));
  EXPECT_EQ(list->CountWord(), 2);
  EXPECT_EQ(list->FirstCand(), stronger);
  int pos = -1;
  ASSERT_TRUE(list->FindCandAt(stronger->m_lstrCand, pos));
  EXPECT_DOUBLE_EQ(list->getPrPos(stronger), 0.0);

  // A fixed record takes the place of a ranked one with the same word; a
  // ranked one is absorbed by a held fixed one.
  ASSERT_TRUE(AddFix(*list, Fixed("ab", 3)));
  ASSERT_TRUE(AddFreq(*list, Cost("ab", 0)));
  EXPECT_EQ(list->CountWord(), 2);
  EXPECT_EQ(Page(*list), "c ab");
}

TEST_F(ArrayWordTest, RefusedFixedRecordKeepsItsRankedTwin) {
  auto list = List(0, 1);
  ASSERT_TRUE(AddFix(*list, Fixed("f", 1, 9)));
  ASSERT_TRUE(AddFreq(*list, Cost("w", 5)));
  // The fixed part is full and the newcomer is weaker: refused, and "w"
  // stays held as it was.
  EXPECT_FALSE(AddFix(*list, Fixed("w", 4)));
  int pos = -1;
  EXPECT_TRUE(list->FindCandAt(Cost("w", 0)->m_lstrCand, pos));
  EXPECT_EQ(list->CountWord(), 2);
}

TEST_F(ArrayWordTest, FullPartRefusesEqualsAndDropsItsWeakest) {
  auto list = List(1, 2);  // capacity 3
  for (auto* e : {Cost("a", 10), Cost("b", 20), Cost("c", 30)}) ASSERT_TRUE(AddFreq(*list, e));
  EXPECT_FALSE(AddFreq(*list, Cost("d", 30)));  // ties with the weakest
  EXPECT_FALSE(AddFreq(*list, Cost("e", 40)));
  EXPECT_TRUE(AddFreq(*list, Cost("f", 15)));  // pushes "c" out
  EXPECT_EQ(list->CountWord(), 3);
  int pos = -1;
  EXPECT_FALSE(list->FindCandAt(Cost("c", 0)->m_lstrCand, pos));
  EXPECT_EQ(Page(*list), "f b");
}

TEST_F(ArrayWordTest, WordLimitBoundsMultiCharacterCandidates) {
  auto list = List(0, 10, 3);
  for (auto* e : {Cost("aa", 10), Cost("bb", 20), Cost("cc", 30)}) ASSERT_TRUE(AddFreq(*list, e));
  // Single characters never count against the limit.
  ASSERT_TRUE(AddFreq(*list, Cost("x", 40)));
  ASSERT_TRUE(AddFreq(*list, Cost("y", 5)));
  // Below every held word: dropped, yet answered true.
  EXPECT_TRUE(AddFreq(*list, Cost("dd", 35)));
  EXPECT_EQ(list->CountWord(), 5);
  // Above the lowest word: that one makes room.
  EXPECT_TRUE(AddFreq(*list, Cost("ee", 15)));
  EXPECT_EQ(list->CountWord(), 5);
  EXPECT_EQ(Page(*list), "y aa ee bb x");

  // A fixed word early in the page pushes out the last ranked word.
  auto mixed = List(0, 10, 2);
  for (auto* e : {Cost("aa", 10), Cost("bb", 20), Cost("c", 30)}) ASSERT_TRUE(AddFreq(*mixed, e));
  EXPECT_TRUE(AddFix(*mixed, Fixed("ff", 1)));
  EXPECT_EQ(Page(*mixed), "ff aa c");
}

TEST_F(ArrayWordTest, PagesSplitTheOrderWithoutDuplicates) {
  // The same sources poured into one list per page, as every conversion
  // builds its own list for the page it is asked for.
  auto fill = [&](t_arrayWord& list) {
    for (int i = 0; i < 9; ++i) {
      t_candEntry* e = Cost(std::string(1, static_cast<char>('a' + i)), static_cast<int16_t>(10 * (i + 1)));
      if (i == 0) e->m_posGate = 4;
      // Each word twice; a small list refuses what it has no room for.
      AddFreq(list, e);
      AddFreq(list, Cost(std::string(1, static_cast<char>('a' + i)), 500));
    }
    ASSERT_TRUE(AddFix(list, Fixed("P", 2)));
    ASSERT_TRUE(AddFix(list, Fixed("Q", 5)));
    ASSERT_TRUE(AddFix(list, Fixed("R", 30)));
  };
  auto whole = List(0, 20);
  fill(*whole);
  const std::string all = Page(*whole);
  EXPECT_EQ(all, "b P c a Q d e f g h i R");

  std::string joined;
  std::set<std::string> seen;
  for (int page = 0;; ++page) {
    auto list = List(page * 5, 5);
    fill(*list);
    const std::string text = Page(*list);
    if (text.empty()) break;
    joined += (joined.empty() ? "" : " ") + text;
    for (char ch : text) {
      if (ch != ' ') {
        EXPECT_TRUE(seen.insert(std::string(1, ch)).second) << "twice: " << ch;
      }
    }
    ASSERT_LT(page, 5);
  }
  EXPECT_EQ(joined, all);

  auto past = List(40, 5);
  fill(*past);
  EXPECT_EQ(past->FillCand(), 0);
}

TEST_F(ArrayWordTest, LetterRunsBecomeOneSegment) {
  constexpr uint16_t A = 413, B = 414, syl = 7;
  struct t_case {
    const char* what;
    std::vector<uint16_t> pys, segs, expect;
  } cases[] = {
      {"two letters", {A, B}, {1, 2}, {2}},
      {"two syllables", {syl, syl}, {2, 4}, {2, 4}},
      {"letters around a syllable", {A, B, syl, A, B}, {1, 2, 4, 5, 6}, {2, 4, 6}},
      {"lengths differ: left alone", {A, B}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const t_case& c : cases) {
    auto lstr = [&](const std::vector<uint16_t>& v) {
      auto* p = static_cast<unsigned char*>(m_heap.Calloc(2 + 2 * v.size()));
      n_lstring::SetLen(p, static_cast<int>(2 * v.size()));
      for (size_t i = 0; i < v.size(); ++i) *n_lstring::TcharAt(p, static_cast<int>(i)) = v[i];
      return p;
    };
    auto list = List(0, 3);
    t_candEntry* e = Cost("w", 1);
    e->m_lstrPys = lstr(c.pys);
    e->m_lstrSegs = lstr(c.segs);
    ASSERT_TRUE(AddFreq(*list, e));
    ASSERT_EQ(list->FillCand(), 1);
    std::vector<uint16_t> got;
    for (int i = 0; i < n_lstring::GetTcharLen(e->m_lstrSegs); ++i) got.push_back(n_lstring::UnitAt(e->m_lstrSegs, i));
    EXPECT_EQ(got, c.expect) << c.what;
  }
}

TEST_F(ArrayWordTest, MergeTakesStrongerCandidatesOfAnotherList) {
  // "s" is at least 380 cheaper than this list's top: bigger. "n" is not,
  // though it still ranks above the top; "w" ranks below it.
  struct t_sources {
    t_candEntry *s, *n, *w;
  };
  auto make = [&](t_arrayWord& mine, t_arrayWord& other) {
    t_sources src{Cost("s", 100), Cost("n", 900), Cost("w", 2000)};
    EXPECT_TRUE(AddFreq(mine, Cost("t", 1000)));
    for (auto* e : {src.s, src.n, src.w}) EXPECT_TRUE(AddFreq(other, e));
    return src;
  };

  auto mine = List(0, 5);
  auto other = List(0, 5);
  t_sources src = make(*mine, *other);
  ASSERT_TRUE(mine->MergeFreqEntryIfBigger(*other, false, false, true));
  EXPECT_NE(src.s->m_realType & t_candEntry::c_realTypeAdjusted, 0);
  EXPECT_EQ(src.n->m_realType, 0);  // only bigger ones were asked for
  EXPECT_EQ(Page(*mine), "s t");

  auto fixedMine = List(0, 5);
  auto fixedOther = List(0, 5);
  src = make(*fixedMine, *fixedOther);
  ASSERT_TRUE(fixedMine->MergeFreqEntryIfBigger(*fixedOther, false, true, false));
  EXPECT_EQ(src.n->m_freqType, t_candEntry::e_freqFixPos);
  EXPECT_EQ(src.n->m_userFreq, 2);  // the other list's count minus the rank
  EXPECT_EQ(src.w->m_realType, 0);
  t_candEntry** copy = nullptr;
  ASSERT_EQ(fixedMine->CopyOutFixEntryPtrArray(m_heap, copy), 2);
  EXPECT_EQ(copy[0], src.s);
  EXPECT_EQ(Page(*fixedMine), "t s n");
}

TEST_F(ArrayWordTest, WholeMatchedUserWord) {
  auto list = List(0, 5);
  t_candEntry* user = Make("u", t_candEntry::e_freqUser);
  user->m_realType = 1;
  user->m_cComp = 3;
  user->m_prPos = 1.0;
  t_candEntry* shorter = Cost("s", 1);
  shorter->m_prPos = 0.5;
  ASSERT_TRUE(AddFreq(*list, user));
  ASSERT_TRUE(AddFreq(*list, shorter));
  EXPECT_TRUE(list->HasWholeMatchedUsr(3));
  EXPECT_FALSE(list->HasWholeMatchedUsr(2));  // the top covers 3, not 2
}

TEST_F(ArrayWordTest, DeletedAndFilteredWordsAreDropped) {
  // The engine's one start in this program: the user manager keeps the
  // folders of the first start, which the other tests rely on too.
  auxtest::SetUpEngine();
  t_error err;
  t_lockerMemSharable lock;
  ASSERT_TRUE(lock.Lock(err));
  bool available = false;
  ASSERT_TRUE(t_delWordDict::Instance()->CheckVersion(err, lock, available));
  ASSERT_TRUE(t_delWordDict::Instance()->Add(err, lock, nullptr, Cost("ab", 0)->m_lstrCand));

  auto list = List(0, 5);
  // Without the switch a deleted word is a candidate like any other.
  bool deleted = true;
  EXPECT_TRUE(list->AddFreqWord(Cost("ab", 1), deleted));
  EXPECT_FALSE(deleted);
  auto filtered = List(0, 5);
  ASSERT_TRUE(filtered->EnableDelFilter(err, lock));
  for (bool fixed : {false, true}) {
    t_candEntry* e = fixed ? Fixed("ab", 1) : Cost("ab", 1);
    deleted = false;
    EXPECT_TRUE(fixed ? filtered->AddFixPosWord(e, deleted) : filtered->AddFreqWord(e, deleted));
    EXPECT_TRUE(deleted);
  }
  EXPECT_TRUE(AddFreq(*filtered, Cost("cd", 1)));
  EXPECT_EQ(filtered->CountWord(), 1);
  ASSERT_TRUE(t_delWordDict::Instance()->Reset(err));

  // A stroke filter with no stroke table to match against passes no word;
  // the next list without a filter text clears it again.
  auto strokes = std::make_unique<t_arrayWord>(m_lock, m_out, 0, 5, 0, u"hs", m_heap);
  EXPECT_TRUE(AddFreq(*strokes, Cost("ef", 1)));
  EXPECT_EQ(strokes->CountWord(), 0);
  auto plain = List(0, 5);
  EXPECT_TRUE(AddFreq(*plain, Cost("ef", 1)));
  EXPECT_EQ(plain->CountWord(), 1);
}

}  // namespace

}  // namespace t_arrayWord_test
