/*
 * Checks the filter that passes a word only when every character belongs to the chosen Hanzi set,
 * for both zero-terminated and length-prefixed words. Also covers the byte-pair range tests behind
 * the filter and the character tests of t_hzCommonFunc.
 */
#include "dict/t_hanziSetFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dict/t_hzCommonFunc.h"

namespace t_hanziSetFilter_test {
namespace {

// Builds a length-prefixed string: two little-endian bytes hold the byte count, twice the
// character count, and the UTF-16 units follow in host order.
std::vector<unsigned char> Lstr(const std::u16string& text) {
  std::vector<unsigned char> out(2 + 2 * text.size());
  out[0] = static_cast<unsigned char>(2 * text.size());
  out[1] = static_cast<unsigned char>((2 * text.size()) >> 8);
  std::memcpy(out.data() + 2, text.data(), 2 * text.size());
  return out;
}

// 中 (D6D0) GB2312 level 1, 亍 (D8A1) level 2, 丂 (8140) GBK only.
TEST(HanziSetFilterTest, WordsPassTheSelectedSet) {
  // Set 0 passes every word. Sets 1 to 5 pass a word only when each character is in the set, so 中亍
  // passes 3 and 5 but neither 1 nor 2. Any non-Hanzi character fails them all, and the empty word
  // passes every set.
  const struct {
    const char16_t* word;
    bool pass[6];  // no set, then sets 1..5
  } cases[] = {
      {u"中国", {true, true, false, true, false, true}},
      {u"亍", {true, false, true, true, false, true}},
      {u"中亍", {true, false, false, true, false, true}},
      {u"丂", {true, false, false, false, true, true}},
      {u"中丂", {true, false, false, false, false, true}},
      {u"中a", {true, false, false, false, false, false}},
      {u"ab", {true, false, false, false, false, false}},
      {u"中😀", {true, false, false, false, false, false}},  // outside GBK
      {u"", {true, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    for (int set = 0; set <= 5; ++set) {
      // A new filter is made for each set so no earlier selection carries over.
      t_hanziSetFilter filter;
      filter.SetHanziSet(set);
      const std::u16string word(c.word);
      EXPECT_EQ(filter.CanPassSz(c.word), c.pass[set]) << "set " << set << " size " << word.size();
      EXPECT_EQ(filter.CanPassLstr(Lstr(word).data()), c.pass[set]) << "set " << set << " size " << word.size();
    }
  }
}

TEST(HanziSetFilterTest, OnlyTheListedSetsSelectATest) {
  for (int set : {0, 6, -1, 100}) {
    t_hanziSetFilter filter;
    filter.SetHanziSet(3);
    // Any value outside 1 to 5 clears the earlier selection of set 3, so a word of Latin letters
    // passes.
    filter.SetHanziSet(set);
    EXPECT_TRUE(filter.CanPassSz(u"abc")) << set;
  }
}

TEST(HanziSetFilterTest, LongAndOddWordsFail) {
  t_hanziSetFilter filter;
  filter.SetHanziSet(3);
  // 127 characters make 254 bytes and fit the 256-byte buffer with its
  // terminator; 128 do not.
  EXPECT_TRUE(filter.CanPassSz(std::u16string(127, u'中').c_str()));
  EXPECT_FALSE(filter.CanPassSz(std::u16string(128, u'中').c_str()));
  EXPECT_FALSE(filter.CanPassLstr(Lstr(std::u16string(128, u'中')).data()));
  std::vector<unsigned char> odd = Lstr(u"中国");
  // A byte length of 3 cannot hold whole UTF-16 units, so the word is refused.
  odd[0] = 3;
  EXPECT_FALSE(filter.CanPassLstr(odd.data()));
}

TEST(HanziSetFilterTest, BytePairTests) {
  // Each row probes a range edge: D7F9 passes the first test and D7FA passes none, F7FE passes the
  // second and F8A1 none. A trail byte of 7F or FF fails every test.
  const struct {
    unsigned char lead, trail;
    bool use1, use2, rare;
  } cases[] = {
      {0xB0, 0xA1, true, false, false},  {0xD7, 0xF9, true, false, false},  {0xD7, 0xFA, false, false, false},
      {0xD8, 0xA1, false, true, false},  {0xF7, 0xFE, false, true, false},  {0xF8, 0xA1, false, false, false},
      {0x81, 0x40, false, false, true},  {0x81, 0x7F, false, false, false}, {0xA0, 0xFE, false, false, true},
      {0xA1, 0xA1, false, false, false}, {0xAA, 0xA0, false, false, true},  {0xAA, 0xA1, false, false, false},
      {0xFE, 0x40, false, false, true},  {0xB0, 0xFF, false, false, false},
  };
  for (const auto& c : cases) {
    const unsigned char pair[2] = {c.lead, c.trail};
    EXPECT_EQ(t_hanziSetFilter::IsCommonUse1(pair), c.use1) << std::hex << int(c.lead) << int(c.trail);
    EXPECT_EQ(t_hanziSetFilter::IsCommonUse2(pair), c.use2) << std::hex << int(c.lead) << int(c.trail);
    // The combined tests are the unions of the single ones.
    EXPECT_EQ(t_hanziSetFilter::IsCommonUseZi(pair), c.use1 || c.use2);
    EXPECT_EQ(t_hanziSetFilter::IsRareUseZi(pair), c.rare) << std::hex << int(c.lead) << int(c.trail);
    EXPECT_EQ(t_hanziSetFilter::IsGBK(pair), c.use1 || c.use2 || c.rare);
  }
}

TEST(HzCommonFuncTest, CharacterTests) {
  // Rows sit on both sides of each edge isChinese accepts, such as 9FA5 in and 9FA6 out; isGB2312
  // holds for 中, 齄 and 4E00 but not for 丂.
  const struct {
    char16_t ch;
    bool chinese, gb2312;
  } cases[] = {
      {0x4E00, true, true},   {0x9FA5, true, false},  {0x9FA6, false, false}, {0x3400, true, false},
      {0x4DB7, true, false},  {0x4DB8, false, false}, {0xE817, true, false},  {0xE863, true, false},
      {0xE864, false, false}, {0x2E80, true, false},  {0x2FDF, true, false},  {0x2FE0, false, false},
      {0xF979, true, false},  {0xF97A, false, false}, {0x3007, true, false},  {u'中', true, true},
      {u'齄', true, true},    {u'丂', true, false},   {u'a', false, false},   {u'，', false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t_hzCommonFunc::isChinese(c.ch), c.chinese) << std::hex << int(c.ch);
    EXPECT_EQ(t_hzCommonFunc::isGB2312(c.ch), c.gb2312) << std::hex << int(c.ch);
  }
  // compareHz orders by unsigned value, so 0x8000 sorts after 0x7FFF.
  EXPECT_EQ(t_hzCommonFunc::compareHz(u'\x8000', u'\x7FFF'), 1);
  EXPECT_EQ(t_hzCommonFunc::compareHz(u'a', u'b'), -1);
  EXPECT_EQ(t_hzCommonFunc::compareHz(u'中', u'中'), 0);
}

}  // namespace

}  // namespace t_hanziSetFilter_test
