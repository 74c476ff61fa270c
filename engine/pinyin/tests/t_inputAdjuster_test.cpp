/*
 * Tests the letter-trigram table of pinyin, the mid-letter enumerator and t_inputAdjuster's
 * correction of one mistyped letter. A pinyin table image is built from the syllable file with the
 * two bytes of the ni-hao syllable pair zeroed, and it is attached before each adjuster test. Each
 * of these tests types keys into a network through t_pyNetNormalMaker, then either calls
 * AdjustInput or drives an adjuster step by step, PreAnalysis before MakeBestTgmAdjust. Pure tests
 * cover t_adjustCandList's rules for joining, replacing and picking, the moving of segment ends
 * across a virtual key, and the names of the adjust types.
 */
#include "pinyin/t_inputAdjuster.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_pyBinHeader.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_letterTgmBitmap.h"
#include "pinyin/t_midLetterEnum.h"
#include "pyTableImage.h"
#include "pynet_fixture.h"

namespace t_inputAdjuster_test {
namespace {

using namespace pynettest;

// Walks all 26 × 26 × 26 = 17576 lower-case triples and counts those the bitmap marks.
int CountValidTrigrams() {
  int n = 0;
  for (char16_t a = u'a'; a <= u'z'; ++a)
    for (char16_t b = u'a'; b <= u'z'; ++b)
      for (char16_t c = u'a'; c <= u'z'; ++c) n += t_letterTgmBitmap::IsValidTgm(a, b, c) ? 1 : 0;
  return n;
}

TEST(t_letterTgmBitmap, HoldsTheTrigramsOfPinyin) {
  EXPECT_EQ(CountValidTrigrams(), 3052);
  struct {
    const char16_t* tgm;
    bool valid;
  } const cases[] = {
      {u"ihx", false}, {u"hao", true},  {u"hoa", false}, {u"nih", true}, {u"zhu", true},
      {u"qua", true},  {u"qoa", false}, {u"lve", true},  {u"xiu", true}, {u"bcd", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t_letterTgmBitmap::IsValidTgm(c.tgm[0], c.tgm[1], c.tgm[2]), c.valid) << std::string(c.tgm, c.tgm + 3);
  // Nothing outside the lower-case letters is a trigram.
  EXPECT_FALSE(t_letterTgmBitmap::IsValidTgm(u'\'', u'a', u'n'));
  EXPECT_FALSE(t_letterTgmBitmap::IsValidTgm(u'N', u'i', u'h'));
  // Words of last letters 26..31 stay empty.
  for (int first = 0; first < 26; ++first)
    for (int last = 26; last < 32; ++last) EXPECT_EQ(t_letterTgmBitmap::s_bitmap[first * 32 + last], 0u);
}

TEST(t_letterTgmBitmap, MidLettersComeInAlphabeticalOrder) {
  std::u16string mids;
  // Yields each middle letter m for which j, m, n is a trigram, in alphabetical order, then 0; j
  // followed by i has none, so 0 comes at once.
  t_midLetterEnum e(u'j', u'n');
  for (char16_t m = e.GetNextMidLetter(); m != 0; m = e.GetNextMidLetter()) mids += m;
  EXPECT_EQ(mids, u"iu");
  t_midLetterEnum none(u'j', u'i');
  EXPECT_EQ(none.GetNextMidLetter(), 0);
}

TEST(t_letterTgmBitmap, BuildsATableFromAListOfTrigrams) {
  const std::string dir = jxtest::MakeTempDir("tgm");
  const std::string good = dir + "/good.txt", bad = dir + "/bad.txt";
  // One trigram per line: the good file lists two, and the four-letter line haoo makes the whole
  // bad file fail, as a missing file does.
  std::ofstream(good) << "hao\nnih\n";
  std::ofstream(bad) << "hao\nhaoo\n";
  t_letterTgmBitmap::t_table table{};
  ASSERT_TRUE(t_letterTgmBitmap::MakeBitmapFromFile(t_path(keymaptest::U16(good).c_str()), table));
  int bits = 0;
  // One set bit for each listed trigram, and no others.
  for (uint32_t w : table) bits += __builtin_popcount(w);
  EXPECT_EQ(bits, 2);
  // A trigram is stored as the bit of its middle letter in the word picked by its outer letters,
  // so hao sets a's bit in the h-o word; that layout is why words for last letters 26 to 31 stay
  // empty.
  EXPECT_NE(table[t_letterTgmBitmap::CalcIntPosition(u'h', u'o')] & t_letterTgmBitmap::CalcBitMask(u'a'), 0u);
  EXPECT_FALSE(t_letterTgmBitmap::MakeBitmapFromFile(t_path(keymaptest::U16(bad).c_str()), table));
  EXPECT_FALSE(t_letterTgmBitmap::MakeBitmapFromFile(t_path(keymaptest::U16(dir + "/none.txt").c_str()), table));
}

// The process's pinyin table with flat models except that "ni" followed by
// "hao" is cheaper than any other pair, as real data makes it.
void AttachTableFavouringNiHao() {
  // Built once, on the first call; later calls attach the same static image again.
  static const std::string image = [] {
    std::string img = pytableimage::FromSyllableFile(std::string(JX_RULES_DIR) + "/../syllables.txt");
    const int32_t count = 413 + 26;
    // Byte offset of the ni-hao entry in the syllable bigram table, two bytes per entry; zeroing
    // both bytes gives this pair the lowest value.
    const int64_t at = t_pyBinHeader::CalcPyBgmOffset(count) + 2 * t_pyBinHeader::CalcPyBgmIndex(Id(u"ni"), Id(u"hao"));
    img[static_cast<size_t>(at)] = 0;
    img[static_cast<size_t>(at) + 1] = 0;
    return img;
  }();
  t_error err;
  ASSERT_TRUE(t_sysCopusPy::Instance().AttachMemory(err, image.data(), image.size(), u"ruzu_py.bin"));
}

// The typed letters' network and an adjuster over it.
class InputAdjusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachTableFavouringNiHao();
    UseDefaultKeyMap();
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override { lock.Unlock(); }

  const t_pyNetwork& Typed(const std::u16string& keys) {
    typed = keys;
    // Kept in a member, so the network whose reference is returned outlives this call.
    maker = std::make_unique<t_pyNetNormalMaker>(err, heap, lock, typed.c_str(), static_cast<int>(typed.size()), true,
                                                 false);
    return maker->GetNetwork();
  }
  // The corrected letters, or "" when there is no correction.
  std::u16string Adjust(const std::u16string& keys, bool cautious, e_adjustType* type = nullptr,
                        int* offset = nullptr) {
    const t_pyNetwork& net = Typed(keys);
    char16_t* out = nullptr;
    t_pyNetByCopy copy(heap);
    // Preset to 7 and adjNone, so the test can see what the call writes; a failed call must leave
    // the offset at 0.
    int off = 7;
    e_adjustType kind = adjNone;
    const bool ok = t_inputAdjuster::AdjustInput(heap, lock, typed.c_str(), static_cast<int>(typed.size()), net,
                                                 cautious, out, copy, off, kind);
    if (type != nullptr) *type = kind;
    if (offset != nullptr) *offset = off;
    if (!ok) {
      EXPECT_EQ(off, 0);
      return u"";
    }
    // On success the copied network has one node for each letter of the corrected string.
    EXPECT_EQ(copy.GetNetwork().CountNode(), static_cast<int>(std::u16string(out).size()));
    return out;
  }

  t_heap heap{1 << 17};
  t_lockerMemSharable lock;
  t_error err;
  std::u16string typed;
  std::unique_ptr<t_pyNetNormalMaker> maker;
};

TEST_F(InputAdjusterTest, CorrectsOneMistypedLetter) {
  struct {
    const char16_t* typed;
    const char16_t* corrected;
    e_adjustType type;
    int offset;
  } const cases[] = {
      {u"nihoa", u"nihao", adjTransposition, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed, c.typed + std::u16string(c.typed).size()));
    e_adjustType type = adjNone;
    int offset = -1;
    EXPECT_EQ(Adjust(c.typed, false, &type, &offset), c.corrected);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(offset, c.offset);
  }
}

TEST_F(InputAdjusterTest, NeverEditsLettersNearAnApostrophe) {
  const std::u16string keys = u"nihoa'ni";
  const t_pyNetwork& net = Typed(keys);
  t_inputAdjuster adjuster(heap, lock, typed.c_str(), static_cast<int>(typed.size()), net, false);
  ASSERT_TRUE(adjuster.PreAnalysis());
  adjuster.MakeBestTgmAdjust();
  // Letters 3 to 7 lie within two positions of the apostrophe at 5.
  for (int i = 0; i < adjuster.GetCandList().Count(); ++i) {
    const std::u16string letters = adjuster.GetCandList().At(i).letters;
    ASSERT_GE(letters.size(), 5u);
    EXPECT_EQ(letters.substr(letters.size() - 5), u"oa'ni") << std::string(letters.begin(), letters.end());
  }
  // The full adjustment must not produce nihao' either, since the swapped oa sits next to the
  // apostrophe.
  EXPECT_EQ(Adjust(keys, false).find(u"nihao'"), std::u16string::npos);
}

TEST_F(InputAdjusterTest, CautiousTriesOnlyTranspositionsAndInsertions) {
  const t_pyNetwork& net = Typed(u"nihoa");
  // The last argument turns on cautious mode, in which every kept candidate must be of a
  // high-level type.
  t_inputAdjuster adjuster(heap, lock, typed.c_str(), 5, net, true);
  ASSERT_TRUE(adjuster.PreAnalysis());
  ASSERT_TRUE(adjuster.MakeBestTgmAdjust());
  for (int i = 0; i < adjuster.GetCandList().Count(); ++i)
    EXPECT_TRUE(n_adjustType::IsHighLevelAdjType(adjuster.GetCandList().At(i).type));
}

TEST_F(InputAdjusterTest, ReadableInputIsNotCorrected) {
  // nihao is already readable, and bcdfg gets no correction.
  EXPECT_EQ(Adjust(u"nihao", false), u"");
  EXPECT_EQ(Adjust(u"bcdfg", false), u"");
}

// Pure records for the list rules: probability, shortest path, kind.
t_adjustCandList::t_candiInfo Cand(double pr, int shortPath, e_adjustType type) {
  // Only the three fields the list rules read are set.
  t_adjustCandList::t_candiInfo c;
  c.pr = pr;
  c.shortPath = shortPath;
  c.type = type;
  return c;
}

TEST(t_adjustCandList, JoinsReplacesOrRejectsByPathAndProbability) {
  struct {
    const char* what;
    double pr;
    int shortPath;
    e_adjustType type;
    bool kept;
    int count;  // list size afterwards
  } const steps[] = {
      {"not above the typed letters", 0.30, 2, adjSubstitution, false, 0},
      {"longer than the typed letters", 0.90, 4, adjSubstitution, false, 0},
      {"first", 0.45, 2, adjSubstitution, true, 1},
      {"exactly 0.18 more joins", 0.63, 2, adjDeletion, true, 2},
      {"more than 0.18 below the head", 0.44, 2, adjSubstitution, false, 2},
      {"more than 0.18 above the head replaces it", 0.82, 2, adjDeletion, true, 1},
      {"a low-level edit joins", 0.70, 2, adjSubstitution, true, 2},
      {"a longer path than the head", 0.99, 3, adjSubstitution, false, 2},
      {"high-level over low-level head", 0.75, 2, adjTransposition, true, 1},
      {"low-level after a high-level win", 0.76, 2, adjSubstitution, false, 1},
      {"another high-level joins", 0.75, 2, adjInsertion, true, 2},
      {"a shorter path replaces all", 0.40, 1, adjSubstitution, true, 1},
  };
  // The cases treat 0.30 as the typed letters' probability, which a candidate must exceed, and 3
  // as their path length, which it must not exceed.
  t_adjustCandList list(0.30, 3);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(list.WouldKeep(Cand(s.pr, s.shortPath, s.type)), s.kept);
    // Worked: with head 0.45, 0.63 joins because it is exactly 0.18 higher; 0.44 is 0.19 below the
    // new head 0.63 and is rejected; 0.82 is 0.19 above it and replaces the list; a transposition
    // replaces a low-level head, and after that a substitution is refused; path 1 replaces
    // everything, even at 0.40. WouldKeep gives the same answer that Offer then gives.
    EXPECT_EQ(list.Offer(Cand(s.pr, s.shortPath, s.type)), s.kept);
    EXPECT_EQ(list.Count(), s.count);
  }
}

