/*
 * Cuts a composition by a candidate's cumulative segment ends: a segment runs from the previous
 * end to its own. The lstring form also drops trailing apostrophes before copying the text into
 * the heap.
 */
#include "t_compSegParser.h"

#include "base/lstring.h"
#include "base/t_heap.h"

t_compSegParser::t_compSegParser(const char16_t* comp, const unsigned char* segs)
    : m_comp(comp), m_segs(segs), m_compLength(0), m_segCount(n_lstring::GetTcharLen(segs)) {
  if (comp != nullptr)
    while (comp[m_compLength] != 0) ++m_compLength;
}

const char16_t* t_compSegParser::GetPinyinCompAt(int index, int& length) const {
  if (index <= 0 || index > m_segCount) return nullptr;
  const int end = n_lstring::UnitAt(m_segs, index - 1);
  if (end > m_compLength) return nullptr;
  // With ends 2 and 5, segment 2 starts at key 2 and has length 3.
  const int start = index == 1 ? 0 : n_lstring::UnitAt(m_segs, index - 2);
  length = end - start;
  return start < m_compLength ? m_comp + start : nullptr;
}

unsigned char* t_compSegParser::GetPinyinLstrCompAt(t_heap& heap, int index) const {
  int length = 0;
  const char16_t* text = GetPinyinCompAt(index, length);
  if (text == nullptr) return nullptr;
  while (length > 0 && text[length - 1] == u'\'') --length;
  return length > 0 ? heap.DupStrToLstr(text, length) : nullptr;
}
