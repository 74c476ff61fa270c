/*
 * Sets, clears and tests the adjusted bit on candidate records, and turns the first marked entry
 * of a page into a one-bit mask.
 */
#include "pinyin/n_adjustMask.h"

namespace n_adjustMask {

void SetEntryAsAdjusted(t_candEntry* entry) { entry->m_realType |= t_candEntry::c_realTypeAdjusted; }

void ClearEntryAdjust(t_candEntry* entry) { entry->m_realType &= ~t_candEntry::c_realTypeAdjusted; }

bool IsEntryAdjusted(const t_candEntry* entry) { return (entry->m_realType & t_candEntry::c_realTypeAdjusted) != 0; }

void FindAdjustEntryForMask(t_candEntry** entries, int count, uint16_t& mask) {
  mask = 0;
  uint16_t bit = 1;
  // Bit i stands for entries[i], and the search stops at the first marked entry, so later marks
  // stay set. A marked entry at index 2 gives mask 0x0004.
  for (int i = 0; i < count; ++i, bit = static_cast<uint16_t>(bit << 1)) {
    if (entries[i] == nullptr || !IsEntryAdjusted(entries[i])) continue;
    mask |= bit;
    ClearEntryAdjust(entries[i]);
    return;
  }
}

}  // namespace n_adjustMask
