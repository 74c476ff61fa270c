/*
 * Checks and sizes the usage image. Verify bounds the header fields, and CheckRecords tests every
 * record in use against the used string bytes. The two static helpers give the layout of a new
 * image and the split of extra bytes when one grows.
 */
#include "auxdict/t_qiudHeader.h"

#include <cstring>

#include "base/lstring.h"

namespace {

bool QiudLstrInside(const unsigned char* store, int32_t used, int32_t offset) {
  // The two-byte length is read little-endian and the end is checked in 64 bits. For example,
  // offset 10 with length 5 needs 17 used bytes.
  if (offset < 0 || static_cast<int64_t>(offset) + 2 > used) return false;
  const int32_t len = store[offset] | (store[offset + 1] << 8);
  return static_cast<int64_t>(offset) + 2 + len <= used;
}

bool TextInside(const unsigned char* store, int32_t used, int32_t offset) {
  return offset == -1 || QiudLstrInside(store, used, offset);
}

}  // namespace

bool t_qiudHeader::Verify() const {
  if (m_count < 0 || m_capacity < m_count || m_capacity > c_maxCapacity) return false;
  // The string store may hold at most 512 bytes for each record of the largest capacity.
  return m_strUsed >= 0 && m_strCapa >= m_strUsed && m_strCapa <= c_maxCapacity * 512;
}

bool t_qiudHeader::CheckRecords() const {
  const unsigned char* store = Store();
  for (int32_t i = 0; i < m_count; ++i) {
    const t_qiudTimeIndex& t = Times()[i];
    if (!QiudLstrInside(store, m_strUsed, t.m_content) || !TextInside(store, m_strUsed, t.m_text1) ||
        !TextInside(store, m_strUsed, t.m_text2))
      return false;
    // Equal neighbouring times count as damage, and so do equal neighbouring contents below.
    if (i > 0 && Times()[i - 1].m_time >= t.m_time) return false;
    const t_qiudItem& item = Items()[i];
    if (!QiudLstrInside(store, m_strUsed, item.m_content)) return false;
    if (i > 0 && n_lstring::Compare(store + Items()[i - 1].m_content, store + item.m_content) >= 0) return false;
  }
  return true;
}

bool t_qiudHeader::MakeEmptyDataMem(int k, unsigned char*& image, unsigned long& size, t_binDictAlloc alloc) {
  image = nullptr;
  size = 0;
  if (k <= 0 || k > c_maxCapacity) return false;
  // For k of 32 this is 136 × 32 + 24 = 4376 bytes, of which 3200 are for strings.
  const unsigned long total =
      static_cast<unsigned long>(c_recordBytes + c_strPerRecord) * static_cast<unsigned long>(k) + c_headerSize;
  image = static_cast<unsigned char*>(alloc(total));
  if (image == nullptr) return false;
  std::memset(image, 0, total);
  const t_qiudHeader h{c_magic, 0, k, 0, c_strPerRecord * k, 0, {}};
  std::memcpy(image, &h, sizeof h);
  size = total;
  return true;
}

void t_qiudHeader::CalcMoreSize(unsigned long e, int32_t& moreRecords, int32_t& moreStr) {
  // Records are counted at 436 bytes each, 36 for the record and 400 for strings, but every byte
  // not spent on records goes to strings. So 1000 extra bytes give 2 records and 928 string bytes.
  const unsigned long records = e / (c_recordBytes + 400);
  moreRecords = static_cast<int32_t>(records);
  moreStr = static_cast<int32_t>(e - static_cast<unsigned long>(c_recordBytes) * records);
}
