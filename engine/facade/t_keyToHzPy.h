// One record of the key-to-hanzi log: a typed key string read as a character
// through a fuzzy reading, with the reading's pinyin id. Plain value; any
// thread.
#pragma once

#include <cstdint>

#include "base/t_fileText.h"

struct t_keyToHzPy {
  static constexpr int c_keyUnits = 7;
  static constexpr int c_maxPyId = 439;
  static constexpr const char16_t* c_fileName = u"keyhz.log";
  // Written by the upload side, never by the engine.
  static constexpr const char16_t* c_fileUpload = u"keyhz_u.log";

  char16_t key[c_keyUnits + 1];
  char16_t hz;
  int16_t pyId;

  static int DataSegNumber() { return 3; }
  // Orders by character, then pinyin id, then key (code units).
  int Compare(const t_keyToHzPy& other) const;
  // Field 0 the character (one unit), 1 the pinyin id (decimal, 0 to 439,
  // zero written as "0"), 2 the key (1 to 7 units).
  bool ParseSeg(const char16_t* text, int index);
  // Appends the line "character,pinyin id,key=count".
  void WriteToTxtFile(t_fileTextWrite& writer, int count) const;
};
