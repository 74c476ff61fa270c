/*
 * Keeps two slots that are written in turn. add fills m_slots[m_next] and flips m_next. get maps
 * index 0 and 1 back to the newer and older slot. clear forgets both.
 */
#include "facade/t_submittedUsrWord.h"

#include "base/lstring.h"
#include "base/t_singleton.h"

t_submittedUsrWord& t_submittedUsrWord::Instance() {
  return t_singleton<t_submittedUsrWord>::Get([] { return new t_submittedUsrWord(); });
}

void t_submittedUsrWord::add(const unsigned char* pys, const unsigned char* word) {
  if (pys == nullptr || word == nullptr) return;
  t_slot& slot = m_slots[m_next];
  // When a copy fails, m_next and m_count stay as they were, so the pair is not counted as stored.
  if (!n_lstring::Copy(slot.pys, sizeof(slot.pys), pys)) return;
  if (!n_lstring::Copy(slot.word, sizeof(slot.word), word)) return;
  // m_next flips between 0 and 1, and m_count stops at 2.
  m_next = 1 - m_next;
  if (m_count < 2) ++m_count;
}

bool t_submittedUsrWord::get(const unsigned char*& pys, const unsigned char*& word, int index) const {
  pys = word = nullptr;
  if (index < 0 || index >= m_count) return false;
  // The most recent pair sits in the slot before the one written next.
  const t_slot& slot = m_slots[index == 0 ? 1 - m_next : m_next];
  pys = slot.pys;
  word = slot.word;
  return true;
}

// Returns to the state after construction: the slot bytes stay, but get cannot reach them while
// m_count is 0.
void t_submittedUsrWord::clear() { m_count = m_next = 0; }
