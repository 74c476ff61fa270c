/*
 * Decides whether a conversion sends a cloud request: the network is serialised into the caller's
 * buffer and, only on success, the send delay is derived from the average key interval.
 */
#include "pinyin/n_cloudRequest.h"

#include "pinyin/t_keyPressSpeedStat.h"
#include "pinyin/t_pyNetSerializer.h"

void prepareForCloud(const t_pyNetwork& net, const char16_t* composition, const t_cloudParams& params,
                     t_cloudJudgeResult& verdict) {
  verdict.m_bRequest = false;
  if (params.m_pRequest == nullptr) return;
  t_pyNetSerializer serializer(net, composition);
  const int length = serializer.CalcSerializedLength();
  // An empty network, one of c_requestBytes or more, or a failed write sends nothing.
  if (length > 0 && length < t_cloudParams::c_requestBytes &&
      serializer.SerializeTo(params.m_pRequest, t_cloudParams::c_requestBytes))
    verdict.m_bRequest = true;
  if (verdict.m_bRequest) verdict.m_nDelayMs = CalcCloudDelay(net.IsTailJP(), params);
}

int32_t CalcCloudDelay(bool bTailJp, const t_cloudParams& params) {
  return CalcCloudDelayForInterval(KeyPressStatInstance().GetAvgElapseMS(), bTailJp, params);
}

int32_t CalcCloudDelayForInterval(int32_t avgIntervalMs, bool bTailJp, const t_cloudParams& params) {
  // m_delayPerKey is a factor in 256ths: a 200 ms interval with factor 128 gives 100, then the
  // base delay is added, and a negative sum clamps to 0.
  const int64_t perKey = static_cast<int64_t>(avgIntervalMs) * params.m_delayPerKey / 256;
  const int64_t delay = perKey + (bTailJp ? params.m_baseDelayTailJp : params.m_baseDelay);
  return delay < 0 ? 0 : static_cast<int32_t>(delay);
}
