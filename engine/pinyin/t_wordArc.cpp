/*
 * Multiplies syllable-run weights back along best predecessors; weights 0.5 and 0.4 give 0.2.
 */
#include "pinyin/t_wordArc.h"

#include "pinyin/t_pysArc.h"

double t_wordArc::CalcTotalPrKey() const {
  double product = 1.0;
  for (const t_wordArc* arc = this; arc != nullptr && arc->m_position != kSentinel; arc = arc->m_bestPrev) {
    if (arc->m_pysArc != nullptr) product *= arc->m_pysArc->m_weight;
  }
  return product;
}
