/*
 * Appends length-prefixed strings and zero-terminated texts to a caller's byte area. Every append
 * goes through Reserve, which checks the shared used count against the capacity, advances it, and
 * records whether that append fit so that IsFull can report it. Reading, overwriting and zeroing
 * an item go through StoredLen. StoredLen accepts an offset only when the item's two-byte header
 * and its bytes both end within the used count.
 */
#include "base/t_strStore.h"

#include <cstring>

#include "base/lstring.h"

t_strStore::t_strStore(unsigned char* base, int& used, int capacity)
    : m_base(base), m_used(&used), m_capacity(capacity) {}

bool t_strStore::IsFull() const { return *m_used < 0 || *m_used >= m_capacity || !m_lastFitted; }

unsigned char* t_strStore::Reserve(long long need) {
  const int used = *m_used;
  // A refused append marks the store full even when some bytes remain: used 100, capacity 104,
  // need 6 gives 106 > 104, so the result is null and IsFull turns true.
  m_lastFitted = m_base != nullptr && used >= 0 && need >= 0 && used + need <= m_capacity;
  if (!m_lastFitted) return nullptr;
  *m_used = static_cast<int>(used + need);
  return m_base + used;
}

bool t_strStore::AppendLstr(const unsigned char* lstr) {
  if (lstr == nullptr) return false;
  // The count is taken whole: a 16-bit sum would wrap for the longest
  // strings and store a truncated item.
  const long long need = static_cast<long long>(n_lstring::GetLen(lstr)) + 2;
  unsigned char* at = Reserve(need);
  if (at == nullptr) return false;
  std::memmove(at, lstr, static_cast<size_t>(need));
  return true;
}

bool t_strStore::AppendSz(const char16_t* text, int n) {
  if (n < 0 || (text == nullptr && n > 0)) return false;
  // Units are two bytes each: n = 3 gives 6 text bytes, plus 2 for the zero unit, so 8 bytes are
  // reserved.
  const size_t textBytes = static_cast<size_t>(n) * 2;
  unsigned char* at = Reserve(static_cast<long long>(textBytes) + 2);
  if (at == nullptr) return false;
  if (textBytes > 0) std::memcpy(at, text, textBytes);
  at[textBytes] = 0;
  at[textBytes + 1] = 0;
  return true;
}

int t_strStore::StoredLen(int offset) const {
  const int used = *m_used;
  // The header needs two bytes, so with used 10 an offset of 9 is refused before GetLen reads past
  // the used bytes.
  if (m_base == nullptr || offset < 0 || used > m_capacity || offset > used - 2) return -1;
  const int len = n_lstring::GetLen(m_base + offset);
  // The offset at 4 with a length of 5 ends at 4 + 2 + 5 = 11, which fits when used is 12 or more.
  return offset + 2 + len <= used ? len : -1;
}

bool t_strStore::IsOffsetLstrValid(int offset) const { return StoredLen(offset) >= 0; }

bool t_strStore::ReplaceLstr(int offset, const unsigned char* lstr) const {
  if (lstr == nullptr) return false;
  const int stored = StoredLen(offset);
  const int len = n_lstring::GetLen(lstr);
  // A longer string would run into the next item, so only a replacement of equal or shorter length
  // is written.
  if (stored < 0 || stored < len) return false;
  std::memmove(m_base + offset, lstr, static_cast<size_t>(len) + 2);
  return true;
}

bool t_strStore::SetLstrZero(t_error& err, int offset) {
  if (offset < 0 || offset >= *m_used) return err << u"数据错误：欲清除的字符串超出有效数据范围";
  const int len = StoredLen(offset);
  if (len < 0) return err << u"数据错误：欲清除的字符串长度超出数据区容量";
  std::memset(m_base + offset, 0, static_cast<size_t>(len) + 2);
  return t_error::SUCCEED();
}
