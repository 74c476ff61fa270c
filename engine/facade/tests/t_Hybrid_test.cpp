/*
 * Checks the character classifiers of t_Hybrid: which UTF-16 code units count as Chinese, which
 * are legal for each keyboard type, and the single-character predicates. Each table row pairs an
 * input with its expected answer, and a failing row prints the code unit so the broken case can be
 * found.
 */
#include "facade/t_Hybrid.h"

#include <gtest/gtest.h>

namespace {

// Every range is probed at its first and last member and one step outside it: 0x3400–0x4DB5,
// 0x4E00–0x9FBB, 0xF900–0xFA2D, 0xFA30–0xFA6A and 0xFA70–0xFAD9. An ASCII letter stands for
// everything outside them.
TEST(HybridTest, ChineseRangesAndTheirEdges) {
  struct t_case {
    char16_t c;
    bool chinese;
  };
  const t_case cases[] = {
      {0x4E00, true},  {0x9FBB, true}, {0x9FBC, false}, {0x4DFF, false}, {0x3400, true}, {0x4DB5, true},
      {0x4DB6, false}, {0xF900, true}, {0xFA2D, true},  {0xFA2E, false}, {0xFA30, true}, {0xFA6A, true},
      {0xFA6B, false}, {0xFA70, true}, {0xFAD9, true},  {0xFADA, false}, {u'a', false},
  };
  for (const t_case& c : cases) EXPECT_EQ(t_Hybrid::IsChinese(c.c), c.chinese) << std::hex << int(c.c);
}

// Qwerty accepts only lowercase letters, and the digits keyboard accepts 2–9 but not 1. The Sep
// variants add the apostrophe, and for digits also 1, while 0 stays refused. A zero code unit and
// the unlisted type value 2 are both refused.
TEST(HybridTest, LegalCharactersByKeyboard) {
  struct t_case {
    char16_t c;
    EKeyboardType type;
    bool legal;
  };
  const t_case cases[] = {
      {u'a', e_keyboardQwerty, true},
      {u'A', e_keyboardQwerty, false},
      {u'\'', e_keyboardQwerty, false},
      {u'2', e_keyboardDigits, true},
      {u'1', e_keyboardDigits, false},
      {u'9', e_keyboardDigits, true},
      {u'\'', e_keyboardQwertySep, true},
      {u'z', e_keyboardQwertySep, true},
      {u'1', e_keyboardDigitsSep, true},
      {u'\'', e_keyboardDigitsSep, true},
      {u'0', e_keyboardDigitsSep, false},
      {0, e_keyboardQwertySep, false},
      {u'a', static_cast<EKeyboardType>(2), false},
  };
  for (const t_case& c : cases) EXPECT_EQ(t_Hybrid::IsLegalChar(c.c, c.type), c.legal) << int(c.c) << " " << c.type;
}

TEST(HybridTest, SingleCharacterClasses) {
  EXPECT_TRUE(t_Hybrid::IsChar(u'Z') && t_Hybrid::IsChar(u'a') && !t_Hybrid::IsChar(u'['));
  EXPECT_TRUE(t_Hybrid::IsUpper(u'A') && !t_Hybrid::IsUpper(u'a'));
  EXPECT_TRUE(t_Hybrid::IsNumber(u'0') && t_Hybrid::IsNumber(u'9') && !t_Hybrid::IsNumber(u'/'));
  EXPECT_TRUE(t_Hybrid::IsSeparator(u'\'') && t_Hybrid::IsSpace(u' ') && t_Hybrid::IsAdd(u'+'));
  EXPECT_TRUE(t_Hybrid::IsMinus(u'-') && t_Hybrid::IsZero(u'0') && t_Hybrid::IsOne(u'1'));
}

}  // namespace
