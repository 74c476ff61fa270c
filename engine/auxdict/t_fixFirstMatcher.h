// Finds the pin of an input in a fix-first image whose items the loader has
// checked, copying its strings to the caller's heap so that the result
// outlives a rebuild or growth of the image. The caller holds the lock
// that guards the image while matching.
#pragma once

#include "auxdict/t_fixFirstDataHeader.h"
#include "base/t_heap.h"

class t_fixFirstMatcher {
 public:
  struct t_result {
    const unsigned char* m_word;
    const unsigned char* m_pys;
    const unsigned char* m_segs;
  };

  t_fixFirstMatcher(t_heap& heap, const t_fixFirstDataHeader& image) : m_heap(heap), m_image(image) {}

  // The pin of exactly key, on the heap; null when there is none (an empty
  // key matches nothing) or the heap has no room.
  t_result* Match(const char16_t* key);

 private:
  t_heap& m_heap;
  const t_fixFirstDataHeader& m_image;
};
