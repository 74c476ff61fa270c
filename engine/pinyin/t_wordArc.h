// One word of the word lattice: a concrete dictionary word over a syllable
// run, with its own cost and, once the sentence search has run, its best
// predecessor and the cost of the best sentence ending with it. A pool
// record of the conversion driver's word-arc pool; one conversion thread.
#pragma once

#include <cstdint>

struct t_pysArc;

struct t_wordArc {
  // Where the word stands in the input.
  enum e_position : int32_t { kSentinel = -1, kInside = 0, kFirst = 1, kLast = 2 };
  // Which dictionary the word comes from, and whether the user dictionary
  // holds it too.
  enum e_kind : int32_t {
    kKindSentinel = 0,
    kKindSys = 1,
    kKindExt = 2,
    kKindSysInUsr = 3,
    kKindUsr = 4,
    kKindSysJp = 8,
    kKindSysJpInUsr = 24,
  };

  // The product of the syllable-run weights of this arc and of its best
  // predecessors back to the start sentinel.
  double CalcTotalPrKey() const;

  t_pysArc* m_pysArc;
  int32_t m_syllables;
  int32_t m_wordId;
  // -1 when the word has no gram; 0 only for the start sentinel.
  int32_t m_gramId;
  int16_t m_cost;
  // 0 while no sentence reaches this arc.
  int32_t m_pathCost;
  t_wordArc* m_next;
  t_wordArc* m_bestPrev;
  int32_t m_bigramFlags;
  int16_t m_rate;
  int16_t m_uniPart;
  int16_t m_adjustPart;
  int32_t m_position;
  int32_t m_kind;
  // The gram's pattern bits plus one, once the sentence search read them;
  // 0 until then.
  int32_t m_patternPlusOne;
  bool m_prevHit;
};
