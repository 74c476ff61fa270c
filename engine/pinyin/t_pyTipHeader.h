// t_pyTipHeader: the 16-byte little-endian header of "ruzu_pytip.bin", the
// table of mistaken readings and their display tips. The items (t_pyTipItem)
// follow it, then the tip block. A view over read-only bytes; any thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"

#pragma pack(push, 1)
struct t_pyTipHeader {
  static constexpr uint32_t c_magic = 20081105;

  uint32_t magic;
  int32_t contentVersion;
  int32_t itemCount;
  int32_t tipBytes;

  // Fails with the found and expected magic when they differ.
  bool CheckVersion(t_error& err) const;
  // Header, items and tip block; 0 when a count is negative.
  uint64_t GetTotalSize() const;
};
#pragma pack(pop)

static_assert(sizeof(t_pyTipHeader) == 16);
