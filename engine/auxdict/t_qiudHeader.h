// The image of the quick-input usage records, alike in memory and in
// "ruzu_qiud.bin": the 24-byte header (below), c time records of 24 bytes
// (the first n in use, ascending by time), c content records of 12 bytes
// (the first n in use, ascending by content), then the string store of s
// bytes of which the first u are in use. Little-endian 32-bit fields.
// Plain data over caller memory; the caller holds the lock over the image.
#pragma once

#include <cstdint>

#include "auxdict/BinDict.h"

struct t_qiudTimeIndex {
  int32_t m_time;   // last use, seconds since 1970
  int32_t m_type;   // e_quickTypeL1
  int32_t m_value;  // position of a system entry
  int32_t m_text1;  // string-store offsets, -1 when absent
  int32_t m_text2;
  int32_t m_content;
};
static_assert(sizeof(t_qiudTimeIndex) == 24);

struct t_qiudItem {
  int32_t m_uses;
  int32_t m_time;
  int32_t m_content;
};
static_assert(sizeof(t_qiudItem) == 12);

struct t_qiudHeader {
  static constexpr int32_t c_magic = 0x013269D2;
  static constexpr int32_t c_headerSize = 24;
  static constexpr int32_t c_recordBytes = 24 + 12;
  static constexpr int32_t c_strPerRecord = 100;
  // Free string bytes below which the table counts as full.
  static constexpr int32_t c_strReserve = 1200;
  // Larger tables are refused (a crafted header must not overflow offsets).
  static constexpr int32_t c_maxCapacity = 1 << 20;

  int32_t m_magic;
  int32_t m_count;
  int32_t m_capacity;
  int32_t m_strUsed;
  int32_t m_strCapa;
  uint8_t m_changed;  // a record was added since the last save
  uint8_t m_unused[3];

  bool Verify() const;
  bool IsFull() const { return m_count == m_capacity || m_strUsed + c_strReserve >= m_strCapa; }

  static unsigned long GetTimeIndexOffset() { return c_headerSize; }
  unsigned long GetDataItemOffset() const { return c_headerSize + 24ul * static_cast<unsigned long>(m_capacity); }
  unsigned long GetStringOffset() const {
    return c_headerSize + static_cast<unsigned long>(c_recordBytes) * static_cast<unsigned long>(m_capacity);
  }
  unsigned long GetTotalSize() const { return GetStringOffset() + static_cast<unsigned long>(m_strCapa); }

  t_qiudTimeIndex* Times() { return reinterpret_cast<t_qiudTimeIndex*>(Base() + GetTimeIndexOffset()); }
  const t_qiudTimeIndex* Times() const {
    return reinterpret_cast<const t_qiudTimeIndex*>(Base() + GetTimeIndexOffset());
  }
  t_qiudItem* Items() { return reinterpret_cast<t_qiudItem*>(Base() + GetDataItemOffset()); }
  const t_qiudItem* Items() const { return reinterpret_cast<const t_qiudItem*>(Base() + GetDataItemOffset()); }
  unsigned char* Store() { return Base() + GetStringOffset(); }
  const unsigned char* Store() const { return Base() + GetStringOffset(); }

  // Every record in use points at lstrings inside the used string bytes,
  // each content once; times ascend strictly and contents ascend. A file
  // that fails this is damaged.
  bool CheckRecords() const;

  // An empty table of k records: 136 x k + 24 bytes from alloc.
  static bool MakeEmptyDataMem(int k, unsigned char*& image, unsigned long& size, t_binDictAlloc alloc);
  // Splits e extra bytes into e / 436 more records and the rest as strings.
  static void CalcMoreSize(unsigned long e, int32_t& moreRecords, int32_t& moreStr);

 private:
  unsigned char* Base() { return reinterpret_cast<unsigned char*>(this); }
  const unsigned char* Base() const { return reinterpret_cast<const unsigned char*>(this); }
};
static_assert(sizeof(t_qiudHeader) == 24);
