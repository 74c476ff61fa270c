// Three distances per node of the syllable-string list: fewest bundles to
// the last end, fewest bundles and fewest syllables from node 0 (0 = none
// found). Part of the list; one conversion thread.
#pragma once

#include <cstdint>

class t_pysDist {
 public:
  static constexpr int c_nodes = 101;

  void clear();
  // Keeps the smaller value (0 counts as unset) and raises the last end.
  void setFromBegin(int end, int value);
  // Keeps the smaller value (0 counts as unset); returns the stored value.
  int setPyLengthFromBegin(int end, int value);
  bool noWayToEnd(int node) const { return node != m_lastEnd && m_toEnd[node] == 0; }

  int32_t m_toEnd[c_nodes];
  int32_t m_fromBegin[c_nodes];
  int32_t m_pyLenFromBegin[c_nodes];
  int32_t m_lastEnd;
};
