#include "facade/t_unSubmittedUsrWord.h"

#include <cstring>

#include "base/ZVos.h"

t_unSubmittedUsrWord::t_unSubmittedUsrWord() {
  int64_t freq = 0;
  if (ZVQueryPerformanceFrequency(&freq) && freq > 0) m_freq = freq;
}

void t_unSubmittedUsrWord::AddLearnTickle(int64_t t) {
  if (m_repeat <= 2) {
    m_repeatTimes[m_repeat < 0 ? 0 : m_repeat] = t;
  } else {
    m_repeatTimes[0] = m_repeatTimes[1];
    m_repeatTimes[1] = m_repeatTimes[2];
    m_repeatTimes[2] = t;
  }
  ++m_repeat;
}

int32_t t_unSubmittedUsrWord::GetStringTime() const {
  const unsigned char* p = m_pys + 2;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void t_unSubmittedUsrWord::SetStringTime(int32_t t) {
  const auto v = static_cast<uint32_t>(t);
  unsigned char* p = m_pys + 2;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
