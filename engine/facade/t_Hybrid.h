// t_Hybrid: character classes of single 16-bit units used by the engine's
// parsers (letters, digits, the syllable separator, Chinese characters).
// Stateless; any thread.
#pragma once

#include <cstdint>

// Keyboard layouts that decide which keys may start or continue pinyin.
enum EKeyboardType : int32_t {
  e_keyboardQwerty = 0,
  e_keyboardDigits = 1,
  e_keyboardQwertySep = 3,
  e_keyboardDigitsSep = 4,
};

class t_Hybrid {
 public:
  static bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
  static bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
  static bool IsChar(char16_t c) { return IsLower(c) || IsUpper(c); }
  static bool IsNumber(char16_t c) { return c >= u'0' && c <= u'9'; }
  static bool IsZero(char16_t c) { return c == u'0'; }
  static bool IsOne(char16_t c) { return c == u'1'; }
  static bool IsAdd(char16_t c) { return c == u'+'; }
  static bool IsMinus(char16_t c) { return c == u'-'; }
  static bool IsSeparator(char16_t c) { return c == u'\''; }
  static bool IsSpace(char16_t c) { return c == u' '; }
  static bool IsChinese(char16_t c);
  static bool IsLegalChar(char16_t c, EKeyboardType type);
};
