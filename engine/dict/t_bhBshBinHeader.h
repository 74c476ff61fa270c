// Layout of ruzu_annex.bin, the stroke and component table, shared by its
// reader (t_sysBhBsh) and its builder (t_bhBshBinMaker). Little-endian, no
// padding inside the sections, which follow the header back to back:
//   header (32) | items 16 x hzCount | group offsets 4 x bhCount |
//   groups bhBytes | reading ids 2 x multiPyCount | reading tones multiPyCount |
//   split records partsBytes
// Constants only; any thread.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the table is read in place as little-endian");

#pragma pack(push, 1)
// One character (or component) of the table.
struct t_hzBhItem {
  static constexpr uint8_t c_noReading = 7;     // kind: no reading
  static constexpr uint8_t c_multiReading = 8;  // kind - 7 = number of readings from here on
  static constexpr uint8_t c_noCode = 255;      // code letter: none

  uint16_t hz;
  uint16_t reserved;
  int32_t partsOffset;   // split record in the parts block, -1 none
  int32_t strokeOffset;  // stroke group in the group block, -1 unknown
  int16_t reading;       // pinyin id, or first index in the reading arrays, -1 none
  uint8_t readingKind;   // tone of one reading, c_noReading, or c_multiReading + count - 1
  uint8_t codeLetter;    // a..z, c_noCode
};
#pragma pack(pop)
static_assert(sizeof(t_hzBhItem) == 16);

struct t_bhBshBinHeader {
  static constexpr uint32_t c_version = 20101217;
  // Longest stroke sequence and longest split record, in codes / units.
  static constexpr int32_t c_maxStrokes = 38;
  static constexpr int32_t c_maxParts = 38;
  // A group lists its characters behind a one-byte count.
  static constexpr int32_t c_maxGroupChars = 255;
  // The builder's character and group arrays.
  static constexpr int32_t c_maxChars = 32768;
  static constexpr int32_t c_maxGroups = 32768;

  uint32_t version;
  int32_t hzCount;
  int32_t bhCount;
  int32_t bhBytes;
  int32_t partsBytes;
  uint32_t splitCount;
  int32_t multiPyCount;
  int32_t totalLen;

  static constexpr int64_t calcLen(int64_t hzCount, int64_t bhCount, int64_t bhBytes, int64_t multiPyCount,
                                   int64_t partsBytes) {
    return 32 + 16 * hzCount + 4 * bhCount + bhBytes + 3 * multiPyCount + partsBytes;
  }
};
static_assert(sizeof(t_bhBshBinHeader) == 32);
