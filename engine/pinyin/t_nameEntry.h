// The single best person name of one input, as built by the name list: its
// parts in reading order, their count and the name's score (smaller is more
// usual). A caller's stack object; one conversion's thread.
#pragma once

#include <cstdint>

struct t_nameArc;

struct t_nameEntry {
  t_nameArc* m_parts[3] = {nullptr, nullptr, nullptr};
  int32_t m_type = 0;
  int32_t m_score = 10000;
  // The next surname of the same syllables by rank, or null: the name with
  // it is offered too (谢小明, then 解小明).
  t_nameArc* m_nextSurname = nullptr;
};
