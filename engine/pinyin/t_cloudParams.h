// The caller's cloud parameters of one conversion: the request buffer the
// conversion may fill and the factors of the send delay. Owned and filled by
// the caller; the conversion only reads it.
#pragma once

#include <cstdint>

struct t_cloudParams {
  static constexpr int c_requestBytes = 1024;

  unsigned char* m_pRequest = nullptr;  // c_requestBytes bytes; null: no cloud for this conversion
  float m_fExtra = 0;
  int16_t m_delayPerKey = 0;      // in 256ths of the average key interval
  int32_t m_baseDelay = 0;        // ms, composition not ending in initials
  int32_t m_baseDelayTailJp = 0;  // ms, composition ending in initials
  int32_t m_nExtra1 = 0;
  int32_t m_nExtra2 = 0;
};
