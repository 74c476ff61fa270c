/*
 * Insert clamps both lists to the first page and resets the examined count. Examine then walks the
 * fixed-position list and, if the search is still open, the ranked list. The first candidate whose
 * composed length equals the input and whose text has triggers in the table hands them to
 * AddTriggered. AddTriggered builds heap entries and adds them at their table positions, and once
 * anything is inserted the search ends.
 */
#include "auxdict/quickInputCand.h"

#include <algorithm>

#include "auxdict/t_quickInputDict.h"
#include "base/lstring.h"
#include "dict/i_candSink.h"
#include "dict/t_candEntry.h"

namespace {

// Counted across both lists; empty slots and fixed-position entries placed at 11 or later are
// skipped without counting.
constexpr int c_maxExamined = 10;
constexpr int c_showUnits = 18;

// The display text of a content: its units before the first line break, at
// most 18, and "⋯", when it breaks or is longer; null otherwise.
const unsigned char* ShortShow(t_heap& heap, const unsigned char* content) {
  const int units = n_lstring::GetTcharLen(content);
  int cut = 0;
  while (cut < units && cut < c_showUnits && n_lstring::UnitAt(content, cut) != u'\n' &&
         n_lstring::UnitAt(content, cut) != u'\r')
    ++cut;
  // No break within at most 18 units means no separate display text: a 5-unit content gives null,
  // a 30-unit one shows its first 18 units and the ellipsis.
  if (cut == units) return nullptr;
  char16_t text[c_showUnits + 1];
  for (int i = 0; i < cut; ++i) text[i] = n_lstring::UnitAt(content, i);
  text[cut] = u'⋯';
  return heap.DupStrToLstr(text, cut + 1);
}

}  // namespace

void quickInputCand::Insert(t_candEntry** fix, int fixCount, t_candEntry** freq, int freqCount) {
  Insert(*t_quickInputDict::Instance(), fix, fixCount, freq, freqCount);
}

void quickInputCand::Insert(const t_quickInputDict& dict, t_candEntry** fix, int fixCount, t_candEntry** freq,
                            int freqCount) {
  fixCount = std::min(fixCount, m_firstPageSize);
  freqCount = std::min(freqCount, m_firstPageSize);
  if (freqCount <= 0 && fixCount <= 0) return;
  if (dict.GetBasePtr() == nullptr) return;
  m_examined = 0;
  // The ranked list is looked at only when the fixed list neither inserted anything nor passed the
  // examined limit.
  if (Examine(dict, fix, fixCount)) Examine(dict, freq, freqCount);
}

bool quickInputCand::Examine(const t_quickInputDict& dict, t_candEntry** entries, int count) {
  for (int i = 0; i < count && m_inserted == 0; ++i) {
    const t_candEntry* cand = entries[i];
    if (cand == nullptr) continue;
    if (cand->m_freqType == t_candEntry::e_freqFixPos && cand->m_fixPos >= 11) continue;
    if (++m_examined > c_maxExamined) return false;
    if (cand->m_cComp != m_inputLength) continue;
    int first = 0;
    int end = 0;
    dict.FindTriggers(cand->m_lstrCand, first, end);
    if (first == end) continue;
    AddTriggered(dict, *cand, first, end);
    // A heap that ran out before the first entry lets the search go on.
    if (m_inserted > 0) return false;
  }
  return m_inserted == 0;
}

bool quickInputCand::AddTriggered(const t_quickInputDict& dict, const t_candEntry& cand, int first, int end) {
  for (int t = first; t < end; ++t) {
    t_error err;
    t_quickInputEntry quick{};
    const int index = dict.TriggerData(t);
    if (!dict.GetByDataIndex(err, index, quick)) continue;
    auto* entry = m_heap.New<t_candEntry>();
    const unsigned char* content = t_quickInputDict::ContentNow(m_heap, quick);
    // Running out of heap ends this candidate's triggers; entries already added stay in the list.
    if (entry == nullptr || content == nullptr) return false;
    quick.m_content = content;
    entry->m_lstrCand = quick.m_content;
    if (quick.m_type == e_quickArt) {
      entry->m_lstrShow = m_heap.strCombine(u"字符画：", 4, cand.m_lstrCand);
    } else {
      entry->m_lstrShow = ShortShow(m_heap, quick.m_content);
    }
    entry->m_cComp = cand.m_cComp;
    entry->m_bWord = n_lstring::GetCBLen(quick.m_content) > 2;
    entry->m_iQuickData = static_cast<int16_t>(index);
    // The table entry's own position, so the sink places it there.
    entry->m_fixPos = quick.m_pos;
    entry->m_freqType = t_candEntry::e_freqFixPos;
    entry->m_realType = 13;
    entry->m_quickTypeL1 = quick.m_type;
    entry->m_sysFreq = 30000;
    entry->m_szScript = m_script ? u"-快捷输入" : nullptr;
    bool deleted = false;
    m_list.AddFixPosWord(entry, deleted);
    ++m_inserted;
  }
  return true;
}
