// t_unSubmittedUsrWord: the learn record of the facade: the one committed
// word or string whose learning is pending, with how often the same word was
// recorded in a row and the counter times of that run. One process-wide
// instance (g_lastWord), used on the engine's thread only.
#pragma once

#include <cstdint>

#include "base/n_byteCoding.h"

class t_unSubmittedUsrWord {
 public:
  static constexpr int c_wordUnits = 256;
  static constexpr int c_pysBytes = 512;  // lstring buffer: 2-byte length, 510 bytes of ids

  t_unSubmittedUsrWord();

  // Counter value of the pending word; -1 when nothing is pending.
  int64_t m_pendingTime = -1;
  int64_t m_freq = 1000000;
  char16_t m_word[c_wordUnits + 1] = {};
  // Syllable ids as an lstring; length 0 marks a string without pinyin,
  // whose preparation time (32-bit time_t) follows the zero length.
  unsigned char m_pys[c_pysBytes] = {};
  uint32_t m_dictName = 1;
  int32_t m_repeat = 0;
  int64_t m_repeatTimes[3] = {};

  bool IsPending() const { return m_pendingTime > 0; }
  void ClearPending() { m_pendingTime = -1; }
  int PysLen() const { return n_byteCoding::Get16(m_pys); }

  // Counts one more learn of the current run at counter time t: the first
  // three times are kept, then always the three most recent, oldest first.
  void AddLearnTickle(int64_t t);
  // The first of the kept times, -1 when the run is empty.
  int64_t GetLastLearnTickle() const { return m_repeat == 0 ? -1 : m_repeatTimes[0]; }

  // The string's stored time_t (pinyin length 0 only).
  int32_t GetStringTime() const;
  void SetStringTime(int32_t t);

  // Whole milliseconds from counter time `from` to `to`.
  int64_t ElapsedMs(int64_t from, int64_t to) const { return m_freq > 0 ? 1000 * (to - from) / m_freq : 0; }
};

extern t_unSubmittedUsrWord g_lastWord;
