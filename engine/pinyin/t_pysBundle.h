// The syllable-string arcs sharing one start and one end node, listed by
// their end node. A pool record of the syllable-string list; one conversion
// thread.
#pragma once

#include <cstdint>

struct t_pysArc;

struct t_pysBundle {
  int32_t m_start;
  int32_t m_end;
  // Next bundle with the same end node.
  t_pysBundle* m_next;
  // Arcs, the newest first.
  t_pysArc* m_arcs;
  int32_t m_count;
};
