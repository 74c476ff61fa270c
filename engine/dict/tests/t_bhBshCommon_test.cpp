/*
 * Checks the stroke helpers: key strings become stroke codes, with '?' as wildcard code 100 and an
 * unknown key either failing the whole string or, when allowed, becoming 255. Stroke strings are
 * then compared and matched against a wildcard filter.
 */
#include "dict/t_bhBshCommon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lstring.h"

namespace {

// Builds a length-prefixed stroke string: SetLen writes the code count into the first two bytes,
// one byte per code, and the codes follow.
std::vector<uint8_t> Strokes(const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> out(2 + codes.size());
  n_lstring::SetLen(out.data(), static_cast<int>(codes.size()));
  std::copy(codes.begin(), codes.end(), out.begin() + 2);
  return out;
}

TEST(BhBshCommonTest, KeysToCodes) {
  struct Case {
    const char16_t* keys;
    bool allowUnknown;
    std::vector<uint8_t> codes;
  };
  const Case cases[] = {
      {u"hspnz", false, {1, 2, 3, 4, 5}}, {u"12345d", false, {1, 2, 3, 4, 5, 4}},
      {u"h?s", false, {1, 100, 2}},       {u"hxs", false, {}},
      {u"hxs", true, {1, 255, 2}},        {u"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)));
    uint8_t codes[64] = {};
    // The return value is the number of codes written; a refused string returns 0, so its expected
    // vector is empty.
    const int n = t_bhBshCommon::SzCompToBhCodes_Wildcard(c.keys, codes, c.allowUnknown);
    EXPECT_EQ(std::vector<uint8_t>(codes, codes + n), c.codes);
  }
  // Only the first 38 keys are converted.
  const std::u16string many(50, u'h');
  uint8_t lstr[t_bhBshCommon::c_lstrBytes];
  EXPECT_EQ(t_bhBshCommon::SzCompToLstrBh_Wildcard(many.c_str(), lstr), 38);
  // An unknown key refuses the whole string, so 0 is returned and the stored length is zero as
  // well.
  EXPECT_EQ(t_bhBshCommon::SzCompToLstrBh_Wildcard(u"hsx", lstr), 0);
  EXPECT_EQ(n_lstring::GetLen(lstr), 0);
  // A digit key gives 1, a letter key 2, and '?' gives 0.
  EXPECT_EQ(t_bhBshCommon::IsBhChar(u'3'), 1);
  EXPECT_EQ(t_bhBshCommon::IsBhChar(u'n'), 2);
  EXPECT_EQ(t_bhBshCommon::IsBhChar(u'?'), 0);
}

TEST(BhBshCommonTest, CompareAndMatch) {
  struct Case {
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    int compare;  // CompareBh(a, b)
    int match;    // MatchBh_Wildcard(filter a, strokes b)
  };
  const Case cases[] = {
      {{1, 2}, {1, 2}, 0, 0},
      {{1, 2, 3}, {1, 2}, 1, 1},    // the filter is longer than the strokes
      {{1, 2}, {1, 2, 3}, -1, -1},  // the strokes begin with the filter
      {{1, 3}, {1, 2, 3}, 2, 1},
      {{1, 2}, {1, 3}, -2, 1},
      {{100, 2}, {4, 2, 1}, 2, -1},  // the wildcard matches any stroke
      {{}, {1}, -1, -1},
  };
  for (const Case& c : cases) {
    // CompareBh gives ±1 when one string is a prefix of the other and ±2 when a stroke differs, so
    // {1,3} against {1,2,3} gives 2.
    EXPECT_EQ(t_bhBshCommon::CompareBh(Strokes(c.a).data(), Strokes(c.b).data()), c.compare);
    EXPECT_EQ(t_bhBshCommon::MatchBh_Wildcard(Strokes(c.a).data(), Strokes(c.b).data()), c.match);
  }
}

}  // namespace
