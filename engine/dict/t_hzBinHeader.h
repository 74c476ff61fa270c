// Layout of ruzu_hz.bin, the hanzi table, shared by its reader
// (t_sysCopusHz) and its builder (t_pyHzBinMaker). Little-endian:
//   [0, 16)                     header: free value, n characters, m readings, length
//   [16, 16 + 6n)               records sorted by code unit (unsigned)
//   [16 + 6n, 16 + 6n + 2m)     readings: pinyin ids, each character's in a run
// Constants only; any thread.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the tables are read in place as little-endian");

#pragma pack(push, 1)
struct t_hzBinRecord {
  uint16_t hz;      // UTF-16 code unit
  uint16_t offset;  // first reading, in entries of the reading array
  int16_t count;    // number of readings
};
#pragma pack(pop)
static_assert(sizeof(t_hzBinRecord) == 6);

struct t_hzBinHeader {
  // Character indexes are signed 16-bit and reading offsets unsigned 16-bit.
  static constexpr int32_t c_maxChars = 32768;
  static constexpr int32_t c_maxReadingOffset = 65535;

  int32_t value0;  // not interpreted: the data version of the builder's source
  int32_t n;
  int32_t m;
  int32_t length;

  static constexpr int64_t calcLen(int64_t n, int64_t m) { return n * 6 + m * 2 + 16; }
};
static_assert(sizeof(t_hzBinHeader) == 16);
