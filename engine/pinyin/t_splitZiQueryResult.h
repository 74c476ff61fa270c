// What the split-character walk of the syllable-string list finds: up to two
// characters, each with its tone-marked reading (text owned by the split
// table). The caller's record; one conversion thread.
#pragma once

#include <cstdint>

struct t_splitZiQueryResult {
  struct t_item {
    uint32_t m_char;
    const char16_t* m_reading;
  };
  uint8_t m_count = 0;
  t_item m_items[2] = {};
};
