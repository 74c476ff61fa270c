// The consistency mark of stored user words: a 16-bit hash of the pinyin
// ids and the word gives, for a word's flags, the good and the bad mark
// (bit 4 set, bit 3 from the hash or against it). A word whose flags equal
// the bad mark exactly is rubbish and is dropped at load. Pure functions;
// any thread.
#pragma once

#include <cstdint>

struct t_pyWordMarks {
  uint16_t good;
  uint16_t bad;
};

// word: zero-terminated text; pys: pinyin-id lstring.
t_pyWordMarks GetPyWordHash(const char16_t* word, const unsigned char* pys, uint16_t flags);
// word as an lstring; a word of more than 255 units has no marks (both 0).
t_pyWordMarks GetPyWordHash(const unsigned char* wordLstr, const unsigned char* pys, uint16_t flags);
bool IsRubbishWord(const char16_t* word, const unsigned char* pys, uint16_t flags);
bool IsRubbishWord(const unsigned char* wordLstr, const unsigned char* pys, uint16_t flags);
int getRandNum();
