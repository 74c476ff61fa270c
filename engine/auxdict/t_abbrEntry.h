// One custom phrase as a phrase editor sees it: the record that the phrase
// file reader fills and the writer writes back. A plain value; any thread.
#pragma once

#include <cstdint>

#include "base/t_str.h"

struct t_abbrEntry {
  t_str trigger;
  t_str phrase;          // lines of a multi-line phrase are joined with CR LF
  int16_t position = 0;  // always the magnitude; 1 is the first place
  bool checked = false;  // the phrase is active
};
