// One part of a person name in the name lattice: a surname or a given-name
// part over a run of input, tied to the word arc it came from. A pool record
// owned by the conversion driver's name-arc pool; one conversion's thread.
#pragma once

#include <cstdint>

struct t_wordArc;

struct t_nameArc {
  // The part a name arc plays.
  enum e_role : uint8_t {
    kSurname = 2,
    kTwoCharGiven = 4,
    kSingleGiven = 8,
    kFirstGiven = 16,
    kSecondGiven = 32,
  };

  t_wordArc* m_wordArc;
  int8_t m_end;
  int8_t m_start;
  uint8_t m_role;
  uint8_t m_rank;
  int32_t m_sysIndex;
  t_nameArc* m_next;
  // Characters of the name up to and including this part.
  int8_t m_length;
  bool m_used;
};
