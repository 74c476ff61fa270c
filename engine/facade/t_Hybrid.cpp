/*
 * Classifies single 16-bit units: IsChinese checks fixed code-unit ranges, and IsLegalChar admits
 * a key by keyboard layout.
 */
#include "facade/t_Hybrid.h"

bool t_Hybrid::IsChinese(char16_t c) {
  return (c >= 0x4E00 && c <= 0x9FBB) || (c >= 0x3400 && c <= 0x4DB5) || (c >= 0xF900 && c <= 0xFA2D) ||
         (c >= 0xFA30 && c <= 0xFA6A) || (c >= 0xFA70 && c <= 0xFAD9);
}

bool t_Hybrid::IsLegalChar(char16_t c, EKeyboardType type) {
  if (c == 0) return false;
  switch (type) {
    case e_keyboardQwerty:
      return IsLower(c);
    case e_keyboardDigits:
      return c >= u'2' && c <= u'9';
    case e_keyboardQwertySep:
      return IsLower(c) || IsSeparator(c);
    case e_keyboardDigitsSep:
      // The digit layout with separators also admits 1, which the plain digit layout refuses.
      return (c >= u'1' && c <= u'9') || IsSeparator(c);
  }
  return false;
}
