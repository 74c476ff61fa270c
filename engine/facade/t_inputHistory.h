// t_inputHistory: a count of conversions, saturating at 30000. One
// process-wide instance (inputHistorySingleton), engine thread only.
#pragma once

#include <cstdint>

class t_inputHistory {
 public:
  static constexpr int32_t c_max = 30000;
  void inc() {
    if (m_count < c_max) ++m_count;
  }
  int32_t count() const { return m_count; }

 private:
  int32_t m_count = 0;
};

t_inputHistory& inputHistorySingleton();
