#include "pinyin/t_adjustCandList.h"

void t_adjustCandList::ReplaceAll(t_candiInfo&& cand) {
  m_cands.clear();
  m_cands.push_back(std::move(cand));
}

bool t_adjustCandList::Offer(t_candiInfo&& cand) {
  if (cand.pr <= m_typedPr || cand.shortPath > m_typedShortPath) return false;
  if (m_cands.empty()) {
    m_cands.push_back(std::move(cand));
    return true;
  }
  const t_candiInfo& head = m_cands.front();
  if (cand.shortPath < head.shortPath) {
    ReplaceAll(std::move(cand));
    return true;
  }
  if (cand.shortPath > head.shortPath) return false;
  const double d = cand.pr - head.pr;
  if (d > c_prMargin) {
    ReplaceAll(std::move(cand));
    return true;
  }
  if (d < -c_prMargin) return false;
  if (n_adjustType::IsHighLevelAdjType(cand.type) && n_adjustType::IsLowLevelAdjType(head.type)) {
    ReplaceAll(std::move(cand));
    m_highLevel = true;
    return true;
  }
  if (n_adjustType::IsLowLevelAdjType(cand.type) && m_highLevel) return false;
  // Descending probability; among equals the newest first.
  auto at = m_cands.begin();
  while (at != m_cands.end() && at->pr > cand.pr) ++at;
  m_cands.insert(at, std::move(cand));
  return true;
}

const t_adjustCandList::t_candiInfo* t_adjustCandList::GetBest(
    unsigned typedCost, bool cautious, const std::function<unsigned(const t_candiInfo&)>& cost) const {
  if (m_cands.empty()) return nullptr;
  const t_candiInfo* best = &m_cands.front();
  unsigned bestCost = cost(*best);
  for (size_t i = 1; i < m_cands.size(); ++i) {
    const unsigned c = cost(m_cands[i]);
    if (c < bestCost) {
      best = &m_cands[i];
      bestCost = c;
    }
  }
  if (cautious && typedCost < bestCost + c_cautiousCostGain) return nullptr;
  return best;
}
