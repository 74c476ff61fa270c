// The user frequency normaliser: turns a stored use count and time stamp
// into the frequency a conversion ranks by, pulling the count toward a
// target that falls with the number of learning steps since the last use.
// Each user-dictionary entity owns one, prepared once per conversion; not
// thread-safe (every computation writes its fields).
#pragma once

#include <cstdint>

class t_usrFreqer {
 public:
  t_usrFreqer() = default;

  void Init(uint32_t now, int32_t average, int32_t maximum, uint8_t ratio);
  void SetBWord(bool word) { m_bWord = word; }
  bool GetBWord() const { return m_bWord; }
  // The running maximum back to 1.
  void Clear() { m_max = 1; }

  int32_t CalcUsrFreq(uint16_t freq, uint32_t time);
  // The target for the age of the word (time measured against now).
  int32_t CalcGapFreq(uint32_t time);
  int32_t MixUsrFreq(uint16_t freq);

 private:
  int32_t m_now = 1;
  int32_t m_avg = 1;
  int32_t m_max = 1;
  int32_t m_span = 1;
  double m_weight = 0.25;
  double m_complement = 0.75;
  bool m_bWord = false;
  int32_t m_gap = 0;
  double m_weightUsed = 0;
  int32_t m_target = 0;
  int32_t m_result = 0;
};
