/*
 * Implements the shared part of the word extractors. The constructor sizes the storage from the
 * requested word count and the bundle's arc count. Offer lets a subclass push a built candidate
 * through the top-P sorter. getNextWord pops the cheapest candidate, replaces it with its arc's
 * next word through Advance, and sifts the heap again.
 */
#include "pinyin/t_wordStream.h"

#include <algorithm>
#include <cstdint>

#include "base/t_heap.h"
#include "dict/t_sysDict.h"
#include "pinyin/n_pHeapDS.h"
#include "pinyin/t_pysBundle.h"

t_wordStream::t_wordStream(t_heap& heap, int wanted, const t_pysBundle& bundle) : m_bundle(bundle) {
  // Heap slots are min(wanted, bundle arcs), never negative; for example, wanted 20 with 3 arcs
  // gives 3 slots. m_remaining stays 20, so one arc can yield several words.
  m_capacity = std::max(0, std::min(wanted, bundle.m_count));
  m_remaining = std::max(0, wanted);
  if (m_capacity == 0) return;
  // One record more than the slots, so a free record exists to build a candidate even while every
  // slot is held.
  m_storage = static_cast<t_wordInPys*>(heap.Alloc(sizeof(t_wordInPys) * (m_capacity + 1)));
  m_items = static_cast<t_wordInPys**>(heap.Alloc(sizeof(t_wordInPys*) * m_capacity));
  // On a failed allocation everything is zeroed, so Offer and getNextWord then yield nothing.
  if (m_storage == nullptr || m_items == nullptr) {
    m_storage = nullptr;
    m_items = nullptr;
    m_capacity = 0;
    return;
  }
  m_sorter = t_topPSorter<t_wordInPys>(m_items, m_capacity);
  m_free = &m_storage[m_nextStorage++];
}

void t_wordStream::Offer() {
  if (m_free == nullptr) return;
  // A record pushed out or refused by the sorter is reused; otherwise a fresh one is taken, and
  // none is left once storage runs out.
  t_wordInPys* reusable = m_sorter.competeIn(m_free);
  m_heapSize = m_sorter.Count();
  if (reusable != nullptr)
    m_free = reusable;
  else
    m_free = m_nextStorage <= m_capacity ? &m_storage[m_nextStorage++] : nullptr;
}

bool t_wordStream::ReadSys(const t_sysDict& dict, int index, t_wordInPys& w) {
  int textOffset = 0;
  int gramId = 0;
  uint16_t freq = 0;
  bool more = false;
  if (!dict.GetWord(index, textOffset, freq, gramId, more)) return false;
  w.m_index = index;
  w.m_wordId = textOffset;
  w.m_sysId = textOffset;
  // Clamped before narrowing, so a large frequency cannot wrap negative.
  w.m_cost = static_cast<int16_t>(std::min<int>(freq, INT16_MAX));
  w.m_gramId = gramId;
  w.m_more = more;
  w.m_source = kDictSourceSys;
  return true;
}

bool t_wordStream::getNextWord(int16_t& cost, t_pysArc*& arc, int& wordId, int& gramId, e_dictSource& source,
                               int& index, int& sysId) {
  if (m_heapSize <= 0 || m_remaining <= 0) return false;
  t_wordInPys& top = *m_items[0];
  cost = top.m_cost;
  arc = top.m_arc;
  wordId = top.m_wordId;
  gramId = top.m_gramId;
  source = top.m_source;
  index = top.m_index;
  sysId = top.m_sysId;
  // When Advance rewrote the top with its arc's next word, the top stays in place; otherwise the
  // last item moves to the root. Either way the siftDown below restores the order.
  if (!(top.m_more && Advance(top))) {
    m_items[0] = m_items[m_heapSize - 1];
    --m_heapSize;
  }
  if (m_heapSize > 0) n_pHeapDS::siftDown(m_items, 0, m_heapSize);
  --m_remaining;
  return true;
}
