// Layout of ruzu_py.bin, the pinyin table, shared by its reader
// (t_sysCopusPy) and its builder (t_pyHzBinMaker). Little-endian:
//   [0, 12)                     header: magic, record count, declared size
//   [12, 12 + 16 count)         records: zero-terminated UTF-16 texts, 8 units
//   bigram offset (below)       413 x 413 uint16: entry a*413+b, b after a
//   unigram offset              413 uint16
//   spell-model offset          37,935 bytes nobody reads (builders omit it)
// Constants only; any thread.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the tables are read in place as little-endian");

// The two record sections: 413 syllables (ids 0..412, lower-case texts) and
// the 26 letters (ids 413..438, texts starting A..Z), each strictly ascending.
struct t_pyBinStaticInfo {
  static constexpr int c_sectionCount = 2;
  static constexpr int32_t sPyBinSectionNum[c_sectionCount] = {413, 26};
  static constexpr int32_t sPyBinSectionOffset[c_sectionCount] = {0, 413};
  static constexpr int32_t c_syllableCount = 413;
  static constexpr int32_t c_recordCount = 439;
};

// One record: the text of one pinyin id, at most 7 units and a terminator.
struct t_pyBinRecord {
  static constexpr int c_units = 8;
  char16_t text[c_units];
};
static_assert(sizeof(t_pyBinRecord) == 16);

struct t_pyBinHeader {
  static constexpr int32_t c_magic = 20091118;
  static constexpr int64_t c_headerSize = 12;
  static constexpr int64_t c_recordSize = sizeof(t_pyBinRecord);
  static constexpr int64_t c_bgmEntries = 413 * 413;
  static constexpr int64_t c_ugmEntries = 413;
  static constexpr int64_t c_spellModelSize = 37935;

  int32_t magic;
  int32_t count;
  int32_t size;  // declared total size, spell-model block included

  // Byte offsets and the declared size for `count` records; 64-bit so that
  // no header value can overflow them.
  static constexpr int64_t CalcPyBgmOffset(int64_t count) { return c_headerSize + count * c_recordSize; }
  static constexpr int64_t CalcPyUgmOffset(int64_t count) { return CalcPyBgmOffset(count) + 2 * c_bgmEntries; }
  static constexpr int64_t CalcSpellModelOffset(int64_t count) { return CalcPyUgmOffset(count) + 2 * c_ugmEntries; }
  static constexpr int64_t calcPyBinSize(int64_t count) { return CalcSpellModelOffset(count) + c_spellModelSize; }
  // The bigram entry of syllable b following syllable a.
  static constexpr int32_t CalcPyBgmIndex(int32_t a, int32_t b) { return a * 413 + b; }
};
static_assert(sizeof(t_pyBinHeader) == t_pyBinHeader::c_headerSize);
static_assert(t_pyBinHeader::calcPyBinSize(0) == 379911);
static_assert(t_pyBinHeader::CalcSpellModelOffset(0) == 341976);
