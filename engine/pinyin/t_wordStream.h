// The common part of the word extractors: a bounded set of candidate words,
// one per syllable-string arc of a bundle, handed out cheapest first through
// a binary min-heap; a taken word is replaced by the next word of its arc.
// Storage comes from the conversion heap; a stack object of one conversion.
#pragma once

#include <cstdint>

#include "pinyin/t_topPSorter.h"
#include "pinyin/t_wordInPys.h"

class t_heap;
class t_sysDict;
struct t_pysBundle;

class t_wordStream {
 public:
  t_wordStream(const t_wordStream&) = delete;
  t_wordStream& operator=(const t_wordStream&) = delete;

  // The next cheapest word; false when none is left or the requested number
  // of words was given.
  bool getNextWord(int16_t& cost, t_pysArc*& arc, int& wordId, int& gramId, e_dictSource& source, int& index,
                   int& sysId);
  // Candidates held (live when above 0).
  int Count() const { return m_heapSize; }

 protected:
  t_wordStream(t_heap& heap, int wanted, const t_pysBundle& bundle);
  ~t_wordStream() = default;

  // The record to build the next candidate in; null when there is no storage.
  t_wordInPys* FreeRecord() { return m_free; }
  // Lets the candidate built in FreeRecord compete for a place.
  void Offer();
  // Steps the top word to the next word of its arc; false when the arc has
  // none left (the word is then dropped from the heap).
  virtual bool Advance(t_wordInPys& top) = 0;

  // Reads system-dictionary entry index into w (source 1); false when the
  // dictionary has no such entry.
  static bool ReadSys(const t_sysDict& dict, int index, t_wordInPys& w);

  const t_pysBundle& m_bundle;

 private:
  int32_t m_capacity = 0;
  int32_t m_remaining = 0;
  t_wordInPys* m_storage = nullptr;
  t_wordInPys** m_items = nullptr;
  // Orders the candidates while they are offered.
  t_topPSorter<t_wordInPys> m_sorter{nullptr, 0};
  int32_t m_heapSize = 0;
  int32_t m_nextStorage = 0;
  t_wordInPys* m_free = nullptr;
};
