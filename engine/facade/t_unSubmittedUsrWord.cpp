/*
 * Sets the counter frequency and gives the pending learn record its repeat-time bookkeeping and
 * the time stamp stored inside its pinyin buffer.
 */
#include "facade/t_unSubmittedUsrWord.h"

#include <cstring>

#include "base/ZVos.h"
#include "base/n_byteCoding.h"

t_unSubmittedUsrWord::t_unSubmittedUsrWord() {
  int64_t freq = 0;
  // When the query fails or gives zero, the default of 1,000,000 stays.
  if (ZVQueryPerformanceFrequency(&freq) && freq > 0) m_freq = freq;
}

void t_unSubmittedUsrWord::AddLearnTickle(int64_t t) {
  // For calls one to three, the time goes to slot m_repeat. After that the array shifts left, so
  // with times t1 to t4 it holds t2, t3, t4.
  if (m_repeat <= 2) {
    m_repeatTimes[m_repeat < 0 ? 0 : m_repeat] = t;
  } else {
    m_repeatTimes[0] = m_repeatTimes[1];
    m_repeatTimes[1] = m_repeatTimes[2];
    m_repeatTimes[2] = t;
  }
  ++m_repeat;
}

// The time sits at offset 2, right after the lstring's two-byte length.
int32_t t_unSubmittedUsrWord::GetStringTime() const { return n_byteCoding::GetS32(m_pys + 2); }

void t_unSubmittedUsrWord::SetStringTime(int32_t t) { n_byteCoding::SetS32(m_pys + 2, t); }
