/*
 * SetComp binds a composition and builds a per-key table marking capitals. Decorate then acts only
 * when capitals were typed: it points the candidate's text at a heap copy in which letters take
 * the keys typed for their segment.
 */
#include "t_entryDecorator.h"

#include "base/lstring.h"
#include "base/t_heap.h"
#include "dict/t_candEntry.h"

void t_entryDecorator::SetComp(const char16_t* comp, bool capitals) {
  m_comp = comp;
  m_capitals = capitals;
  m_keyTable = nullptr;
  int n = 0;
  if (comp != nullptr)
    while (comp[n] != 0) ++n;
  // At least one byte is requested, so an empty composition still gets a table. A failed
  // allocation turns decoration off, because ShouldDecorateForComp tests the table.
  m_keyTable = static_cast<uint8_t*>(m_heap.Alloc(static_cast<unsigned long>(n > 0 ? n : 1)));
  if (m_keyTable == nullptr) {
    m_capitals = false;
    return;
  }
  for (int i = 0; i < n; ++i) m_keyTable[i] = (comp[i] >= u'A' && comp[i] <= u'Z') ? 1 : 0;
}

void t_entryDecorator::Decorate(t_candEntry& entry) {
  if (m_capitals) ChangeCapsInCand(entry);
}

void t_entryDecorator::ChangeCapsInCand(t_candEntry& entry) {
  if (entry.m_lstrPys == nullptr || entry.m_lstrSegs == nullptr || entry.m_lstrCand == nullptr || m_comp == nullptr)
    return;
  unsigned char* copy = m_heap.LStrDup(entry.m_lstrCand);
  if (copy == nullptr) return;
  int compLength = 0;
  while (m_comp[compLength] != 0) ++compLength;
  const int textLength = n_lstring::GetTcharLen(copy);
  const int segCount = n_lstring::GetTcharLen(entry.m_lstrSegs);
  const char16_t first = n_lstring::UnitAt(copy, 0);
  int start = 0;
  for (int i = 0; i < segCount && i < textLength; ++i) {
    const int end = n_lstring::UnitAt(entry.m_lstrSegs, i);
    // Every non-digit key of the segment is written over character i in turn, so the last such key
    // is the one that stays.
    for (int j = start; j < end && j < compLength; ++j) {
      char16_t* ch = n_lstring::TcharAt(copy, i);
      const bool letter = (*ch >= u'a' && *ch <= u'z') || (first > 0x40 && *ch <= u'Z');
      // Digit keys 2..9 stand for letters; they never replace one.
      if (letter && !(m_comp[j] >= u'2' && m_comp[j] <= u'9')) *ch = m_comp[j];
    }
    start = end;
  }
  entry.m_lstrCand = copy;
}
