// t_compSegParser: cuts a composition into the parts named by a candidate's
// segment ends (m_lstrSegs), so that the keys typed for each syllable can be
// looked at. Points into the caller's texts and owns nothing; one thread.
#pragma once

#include <cstdint>

class t_heap;

class t_compSegParser {
 public:
  // comp: zero-terminated composition, or null; segs: segment lstring, or null.
  t_compSegParser(const char16_t* comp, const unsigned char* segs);

  // The composition from the start of 1-based segment `index`, with the
  // segment's length in `length`; null for no such segment or one ending
  // past the composition.
  const char16_t* GetPinyinCompAt(int index, int& length) const;
  // The segment's text without trailing apostrophes as a new heap lstring;
  // null when there is no such segment or only apostrophes.
  unsigned char* GetPinyinLstrCompAt(t_heap& heap, int index) const;

 private:
  const char16_t* m_comp;
  const unsigned char* m_segs;
  int m_compLength;
  int m_segCount;
};
