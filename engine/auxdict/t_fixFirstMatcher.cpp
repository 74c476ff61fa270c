/*
 * Finds one input by binary search over the sorted items, then copies that item's word, pinyin and
 * segmentation strings onto the caller's heap.
 */
#include "auxdict/t_fixFirstMatcher.h"

#include "base/n_dictAlgorithm.h"

t_fixFirstMatcher::t_result* t_fixFirstMatcher::Match(const char16_t* key) {
  if (key == nullptr || key[0] == 0) return nullptr;
  const t_fixFirstDataHeader& h = m_image;
  int pos = 0;
  if (!n_dictAlgorithm::BinFindPos(h.Items(), 0, h.m_count - 1, key, t_fixCompComparer(h.Store()), pos)) return nullptr;
  const t_fixFirstItemIndex& item = h.Items()[pos];
  auto* result = m_heap.New<t_result>();
  if (result == nullptr) return nullptr;
  result->m_word = m_heap.LStrDup(h.Store() + item.m_word);
  result->m_pys = m_heap.LStrDup(h.Store() + item.m_pys);
  result->m_segs = m_heap.LStrDup(h.Store() + item.m_segs);
  // If any of the three copies fails, the lookup gives null, as if there were no pin.
  if (result->m_word == nullptr || result->m_pys == nullptr || result->m_segs == nullptr) return nullptr;
  return result;
}
