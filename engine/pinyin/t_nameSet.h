// Up to 30 person-name candidates of one input, built by the name list for
// the person-name conversion mode, with the distinct first parts (surnames,
// or first given characters in last-name mode) they use. A caller's stack
// object; one conversion's thread.
#pragma once

#include <cstdint>

struct t_nameArc;

struct t_nameSet {
  static constexpr int kMaxNames = 30;
  static constexpr int kMaxFirstParts = 60;

  t_nameSet();

  // Adds a first part unless one of the same system word is held already or
  // the set holds kMaxFirstParts.
  void AddFristArc(t_nameArc* arc);

  t_nameArc* m_parts[kMaxNames][3];
  int32_t m_types[kMaxNames];
  int32_t m_scores[kMaxNames];
  int32_t m_ids[kMaxNames];
  int32_t m_count = 0;
  t_nameArc* m_firstParts[kMaxFirstParts];
  int32_t m_firstCount = 0;
};
