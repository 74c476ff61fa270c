// The layout of "ruzu_quick.bin", the read-only quick-input table (built by
// data/aux/make_quick.py). Little-endian 32-bit fields; offsets count from
// the start of the file:
//   header (28 bytes, below); t triggers of 8 bytes sorted by trigger word
//   (several may be equal); d data items of 28 bytes sorted by type triple;
//   the string store: lstrings, each followed by a 0 unit.
// Plain data over a mapped file; any thread.
#pragma once

#include <cstdint>

struct t_quickTrigerIndex {
  int32_t m_data;  // data item index
  int32_t m_word;  // string-store offset of the trigger word
};
static_assert(sizeof(t_quickTrigerIndex) == 8);

struct t_quickDataInFile {
  int32_t m_type;
  int32_t m_typeL2;
  int32_t m_typeL3;
  int32_t m_pos;
  int32_t m_text1;  // string-store offsets, -1 when absent
  int32_t m_text2;
  int32_t m_content;
};
static_assert(sizeof(t_quickDataInFile) == 28);

struct t_quickFileHeader {
  static constexpr int32_t c_magic = 0x01326842;

  int32_t m_magic;
  int32_t m_reserved;
  int32_t m_dataCount;
  int32_t m_trigerCount;
  int32_t m_trigerOffset;
  int32_t m_dataOffset;
  int32_t m_strOffset;

  bool SizeRelationRight() const {
    return m_dataCount >= 0 && m_trigerCount >= 0 && m_trigerOffset == 28 &&
           static_cast<int64_t>(m_dataOffset) == 28 + 8ll * m_trigerCount &&
           static_cast<int64_t>(m_strOffset) == m_dataOffset + 28ll * m_dataCount;
  }
};
static_assert(sizeof(t_quickFileHeader) == 28);
