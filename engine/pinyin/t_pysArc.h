// One run of syllables that spells an entry of some dictionary, from a start
// node to an end node of the syllable network. A pool record of the
// syllable-string list; one conversion thread.
#pragma once

#include <cstdint>

#include "dict/coreFileFormat.h"
#include "pinyin/e_dictSource.h"

struct t_pysArc {
  int32_t m_start;
  int32_t m_end;
  e_dictSource m_source;
  // The dictionary's index of the entry (unused for system jianpin data).
  int32_t m_id;
  // Pinyin-id lstring of the run (heap copy); for system jianpin data the
  // address of the first jianpin record instead (see JpData).
  const unsigned char* m_pys;
  // Lstring of 16-bit end nodes, one per syllable (heap copy); null for
  // system jianpin data.
  const unsigned char* m_ends;
  // Product of the network weights of the run's arcs (0.01 for jianpin).
  float m_weight;
  int16_t m_logWeight;
  t_pysArc* m_next;
  // Syllables of the run; for system jianpin data the record count.
  int32_t m_syllables;

  const s_jpData* JpData() const { return reinterpret_cast<const s_jpData*>(m_pys); }
};
