/*
 * Keeps the accepted edits in descending pr. Judge weighs a new edit against the typed letters and
 * the current head, Offer applies the verdict, and GetBest later picks the cheapest kept edit by
 * the caller's cost.
 */
#include "pinyin/t_adjustCandList.h"

void t_adjustCandList::ReplaceAll(t_candiInfo&& cand) {
  m_cands.clear();
  m_cands.push_back(std::move(cand));
}

t_adjustCandList::e_verdict t_adjustCandList::Judge(const t_candiInfo& cand) const {
  if (cand.pr <= m_typedPr || cand.shortPath > m_typedShortPath) return vReject;
  if (m_cands.empty()) return vInsert;
  const t_candiInfo& head = m_cands.front();
  if (cand.shortPath < head.shortPath) return vReplace;
  if (cand.shortPath > head.shortPath) return vReject;
  // This point is reached with equal path lengths and pr within c_prMargin, e.g. head -3.0 and
  // cand -2.9 (d = 0.1), so the adjustment levels decide; once a high-level edit has replaced the
  // head, low-level ones are refused.
  const double d = cand.pr - head.pr;
  if (d > c_prMargin) return vReplace;
  if (d < -c_prMargin) return vReject;
  if (n_adjustType::IsHighLevelAdjType(cand.type) && n_adjustType::IsLowLevelAdjType(head.type)) return vReplaceHigh;
  if (n_adjustType::IsLowLevelAdjType(cand.type) && m_highLevel) return vReject;
  return vInsert;
}

bool t_adjustCandList::Offer(t_candiInfo&& cand) {
  switch (Judge(cand)) {
    case vReject:
      return false;
    case vReplaceHigh:
      m_highLevel = true;
      [[fallthrough]];
    case vReplace:
      ReplaceAll(std::move(cand));
      return true;
    case vInsert:
      break;
  }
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
  // Example: a best cost of 100 needs a typed cost of at least 118, and 117 gives null.
  if (cautious && typedCost < bestCost + c_cautiousCostGain) return nullptr;
  return best;
}
