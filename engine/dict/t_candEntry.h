// t_candEntry: one candidate of a conversion, as every candidate source
// makes it and the candidate list ranks it. Records live in the arena of the
// conversion that made them and are never freed one by one; the lstrings
// they point to live in the same arena or in a dictionary image that stays
// mapped while the candidates are used, so a record owns nothing. Used on the
// converting thread only.
#pragma once

#include <cstdint>

class t_candEntry {
 public:
  // Ranking scales (m_freqType).
  enum e_freqType : int32_t {
    e_freqCost = 0,    // m_sysFreq as a cost, smaller first
    e_freqUser = 1,    // m_userFreq, larger first, above the others
    e_freqFixPos = 2,  // fixed position m_fixPos
    e_freqWeight = 3,  // m_sysFreq as a weight, larger first
    e_freqNone = 11,   // no frequency
  };
  static constexpr int32_t c_realTypeAdjusted = 0x80;

  t_candEntry() = default;

  // Drops reading, segments, annotation, name kind and gram id; no frequency.
  void SetNoFreq();
  void SetCandShow(const unsigned char* cand, const unsigned char* show) {
    m_lstrCand = cand;
    m_lstrShow = show;
  }
  bool IsPrimeName() const;
  // Called on the surviving record when another carries the same word:
  // takes what this one lacks (gram id, a stronger name kind, a reading).
  void AbsorbInfoFromSameCand(const t_candEntry& other);

  const unsigned char* m_lstrCand = nullptr;
  const unsigned char* m_lstrShow = nullptr;
  const unsigned char* m_lstrPys = nullptr;
  const unsigned char* m_lstrSegs = nullptr;
  int32_t m_cComp = 0;
  bool m_bWord = false;
  bool m_bRawTop = false;
  int32_t m_idGram = 0;
  int32_t m_idGramLastWord = 0;
  double m_prPos = 0.0;
  int32_t m_fixPos = 0;
  int16_t m_posGate = 0;
  int32_t m_freqType = 0;
  int32_t m_realType = 0;
  union {
    int32_t m_zuciInfo = 0;
    int32_t m_caAdjust;
  };
  const char16_t* m_szScript = nullptr;
  uint8_t m_nametype = 0;
  int32_t m_cloudState = 0;
  union {
    int32_t m_wordPower = 0;
    int32_t m_userFreq;
    int32_t m_quickTypeL1;
    bool m_bPrimeName;
  };
  union {
    int16_t m_cellPower = 0;
    int16_t m_sysFreq;
  };
  union {
    int16_t m_iQuickData = 0;
    uint8_t namerank;
  };
  const unsigned char* m_lstrExtInfo = nullptr;
};
