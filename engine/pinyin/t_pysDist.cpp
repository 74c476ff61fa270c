/*
 * Reset and keep-the-minimum updates for the per-node distances, where 0 means no path has been
 * found yet.
 */
#include "pinyin/t_pysDist.h"

#include <algorithm>
#include <iterator>

void t_pysDist::clear() {
  std::fill(std::begin(m_toEnd), std::end(m_toEnd), 0);
  std::fill(std::begin(m_fromBegin), std::end(m_fromBegin), 0);
  std::fill(std::begin(m_pyLenFromBegin), std::end(m_pyLenFromBegin), 0);
  m_lastEnd = 0;
}

void t_pysDist::setFromBegin(int end, int value) {
  // E.g. a stored 3 with value 5 keeps 3, and a stored 0 takes 5. m_lastEnd follows the farthest
  // node reached.
  if (m_fromBegin[end] != 0 && value >= m_fromBegin[end]) return;
  m_fromBegin[end] = value;
  if (end > m_lastEnd) m_lastEnd = end;
}

int t_pysDist::setPyLengthFromBegin(int end, int value) {
  if (m_pyLenFromBegin[end] == 0 || value < m_pyLenFromBegin[end]) m_pyLenFromBegin[end] = value;
  return m_pyLenFromBegin[end];
}
