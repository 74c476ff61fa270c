// Entry point of the key-to-hanzi log: the key-map learning reports each
// committed character whose key string matched its syllable through a fuzzy
// reading. Conversion thread only, with the global shared-memory lock
// released.
#pragma once

#include <cstdint>

class t_keyHzLoggerWrap {
 public:
  // Counts (key, character, pinyin id) in the process logger; keys longer
  // than 7 units are ignored.
  static void Add(const unsigned char* lstrKey, char16_t hz, int16_t pyId);
};
