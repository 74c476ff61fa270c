// One tip record of the URL guide file, as it lies in the file (12 bytes):
// string-pool offsets of the hint text and of the web address, then the
// flags the facade reads. Plain data read in place under the caller's lock.
#pragma once

#include <cstdint>

struct t_urlTipData {
  uint32_t hintOffset;
  uint32_t urlOffset;
  uint8_t notFirstToo;  // also used when the matching candidate is not the first
  uint8_t browserOnly;  // used only while the current program is a web browser
  uint8_t hintFlag;     // handed on with the hint
  uint8_t reserved;
};
static_assert(sizeof(t_urlTipData) == 12, "a tip record is 12 bytes");
