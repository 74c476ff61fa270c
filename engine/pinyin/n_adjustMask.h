// The adjusted mark of candidates made from a corrected composition (bit
// 0x80 of the low byte of m_realType) and the 16-bit adjust mask that tells
// the input method which returned candidate is the corrected one. Pure
// functions over candidate records; conversion thread.
#pragma once

#include <cstdint>

#include "dict/t_candEntry.h"

namespace n_adjustMask {

void SetEntryAsAdjusted(t_candEntry* entry);
void ClearEntryAdjust(t_candEntry* entry);
bool IsEntryAdjusted(const t_candEntry* entry);

// mask = the bit of the first adjusted entry among entries[0..count), whose
// mark is cleared; 0 when there is none or it lies at index 16 or later.
void FindAdjustEntryForMask(t_candEntry** entries, int count, uint16_t& mask);

}  // namespace n_adjustMask
