/*
 * Builds the lattice as per-node singly linked arc lists drawn from the caller's pool, appending
 * at the tail so each node keeps insertion order. clearAndInit must run before arcs are added: it
 * resets the lists and the pool and plants the start sentinel as node 0's best arc.
 */
#include "pinyin/t_wordList.h"

#include <algorithm>

t_wordList::t_wordList(int keyCount, i_objectBuffer<t_wordArc>& wordArcs, i_objectBuffer<t_nameArc>& nameArcs)
    : m_pool(wordArcs), m_nameList(nameArcs) {
  clearAndInit(keyCount, 0);
}

void t_wordList::clearAndInit(int keyCount, int /*lastGramId*/) {
  // keyCount 150 becomes 100 and -3 becomes 0, keeping node indexes inside the 101-slot arrays.
  m_n = std::clamp(keyCount, 0, c_maxNodes - 1);
  for (int i = 0; i < c_maxNodes; ++i) m_first[i] = m_last[i] = m_best[i] = nullptr;
  m_second = t_sentence();
  m_third = t_sentence();
  m_pool.Clear();
  t_wordArc* sentinel = addWordArc(nullptr, 0, 0, 0, 0);
  if (sentinel != nullptr) {
    sentinel->m_position = t_wordArc::kSentinel;
    sentinel->m_pathCost = -350;
    sentinel->m_kind = t_wordArc::kKindSentinel;
    m_best[0] = sentinel;
  }
  m_nameList.InitNameList(m_n);
}

t_wordArc* t_wordList::addWordArc(t_pysArc* pysArc, int wordId, int gramId, int16_t cost, int end) {
  if (!InRange(end)) return nullptr;
  t_wordArc* arc = m_pool.ConsumeNew();
  if (arc == nullptr) return nullptr;
  *arc = t_wordArc{};
  arc->m_pysArc = pysArc;
  arc->m_wordId = wordId;
  arc->m_gramId = gramId;
  arc->m_cost = cost;
  arc->m_position = t_wordArc::kInside;
  if (m_last[end] != nullptr)
    m_last[end]->m_next = arc;
  else
    m_first[end] = arc;
  m_last[end] = arc;
  return arc;
}
