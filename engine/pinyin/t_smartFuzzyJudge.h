// t_smartFuzzyJudge: decides from the first page whether a second conversion
// with fuzzy pinyin is worth running (PreJudge), and picks from that second
// pass the candidate to offer as a tip (PostJudge). Made fresh for each
// conversion on the conversion thread; thresholds from t_smartFuzzyParams.
#pragma once

#include <cstdint>

#include "dict/t_candEntry.h"
#include "pinyin/t_smartFuzzyParams.h"

class t_smartFuzzyJudge {
 public:
  // Judges against the process-wide parameters.
  t_smartFuzzyJudge() : t_smartFuzzyJudge(*smartFuzzyParamsSingleton()) {}
  explicit t_smartFuzzyJudge(const t_smartFuzzyParams& params) : m_params(params) {}

  // Whether to run the second pass over the n entries of the first page.
  bool PreJudge(t_candEntry** entries, int n);
  // The candidate of the second pass to offer, or null.
  t_candEntry* PostJudge(t_candEntry** entries, int n) const;

 private:
  const t_smartFuzzyParams& m_params;
  int32_t m_nUsrHit = 0;
  int32_t m_nSysHit = 0;
  bool m_bSysHit = false;
  int16_t m_firstSysFreq = 10240;
  float m_ratio = 1.0f;
};
