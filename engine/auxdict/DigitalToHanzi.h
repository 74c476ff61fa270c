// Chinese numerals for strings of ASCII digits: with units (一百二十三) or
// digit by digit (一二三), in ordinary or capital (financial) characters.
// Stateless; results live on the caller's arena until it is cleared. Any
// thread, with its own arena.
#pragma once

#include "base/t_heap.h"

class DigitalToHanzi {
 public:
  // The digits with units 十 百 千 万 亿 (or 拾 佰 仟 万 亿). A leading zero
  // gives one zero numeral; further leading zeros are dropped. Without
  // `formal` the 一 of a leading 1 before 十 is left out (15 gives 十五).
  // `simple` picks the ordinary digits, else the capital ones. Null for no
  // digits, a character that is not a digit, or no memory.
  static char16_t* ToLongHanzi(t_heap& heap, const char16_t* digits, int count, bool formal, bool simple);
  // One numeral per digit (2013 gives 二〇一三 or 贰零壹叁); null as above.
  static char16_t* ToShortHanzi(t_heap& heap, const char16_t* digits, int count, bool simple);

  static const char16_t aSimpleHanzi[10];
  static const char16_t aComplexHanzi[10];
  static const char16_t aSimpleUnit[9];
  static const char16_t aComplexUnit[9];
};
