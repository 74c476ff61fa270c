// t_smartFuzzyParams: the thresholds of the smart-fuzzy judge, read at
// dictionary load from the text file "SmartFParams.txt" (format version,
// content version, then "maxUsrHit,maxSysHit,minFirstSysFreq,ratio").
// One process-wide instance (smartFuzzyParamsSingleton); loaded before
// conversions run and read by the conversion thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_path.h"

class t_smartFuzzyParams {
 public:
  static constexpr int32_t c_formatVersion = 20090410;
  static constexpr const char16_t* c_fileName = u"SmartFParams.txt";

  struct t_params {
    t_params(int maxUsrHit, int maxSysHit, short minFirstSysFreq, float ratio)
        : m_maxUsrHit(maxUsrHit), m_maxSysHit(maxSysHit), m_minFirstSysFreq(minFirstSysFreq), m_ratio(ratio) {}
    // Most good user or fix-first candidates on the first page that still
    // allow a second pass.
    int32_t m_maxUsrHit;
    // Most good system candidates on the first page that still allow it.
    int32_t m_maxSysHit;
    // Lowest cost of the first good system candidate that still allows it.
    int16_t m_minFirstSysFreq;
    // Probability ratio the fuzzy candidate must beat.
    float m_ratio;
  };

  t_smartFuzzyParams() = default;

  const t_params& GetParams() const { return m_params; }
  int32_t GetContentVersion() const { return m_contentVersion; }

  // Reads the file at path; a missing file succeeds and changes nothing.
  // Any failure keeps the values in force.
  bool Load(t_error& err, const t_path& path);
  // The same with the current user's "SmartFParams.txt" (none without a
  // user file).
  bool Load(t_error& err);

 private:
  t_params m_params{0, 0, 100, 1.0f};
  int32_t m_contentVersion = c_formatVersion;
};

t_smartFuzzyParams* smartFuzzyParamsSingleton();
