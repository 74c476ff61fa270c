// Small tests on single characters used by the dictionary builders, the
// string dictionaries and the user dictionaries. Stateless; any thread.
#pragma once

class t_hzCommonFunc {
 public:
  t_hzCommonFunc() = default;
  ~t_hzCommonFunc() = default;

  // True when the character is a GB2312 hanzi: two GBK bytes, lead
  // 0xB0..0xF7, trail 0xA1..0xFE.
  static bool isGB2312(char16_t ch);
  // True in the engine's Chinese ranges: U+4E00..U+9FA5, U+3400..U+4DB7,
  // U+E817..U+E863, U+2E80..U+2FDF, U+F979 and U+3007.
  static bool isChinese(char16_t ch);
  // Three-way order of two code units as unsigned values: 1, 0 or -1.
  static int compareHz(char16_t a, char16_t b) { return a > b ? 1 : a < b ? -1 : 0; }
};
