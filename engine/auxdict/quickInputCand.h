// Adds quick-input entries to a conversion's candidate list: the first
// candidate of the first page (the list's fixed-position and ranked parts, in
// rank order) that covers the whole input and is a trigger word of the
// quick-input table brings all its entries, at their wanted positions. Made on the conversion's stack; records go to
// the conversion's heap. Converting thread, caller's lock held.
#pragma once

#include "base/t_heap.h"

class i_candSink;
class t_candEntry;
class t_quickInputDict;

class quickInputCand {
 public:
  quickInputCand(t_heap& heap, i_candSink& list, int inputLength, int firstPageSize)
      : m_heap(heap), m_list(list), m_inputLength(inputLength), m_firstPageSize(firstPageSize) {}

  void setScript(bool on) { m_script = on; }
  // Looks at the process-wide table.
  void Insert(t_candEntry** fix, int fixCount, t_candEntry** freq, int freqCount);
  void Insert(const t_quickInputDict& dict, t_candEntry** fix, int fixCount, t_candEntry** freq, int freqCount);
  int GetInsertedCount() const { return m_inserted; }

 private:
  // Examines the entries in order; false once the search is over.
  bool Examine(const t_quickInputDict& dict, t_candEntry** entries, int count);
  // Adds the entries of the triggers [first, end) for cand; false when the
  // heap ran out.
  bool AddTriggered(const t_quickInputDict& dict, const t_candEntry& cand, int first, int end);

  t_heap& m_heap;
  i_candSink& m_list;
  int m_inputLength;
  int m_examined = 0;
  int m_inserted = 0;
  int m_firstPageSize;
  bool m_script = false;
};
