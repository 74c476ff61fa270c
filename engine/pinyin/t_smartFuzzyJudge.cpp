/*
 * Decides on the first candidate page whether a fuzzy reading is shown. PreJudge counts confident
 * user and system hits and stores the first system frequency and the ratio. PostJudge relies on
 * that state: it picks the first candidate whose shown text differs from its text, then checks it
 * against the ratio.
 */
#include "pinyin/t_smartFuzzyJudge.h"

#include <cmath>

#include "base/lstring.h"

namespace {

// A candidate the first page is confident about.
bool IsGood(const t_candEntry* e) { return e->m_prPos >= 1.0; }

// Each unit of cost stands for a factor 0.985 of probability.
constexpr double c_costBase = 0.985;

}  // namespace

bool t_smartFuzzyJudge::PreJudge(t_candEntry** entries, int n) {
  // A long first word is already a confident reading.
  if (n > 0 && n_lstring::GetCBLen(entries[0]->m_lstrCand) > 10) return false;
  for (int i = 0; i < n; ++i) {
    const t_candEntry* e = entries[i];
    if (!IsGood(e)) continue;
    if (e->m_realType == 1 || e->m_realType == 10) {
      ++m_nUsrHit;
    } else if (e->m_realType == 0) {
      ++m_nSysHit;
      if (!m_bSysHit) {
        m_bSysHit = true;
        m_firstSysFreq = e->m_sysFreq;
      }
    }
  }
  const t_smartFuzzyParams::t_params& p = m_params.GetParams();
  m_ratio = p.m_ratio;
  return m_nUsrHit <= p.m_maxUsrHit && m_nSysHit <= p.m_maxSysHit &&
         (!m_bSysHit || m_firstSysFreq >= p.m_minFirstSysFreq);
}

t_candEntry* t_smartFuzzyJudge::PostJudge(t_candEntry** entries, int n) const {
  t_candEntry* chosen = nullptr;
  for (int i = 0; i < n && chosen == nullptr; ++i) {
    t_candEntry* e = entries[i];
    // Any candidate met before a pick that is neither confident nor of type 2 or 10 cancels the
    // choice.
    if (!IsGood(e) && e->m_realType != 2 && e->m_realType != 10) return nullptr;
    if (e->m_lstrShow != nullptr && e->m_lstrShow != e->m_lstrCand) chosen = e;
  }
  if (chosen == nullptr) return nullptr;
  if (m_ratio <= 0 || chosen->m_realType == 1) return chosen;
  if (chosen->m_realType != 0) return nullptr;
  if (!m_bSysHit) return chosen;
  // A ratio r adds ln r / ln 0.985 cost units; e.g. r = 0.5 adds about 45.9. The pick must stay
  // below that limit.
  const double limit = m_firstSysFreq + std::log(static_cast<double>(m_ratio)) / std::log(c_costBase);
  return limit > chosen->m_sysFreq ? chosen : nullptr;
}
