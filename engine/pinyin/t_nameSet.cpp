/*
 * Starts every name slot with no parts and a score and id of 10000, and collects first parts that
 * are distinct by system word.
 */
#include "pinyin/t_nameSet.h"

#include "pinyin/t_nameArc.h"

t_nameSet::t_nameSet() {
  for (int i = 0; i < kMaxNames; ++i) {
    m_parts[i][0] = m_parts[i][1] = m_parts[i][2] = nullptr;
    m_types[i] = 0;
    m_scores[i] = 10000;
    m_ids[i] = 10000;
  }
  for (t_nameArc*& arc : m_firstParts) arc = nullptr;
}

void t_nameSet::AddFristArc(t_nameArc* arc) {
  if (arc == nullptr || m_firstCount >= kMaxFirstParts) return;
  for (int i = 0; i < m_firstCount; ++i) {
    // Arcs of the same system word are dropped even when their spans differ.
    if (m_firstParts[i]->m_sysIndex == arc->m_sysIndex) return;
  }
  m_firstParts[m_firstCount++] = arc;
}
