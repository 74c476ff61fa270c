// One quick-input entry as the quick-input table and the usage records hand
// it out: its three-level type, wanted position, two descriptive texts and
// the content (lstrings in a mapped file or on the caller's heap; null when
// absent). Plain data.
#pragma once

#include <cstdint>

// First-level types; 0 to 4 can be listed by type.
enum e_quickTypeL1 : int32_t {
  e_quickSymbol = 0,
  e_quickEmoticon = 1,
  e_quickArt = 2,       // character art
  e_quickDateTime = 3,  // never found by text search; "#" starts a time template
  e_quickPhrase = 4,
};

struct t_quickInputEntry {
  int32_t m_type;
  int32_t m_typeL2;
  int32_t m_typeL3;
  int32_t m_pos;
  const unsigned char* m_text1;
  const unsigned char* m_text2;
  const unsigned char* m_content;
};
