/*
 * Measures the gaps between key presses and keeps their average in milliseconds, blended 9:1 with
 * the value stored in microseconds. Init must run first, then StartNew and Press for each
 * composition, and SaveToEnv before env is saved.
 */
#include "pinyin/t_keyPressSpeedStat.h"

#include "base/ZVos.h"
#include "base/t_singleton.h"
#include "users/envKeys.h"
#include "users/t_env.h"

t_keyPressSpeedStat& KeyPressStatInstance() { return t_singleton<t_keyPressSpeedStat>::Get(); }

void t_keyPressSpeedStat::Init(const t_env& env) {
  const unsigned int stored = env.GetValueDword(DWORD_PKETMS);
  m_storedAvg = stored / 1000.0;
  m_avgMs = stored != 0 ? static_cast<int32_t>(stored / 1000) : c_defaultMs;
  m_count = 0;
  m_total = 0;
}

void t_keyPressSpeedStat::StartNew() { StartNewAt(ZVGetTickCount()); }
void t_keyPressSpeedStat::Press() { PressAt(ZVGetTickCount()); }

void t_keyPressSpeedStat::StartNewAt(uint32_t now) {
  if (m_count > 0) {
    const double x = m_total / m_count;
    // The counts are not cleared here, so x averages every interval since Init; a stored 200 ms
    // and a measured 150 ms give 195.
    m_avgMs = static_cast<int32_t>(m_storedAvg > 0 ? 0.9 * m_storedAvg + 0.1 * x : x);
  }
  m_lastPress = now;
}

void t_keyPressSpeedStat::PressAt(uint32_t now) {
  // Unsigned subtraction keeps the gap right across a tick wrap; gaps of 1000 ms or more, and zero
  // gaps, are not counted.
  const auto d = static_cast<int32_t>(now - m_lastPress);
  m_lastPress = now;
  if (d > 0 && d < c_maxIntervalMs) {
    ++m_count;
    m_total += d;
  }
}

void t_keyPressSpeedStat::SaveToEnv(t_env& env) const {
  if (m_count < c_minSaved) return;
  const double a = m_total / m_count;
  const unsigned int m = env.GetValueDword(DWORD_PKETMS);
  // Blended in microseconds: a measured 150 ms over a stored 200000 gives 15000 + 180000 = 195000.
  const double value = m != 0 ? a * 1000 * 0.1 + m * 0.9 : a * 1000;
  env.SetValueDword(DWORD_PKETMS, static_cast<unsigned int>(value));
}
