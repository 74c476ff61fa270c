// One candidate word drawn from a syllable-string arc by the word
// extractors: the arc, the word's place in its dictionary and its cost.
// Records live in the conversion heap; one conversion thread.
#pragma once

#include <cstdint>

#include "pinyin/e_dictSource.h"

struct t_pysArc;

struct t_wordInPys {
  t_pysArc* m_arc;
  int16_t m_cost;
  int32_t m_wordId;
  int32_t m_sysId;
  int32_t m_gramId;
  // The arc's word list goes on past this word (system and jianpin only).
  bool m_more;
  int32_t m_index;
  e_dictSource m_source;

  // The cheaper word ranks higher.
  bool greaterThan(const t_wordInPys& other) const { return m_cost < other.m_cost; }
};
