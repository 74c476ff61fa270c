// Draws, cheapest first, the system-dictionary words of one bundle that carry
// person-name information, for the person-name lattice. A stack object of
// one conversion, under the caller's lock.
#pragma once

#include "pinyin/t_wordStream.h"

class t_lockerMemSharable;

class t_nameExtractor final : public t_wordStream {
 public:
  t_nameExtractor(t_lockerMemSharable& lock, int wanted, const t_pysBundle& bundle, t_heap& heap);

 private:
  // Reads entries from index on until one carries name information.
  bool readNamed(int index, t_wordInPys& w);
  bool Advance(t_wordInPys& top) override { return readNamed(top.m_index + 1, top); }

  const t_sysDict& m_sysDict;
  // Held for the life of the stream: the caller's lock over the shared
  // dictionary memory the entries are read from.
  [[maybe_unused]] t_lockerMemSharable& m_lock;
};
