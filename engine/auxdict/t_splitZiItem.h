// One record of the split-character table: the syllable ids of a
// character's parts and the one or two characters made of them, each with
// its tone-marked reading (text owned by the table). Plain data.
#pragma once

#include <cstdint>

struct t_splitZiItem {
  struct t_entry {
    uint32_t m_char;
    const char16_t* m_reading;
  };

  uint16_t m_partCount;  // 2 to 4
  int16_t m_pys[4];      // the first m_partCount in use, the rest 0
  uint8_t m_count;       // 1 or 2 characters
  t_entry m_entries[2];  // the second is zero when there is one character
};