TEST(t_adjustCandList, OrdersByProbabilityNewestFirstAndPicksTheCheapest) {
  t_adjustCandList list(0.1, 5);
  for (double pr : {0.5, 0.6, 0.5}) list.Offer(Cand(pr, 2, adjInsertion));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0).pr, 0.6);
  list.Offer(Cand(0.55, 2, adjTransposition));
  std::vector<double> prs;
  for (int i = 0; i < list.Count(); ++i) prs.push_back(list.At(i).pr);
  EXPECT_EQ(prs, (std::vector<double>{0.6, 0.55, 0.5, 0.5}));
  // Cost by position: equal costs keep the earlier one.
  auto flat = [](const t_adjustCandList::t_candiInfo&) { return 100u; };
  // GetBest takes the typed letters' cost, the cautious flag and a cost per candidate; with equal
  // costs the head wins, and a cheaper third entry wins over it.
  EXPECT_EQ(list.GetBest(200, false, flat), &list.At(0));
  auto cheapThird = [&list](const t_adjustCandList::t_candiInfo& c) { return &c == &list.At(2) ? 50u : 100u; };
  EXPECT_EQ(list.GetBest(200, false, cheapThird), &list.At(2));
  // Cautious: the typed letters must cost at least 18 more.
  EXPECT_EQ(list.GetBest(67, true, cheapThird), nullptr);
  EXPECT_EQ(list.GetBest(68, true, cheapThird), &list.At(2));
  EXPECT_EQ(t_adjustCandList(0.1, 5).GetBest(0, false, flat), nullptr);
}

