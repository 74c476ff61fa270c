/*
 * Init fixes now, the average, a maximum that only grows, and a mixing weight. CalcGapFreq then
 * picks a target by the gap since a word's time, and MixUsrFreq moves the count that share of the
 * way toward it.
 */
#include "dict/t_usrFreqer.h"

void t_usrFreqer::Init(uint32_t now, int32_t average, int32_t maximum, uint8_t ratio) {
  m_now = static_cast<int32_t>(now);
  m_avg = average;
  if (maximum > m_max) m_max = maximum;
  m_span = m_max - m_avg;
  if (m_span == 0) m_span = 1;
  m_weight = ratio / 255.0 / 2.0;
  m_complement = 1.0 - m_weight;
}

int32_t t_usrFreqer::CalcGapFreq(uint32_t time) {
  m_gap = static_cast<int32_t>(static_cast<uint32_t>(m_now) - time);
  m_weightUsed = m_bWord ? m_weight : m_weight / 2.0;
  // A gap of 64 gives max − span/2. From a gap of 128 the target falls linearly from the average
  // toward 0 at 8192.
  if (m_gap < 128) {
    // 64-bit product, then truncated as the 32-bit arithmetic would give
    // for every value the counts reach.
    m_target = m_max - static_cast<int32_t>(static_cast<int64_t>(m_span) * m_gap / 128);
  } else if (m_gap < 8192) {
    m_target = static_cast<int32_t>(static_cast<int64_t>(m_avg) * (8192 - m_gap) / 8064);
  } else {
    m_target = 0;
  }
  return m_target;
}

int32_t t_usrFreqer::MixUsrFreq(uint16_t freq) {
  m_result = freq + static_cast<int32_t>(m_weightUsed * (static_cast<double>(m_target) - freq));
  return m_result;
}

int32_t t_usrFreqer::CalcUsrFreq(uint16_t freq, uint32_t time) {
  CalcGapFreq(time);
  return MixUsrFreq(freq);
}
