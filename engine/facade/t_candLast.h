// t_candLast: the last committed candidate, kept as context for the next
// pinyin conversion: its pinyin and word (copies in two 258-byte buffers of
// the process), language-model ids, name kind and rank. One process-wide
// record (g_candLast), set at each commit and read by every conversion, on
// the engine's thread only.
#pragma once

#include <cstdint>

class t_candEntry;

struct t_candLast {
  // Room for a 2-byte length and 256 bytes (128 units) of text.
  static constexpr int c_bufBytes = 258;

  const unsigned char* m_lstrPysLast = nullptr;
  const unsigned char* m_lstrCandLast = nullptr;
  int32_t m_idGramLast = 0;
  int32_t m_idGramTail = 0;
  uint8_t m_nameTypeLast = 0;
  uint8_t m_nameRankLast = 0;
  bool m_bValid = false;

  // Forgets every field and empties both buffers.
  void Clear();
  // Copies the entry's word and pinyin into the buffers and takes its ids;
  // when either is missing or does not fit, the record stays as it was.
  bool Set(const t_candEntry& entry);
};

extern t_candLast g_candLast;
