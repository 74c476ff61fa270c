/*
 * Decides whether a candidate list is weak enough for a cloud second chance: a fixed-position
 * first candidate covering the judged length counts as plain and must be two characters, and each
 * later entry covering that length must be two characters and not of type 1 or 10.
 */
#include "pinyin/t_cloudJudger.h"

#include "base/lstring.h"

namespace {

// A full-length candidate refuses the second chance unless it is a word of
// exactly two characters.
bool IsTwoCharWord(const t_candEntry* entry) { return n_lstring::GetTcharLen(entry->m_lstrCand) == 2; }

}  // namespace

bool t_cloudJudger::JudgeSecondChance() {
  m_nPlain = 0;
  m_nExcluding = 0;
  if (const t_candEntry* first = m_list.FirstCand(); first != nullptr) {
    if (first->m_freqType == t_candEntry::e_freqFixPos && first->m_cComp == m_judgedLen) {
      ++m_nPlain;
      if (!IsTwoCharWord(first)) return false;
    }
  }
  t_candEntry** entries = nullptr;
  const int n = m_list.CopyOutFreqEntryPtrArray(m_heap, entries);
  for (int i = 0; i < n; ++i) {
    const t_candEntry* e = entries[i];
    if (e->m_cComp < m_judgedLen) break;
    // Clearing the adjusted bit makes an adjusted entry count as its base type.
    const int type = e->m_realType & 0xFF & ~t_candEntry::c_realTypeAdjusted;
    if (type == 0 || type == 4) ++m_nPlain;
    if (type == 1 || type == 10) {
      ++m_nExcluding;
      return false;
    }
    if (!IsTwoCharWord(e)) return false;
  }
  return m_nPlain < 2;
}