// Builds an lstring: a two-byte byte count, then each end as a 16-bit value; Ends reads it back.
std::vector<unsigned char> Segs(const std::vector<uint16_t>& ends) {
  std::vector<unsigned char> out(2 + 2 * ends.size());
  const auto cb = static_cast<uint16_t>(2 * ends.size());
  std::memcpy(out.data(), &cb, 2);
  std::memcpy(out.data() + 2, ends.data(), cb);
  return out;
}

std::vector<uint16_t> Ends(const unsigned char* segs) {
  std::vector<uint16_t> out(n_lstring::GetCBLen(segs) / 2);
  std::memcpy(out.data(), segs + 2, 2 * out.size());
  return out;
}

TEST(t_inputAdjuster, MapsSegmentEndsBackOntoTheTypedLetters) {
  t_heap heap(1 << 12);
  const auto a = Segs({2, 5}), b = Segs({1, 2});
  t_candEntry e1, e2, e3;
  e1.m_lstrSegs = a.data();
  e1.m_cComp = 5;
  e2.m_lstrSegs = b.data();
  e2.m_cComp = 2;
  e3.m_cComp = 4;  // no segments: untouched
  t_candEntry* entries[] = {&e1, &e2, &e3};
  // A deletion at 3: ends at or above 3 move up and one more key is covered.
  t_inputAdjuster::InsertVirtualToSegs(heap, 3, 3, entries);
  EXPECT_EQ(Ends(e1.m_lstrSegs), (std::vector<uint16_t>{2, 6}));
  EXPECT_EQ(e1.m_cComp, 6);
  EXPECT_EQ(e2.m_lstrSegs, b.data());
  EXPECT_EQ(e2.m_cComp, 2);
  EXPECT_EQ(e3.m_cComp, 4);
  EXPECT_EQ(Ends(a.data()), (std::vector<uint16_t>{2, 5}));  // the original is not written
  // An insertion at 3 reverses it.
  t_inputAdjuster::DeleteVirtualInSegs(heap, 3, 3, entries);
  EXPECT_EQ(Ends(e1.m_lstrSegs), (std::vector<uint16_t>{2, 5}));
  EXPECT_EQ(e1.m_cComp, 5);
}

TEST(n_adjustType, AbbreviationsAndGroups) {
  const std::u16string abbr[] = {u"err", u"sub", u"del", u"ins", u"tra", u"err"};
  // Types 0 and 5 both read err; parsing maps err back to adjUnknown, and insx is still taken as
  // an insertion.
  for (int t = 0; t <= 5; ++t) EXPECT_EQ(n_adjustType::GetAdjustTypeAbbr(t), abbr[t]);
  EXPECT_EQ(n_adjustType::GetAdjustTypeFromString(u"insx"), adjInsertion);
  EXPECT_EQ(n_adjustType::GetAdjustTypeFromString(u"err"), adjUnknown);
  // Insertion counts as a to-low-position type; transposition does not.
  EXPECT_FALSE(n_adjustType::IsToLowPosAdjType(adjTransposition));
  EXPECT_TRUE(n_adjustType::IsToLowPosAdjType(adjInsertion));
}

}  // namespace

}  // namespace t_inputAdjuster_test
