// The dictionary a syllable run or a word came from, carried by the records
// of the syllable-string list and the word lattice.
#pragma once

#include <cstdint>

enum e_dictSource : int32_t {
  kDictSourceNone = 0,
  kDictSourceSys = 1,
  kDictSourceExt = 2,
  kDictSourceUsr = 4,
  kDictSourceAddress = 5,
  kDictSourceSysJp = 8,
};
