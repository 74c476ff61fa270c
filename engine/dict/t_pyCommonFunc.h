// Static look-ups over pinyin ids that need no table object: the binary
// search of a syllable or letter text in a record array laid out as in
// ruzu_py.bin, and the tests telling syllable ids from letter ids. Stateless;
// any thread.
#pragma once

#include <cstdint>

#include "dict/t_pyBinHeader.h"

class t_pyCommonFunc {
 public:
  // Searches text in the section its first unit selects (a..z syllables,
  // A..Z letters). Found: true with the id. Not found: false with id set to
  // the insertion point, or -1 when the text is 8 units or longer or starts
  // with anything else. `count` is not used: the sections are fixed.
  static bool GetPyId(const char16_t* text, int16_t& id, const t_pyBinRecord* records, int32_t count);
  // 0 for a..z, 1 for A..Z, -1 otherwise.
  static int GetSectionId(const char16_t* text);
  static bool IsEngPyArc(int32_t id) { return id >= 413 && id <= 438; }
  static bool IsHzPyArc(int32_t id) { return id >= 0 && id <= 412; }
  // Over the ids of a pinyin-id lstring: all letters (true when empty) / any letter.
  static bool IsPureEngPys(const unsigned char* pys);
  static bool HasEngPys(const unsigned char* pys);
  // Unit-by-unit order of two zero-terminated texts: <0, 0 or >0.
  static int CompareText(const char16_t* a, const char16_t* b);
  // The invariants look-ups rely on, over all 439 records: every text ends
  // within its 8 units; syllable texts are non-empty runs of a..z, letter
  // texts start with A..Z and go on in ASCII letters; each section is
  // strictly ascending.
  static bool CheckRecords(const t_pyBinRecord* records);
};
