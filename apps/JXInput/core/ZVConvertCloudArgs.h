// The cloud parameters and verdict a conversion through the engine's
// entrance is called with: a request area of its own and the fixed delays
// of a keystroke's conversion. Shared by the pinyin and English engines.
#pragma once

#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_cloudParams.h"

struct ZVConvertCloudArgs {
  unsigned char workArea[t_cloudParams::c_requestBytes] = {};
  t_cloudParams params;
  t_cloudJudgeResult verdict;

  ZVConvertCloudArgs() {
    params.m_pRequest = workArea;
    params.m_fExtra = 0.5f;
    params.m_delayPerKey = 128;
    params.m_baseDelay = 150;
    params.m_baseDelayTailJp = 500;
    params.m_nExtra1 = 6;
    params.m_nExtra2 = 2;
    verdict.m_bRequest = false;
    verdict.m_nDelayMs = 300;
  }
  // The parameters point into the object itself.
  ZVConvertCloudArgs(const ZVConvertCloudArgs&) = delete;
  ZVConvertCloudArgs& operator=(const ZVConvertCloudArgs&) = delete;
};
