/*
 * Clears a candidate record's optional data, tests for a prime name, and merges a duplicate's data
 * into the surviving record without overwriting what it already has.
 */
#include "dict/t_candEntry.h"

void t_candEntry::SetNoFreq() {
  m_lstrSegs = nullptr;
  m_lstrPys = nullptr;
  m_szScript = nullptr;
  m_nametype = 0;
  m_idGram = 0;
  m_freqType = e_freqNone;
  m_realType = e_freqNone;
}

bool t_candEntry::IsPrimeName() const {
  // Masking 0x40 lets real type 9 match with or without that bit; the low bit is read from
  // m_wordPower, which shares its storage with m_userFreq and m_bPrimeName.
  return (m_realType & ~0x40) == 9 && m_nametype == 64 && (m_wordPower & 1) != 0;
}

void t_candEntry::AbsorbInfoFromSameCand(const t_candEntry& other) {
  if (m_idGram == 0) m_idGram = other.m_idGram;
  // Name kinds compare as signed bytes: 128 ranks below none.
  if (static_cast<int8_t>(m_nametype) < static_cast<int8_t>(other.m_nametype)) {
    m_nametype = other.m_nametype;
    // namerank is taken together with the name kind it belongs to.
    namerank = other.namerank;
  }
  if (m_lstrPys == nullptr) {
    m_lstrPys = other.m_lstrPys;
    // Segments are taken with the reading only when both records cover the same number of
    // components.
    if (m_cComp == other.m_cComp) m_lstrSegs = other.m_lstrSegs;
  }
}
