// t_pyInjector: decorates a filled page of candidates with pinyin tips: a
// candidate whose (reading, word) is a known mistaken reading shows the
// table's tip, and at most one candidate of the whole list reached through
// fuzzy pinyin shows each fuzzily typed character followed by the syllable
// in parentheses, like "字(zhi)". Holds nothing; conversion thread only,
// under the caller's shared-memory lock.
#pragma once

#include <cstdint>
#include <functional>

#include "base/t_heap.h"
#include "dict/t_candEntry.h"
#include "pinyin/t_convertPyParams.h"

class t_lockerMemSharable;
class t_pyTip;

class t_pyInjector {
 public:
  // Whether the typed letters (an lstring key) reach the pinyin id only as
  // a fuzzy reading.
  using t_fuzzyTest = std::function<bool(const uint8_t* key, int pinyinId)>;

  // Decorates count entries whose list positions start at first; fuzzyPos
  // is the list position of the candidate carrying the fuzzy tip (1,000,000
  // for none yet). Uses the process's tip table and key map. Returns count.
  int InjectCorrectPy(t_lockerMemSharable& lock, t_heap& heap, const t_convertPyParams& params, t_candEntry** entries,
                      int count, int first, int& fuzzyPos);
  // The same over a given tip table (null: none) and fuzzy test.
  int Inject(t_lockerMemSharable& lock, t_heap& heap, const t_convertPyParams& params, t_candEntry** entries, int count,
             int first, int& fuzzyPos, t_pyTip* tips, const t_fuzzyTest& isFuzzy);

  // A heap copy of the entry with its display text replaced; null when the
  // heap is exhausted.
  static t_candEntry* ChangeLstrShow(t_heap& heap, const t_candEntry* entry, const uint8_t* show);
  // The fuzzy tip text of one candidate, or null when no character was
  // typed fuzzily (or the heap is exhausted).
  static unsigned char* MakeMohuTip(t_heap& heap, const char16_t* composition, const t_candEntry* entry,
                                    const t_fuzzyTest& isFuzzy);
};
