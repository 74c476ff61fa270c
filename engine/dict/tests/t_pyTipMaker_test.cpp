/*
 * Tests t_pyTipMaker, which takes rows of a syllable reading, a word and a tip text and builds a
 * table. The table is a 16-byte header of four 32-bit fields: magic, the number given to Make,
 * item count and tip bytes. Fixed 36-byte items follow, sorted as lstrings, and then a block of
 * tip lstrings that items point into by offset. Add refuses rows the table cannot hold, and Make
 * refuses a reading with two words.
 */
#include "dict/t_pyTipMaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "base/n_byteCoding.h"

namespace {

struct t_row {
  std::vector<int16_t> reading;
  std::u16string word;
  std::u16string tip;
};

// The units of the lstring at p.
std::u16string Units(const unsigned char* p) {
  std::u16string out;
  // GetCBLen gives the byte length, so half of it is the unit count; units are read from offset 2.
  for (int i = 0; i < n_lstring::GetCBLen(p) / 2; ++i) out.push_back(n_byteCoding::Get16(p + 2 + 2 * i));
  return out;
}

TEST(PyTipMakerTest, ItemsAreSortedByReadingThenWordAndPointAtTheirTips) {
  // Given out of order: a longer reading after its prefix, and an id above
  // 0x7FFF, which the engine's unit-wise comparison takes as unsigned.
  const std::vector<t_row> rows = {
      {{400, 2}, u"乙", u"乙(yǐ)"},
      {{-2}, u"丙", u"丙(bǐng)"},
      {{400}, u"甲", u"甲(jiǎ)"},
      {{5, 7, 9, 11, 13, 15, 17}, u"一二三四五六七", u"七个字"},
  };
  t_pyTipMaker maker;
  for (const t_row& r : rows) ASSERT_TRUE(maker.Add(r.reading, r.word, r.tip)) << maker.LastError();
  std::vector<unsigned char> bytes;
  // Make's first argument ends up in header field 4.
  ASSERT_TRUE(maker.Make(3, bytes)) << maker.LastError();

  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(n_byteCoding::Get32(bytes.data()), 20081105u);
  EXPECT_EQ(n_byteCoding::Get32(bytes.data() + 4), 3u);
  ASSERT_EQ(n_byteCoding::Get32(bytes.data() + 8), rows.size());
  const uint32_t tipBytes = n_byteCoding::Get32(bytes.data() + 12);
  // Tips start after the header and the items: 16 + 36 × 4 = 160.
  const size_t tipBase = 16 + 36 * rows.size();
  ASSERT_EQ(bytes.size(), tipBase + tipBytes);

  // The seven-syllable reading starts with 5 and comes first, then {400} before its extension
  // {400, 2}. {-2} comes last because it is compared as 0xFFFE.
  const std::vector<std::u16string> wordOrder = {u"一二三四五六七", u"甲", u"乙", u"丙"};
  for (size_t i = 0; i < rows.size(); ++i) {
    const unsigned char* item = bytes.data() + 16 + 36 * i;
    if (i > 0) {
      // Each item starts with its reading lstring, which must be greater than the previous one's.
      EXPECT_LT(n_lstring::Compare(item - 36, item), 0) << "item " << i;
    }
    // The word lstring sits at byte 16 of an item, and the tip offset at byte 32.
    EXPECT_EQ(Units(item + 16), wordOrder[i]) << "item " << i;
    const uint32_t offset = n_byteCoding::Get32(item + 32);
    ASSERT_LT(offset, tipBytes);
    const std::u16string tip = Units(bytes.data() + tipBase + offset);
    bool matches = false;
    // The tip must belong to the same word, not just to some row.
    for (const t_row& r : rows) matches |= r.word == wordOrder[i] && r.tip == tip;
    EXPECT_TRUE(matches) << "item " << i << " points at another item's tip";
  }
}

TEST(PyTipMakerTest, RefusesWhatTheTableCannotHoldOrTheLookupCannotReach) {
  const struct {
    const char* what;
    std::vector<int16_t> reading;
    std::u16string word;
    std::u16string tip;
  } bad[] = {
      {"8 syllables", std::vector<int16_t>(8, 1), u"字", u"字"},
      {"no syllables", {}, u"字", u"字"},
      {"8 units", {1}, u"一二三四五六七八", u"字"},
      {"no word", {1}, u"", u"字"},
      {"no tip", {1}, u"字", u""},
  };
  for (const auto& b : bad) {
    t_pyTipMaker maker;
    EXPECT_FALSE(maker.Add(b.reading, b.word, b.tip)) << b.what;
    EXPECT_EQ(maker.Count(), 0u) << b.what;
  }

  // The lookup finds one item per reading: a second word of a reading
  // would never show its tip.
  t_pyTipMaker maker;
  ASSERT_TRUE(maker.Add({3, 4}, u"甲乙", u"甲乙(jiǎ yǐ)"));
  ASSERT_TRUE(maker.Add({3, 4}, u"丙丁", u"丙丁(bǐng dīng)"));
  std::vector<unsigned char> bytes;
  // Add takes both rows for {3, 4}, but Make refuses the table.
  EXPECT_FALSE(maker.Make(1, bytes));
}

TEST(PyTipMakerTest, WithoutRowsTheHeaderIsTheWholeFile) {
  t_pyTipMaker maker;
  std::vector<unsigned char> bytes;
  // With no rows the output is only the header, with zero items and zero tip bytes.
  ASSERT_TRUE(maker.Make(1, bytes));
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(n_byteCoding::Get32(bytes.data()), 20081105u);
  EXPECT_EQ(n_byteCoding::Get32(bytes.data() + 8), 0u);
  EXPECT_EQ(n_byteCoding::Get32(bytes.data() + 12), 0u);
}

}  // namespace
