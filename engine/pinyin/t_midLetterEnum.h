// t_midLetterEnum: enumerates, in alphabetical order, the letters that make
// a valid pinyin trigram between two given letters. A small value object of
// the input adjuster; any thread.
#pragma once

#include "pinyin/t_letterTgmBitmap.h"

class t_midLetterEnum {
 public:
  t_midLetterEnum(char16_t first, char16_t last)
      : m_bits(t_letterTgmBitmap::IsLetter(first) && t_letterTgmBitmap::IsLetter(last)
                   ? t_letterTgmBitmap::s_bitmap[t_letterTgmBitmap::CalcIntPosition(first, last)]
                   : 0) {}
  // The next middle letter, 0 when none is left.
  char16_t GetNextMidLetter() {
    while (m_next < 26) {
      const int i = m_next++;
      if (m_bits & (1u << i)) return static_cast<char16_t>(u'a' + i);
    }
    return 0;
  }

 private:
  uint32_t m_bits;
  int m_next = 0;
};
