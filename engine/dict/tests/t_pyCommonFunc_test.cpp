/*
 * Tests t_pyCommonFunc against the shared pinyin test image. GetPyId reports a hit or a miss and
 * sets the id to the match or, on a miss, to the insertion point, and it refuses input it will not
 * search. Id ranges separate syllables (0 to 412) from letters (413 to 438).
 */
#include "dict/t_pyCommonFunc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictTestData.h"

namespace {

// Builds an lstring of syllable ids. The first byte is the byte length, two per id, and the ids
// follow from offset 2 in host order. {413, 438} gives 6 bytes with out[0] = 4.
std::vector<unsigned char> Pys(const std::vector<int16_t>& ids) {
  std::vector<unsigned char> out(2 + 2 * ids.size());
  out[0] = static_cast<unsigned char>(2 * ids.size());
  if (!ids.empty()) std::memcpy(out.data() + 2, ids.data(), 2 * ids.size());
  return out;
}

TEST(PyCommonFuncTest, GetPyIdGivesTheInsertionPointOnAMiss) {
  const std::string image = dicttest::PyImage();
  // The records start right after the fixed-size header of the image.
  const auto* records = reinterpret_cast<const t_pyBinRecord*>(image.data() + t_pyBinHeader::c_headerSize);
  const struct {
    const char16_t* text;
    bool found;
    int id;
  } cases[] = {
      {u"a", true, 0},
      {u"zuo", true, 412},
      {u"zhuang", true, dicttest::SyllableId("zhuang")},
      {u"aa", false, 1},  // between a and ai
      {u"zzz", false, 413},
      {u"A", true, 413},
      {u"Aa", false, 414},
      {u"Zz", false, 439},
      {u"zhuangx", false, dicttest::SyllableId("zhuang") + 1},
      {u"zhuangxx", false, -1},  // 8 units: refused before searching
      {u"1", false, -1},
      {u"", false, -1},
  };
  for (const auto& c : cases) {
    // Preset to 7 so the cases show that GetPyId writes -1 even on input it refuses.
    int16_t id = 7;
    // 439 records. A miss past the last one, as with "Zz", gives 439.
    EXPECT_EQ(t_pyCommonFunc::GetPyId(c.text, id, records, 439), c.found) << jxtest::Utf8(c.text);
    EXPECT_EQ(id, c.id) << jxtest::Utf8(c.text);
  }
}

TEST(PyCommonFuncTest, SyllableAndLetterIds) {
  EXPECT_TRUE(t_pyCommonFunc::IsHzPyArc(0));
  EXPECT_TRUE(t_pyCommonFunc::IsHzPyArc(412));
  EXPECT_FALSE(t_pyCommonFunc::IsHzPyArc(413));
  EXPECT_FALSE(t_pyCommonFunc::IsHzPyArc(-1));
  EXPECT_TRUE(t_pyCommonFunc::IsEngPyArc(413));
  EXPECT_TRUE(t_pyCommonFunc::IsEngPyArc(438));
  EXPECT_FALSE(t_pyCommonFunc::IsEngPyArc(439));
  EXPECT_FALSE(t_pyCommonFunc::IsEngPyArc(412));

  const struct {
    std::vector<int16_t> ids;
    bool pure, has;
  } cases[] = {
      {{}, true, false},      {{413, 438}, true, true}, {{413, 5}, false, true},
      {{5, 6}, false, false}, {{-1}, false, false},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> pys = Pys(c.ids);
    EXPECT_EQ(t_pyCommonFunc::IsPureEngPys(pys.data()), c.pure) << c.ids.size();
    EXPECT_EQ(t_pyCommonFunc::HasEngPys(pys.data()), c.has) << c.ids.size();
  }
  // Lower case gives section 0, upper case gives 1, and an apostrophe gives -1.
  EXPECT_EQ(t_pyCommonFunc::GetSectionId(u"b"), 0);
  EXPECT_EQ(t_pyCommonFunc::GetSectionId(u"B"), 1);
  EXPECT_EQ(t_pyCommonFunc::GetSectionId(u"'"), -1);
}

}  // namespace
