// The cloud verdict of one conversion: whether a request for the cloud was
// built into the caller's buffer and how long to wait before sending it.
// Owned by the caller, written by the conversion.
#pragma once

#include <cstdint>

struct t_cloudJudgeResult {
  bool m_bRequest = false;
  int32_t m_nDelayMs = 0;
};
