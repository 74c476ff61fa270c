// The cloud request of a conversion: serialises the syllable network into
// the caller's request buffer and computes how long the input method waits
// before sending it, so that a fast typist does not send one per key.
// Conversion thread only.
#pragma once

#include <cstdint>

#include "pinyin/t_cloudJudgeResult.h"
#include "pinyin/t_cloudParams.h"
#include "pinyin/t_pyNetwork.h"

// Clears m_bRequest; when the network serialises to 1..1023 bytes, writes it
// into m_pRequest, sets m_bRequest and the send delay.
void prepareForCloud(const t_pyNetwork& net, const char16_t* composition, const t_cloudParams& params,
                     t_cloudJudgeResult& verdict);

// Send delay in ms from the process's average key interval.
int32_t CalcCloudDelay(bool bTailJp, const t_cloudParams& params);
// The same for a given average key interval in ms.
int32_t CalcCloudDelayForInterval(int32_t avgIntervalMs, bool bTailJp, const t_cloudParams& params);
