/*
 * Checks and sizes the fix-first table image. Verify tests the header's relations alone, and
 * CheckItems then walks every used item against the string store. IsHeadDataOk adds the magic and
 * the length actually held. MakeEmptyDataMem and CalcMoreSize share the 52-byte cost of one item:
 * 20 index bytes plus 32 string bytes.
 */
#include "auxdict/t_fixFirstDataHeader.h"

#include <cstring>

#include "base/crt.h"

namespace {

// The key at offset as a text inside the used bytes, or null.
const char16_t* KeyAt(const unsigned char* store, int32_t used, int32_t offset) {
  // The offset must be even and inside the used bytes, and the key counts only if a zero unit ends
  // it before the used bytes do. For used 10 and offset 4, the pairs at 4, 6 and 8 are tried.
  if (offset < 0 || offset % 2 != 0 || offset >= used) return nullptr;
  for (int32_t p = offset; p + 1 < used; p += 2)
    if (store[p] == 0 && store[p + 1] == 0) return reinterpret_cast<const char16_t*>(store + offset);
  return nullptr;
}

bool LstrInside(int32_t used, const unsigned char* store, int32_t offset) {
  if (offset < 0 || static_cast<int64_t>(offset) + 2 > used) return false;
  const int32_t len = store[offset] | (store[offset + 1] << 8);
  return static_cast<int64_t>(offset) + 2 + len <= used;
}

}  // namespace

bool t_fixFirstDataHeader::Verify() const {
  if (m_count < 0 || m_capacity < m_count || m_capacity > c_maxCapacity) return false;
  if (m_indexOffset != c_indexOffset) return false;
  // With capacity 32, the string store must start at 28 + 640 = 668.
  if (m_strOffset != c_indexOffset + 20 * m_capacity) return false;
  return m_strUsed >= 0 && m_strCapa >= m_strUsed && m_strCapa <= c_maxCapacity * 64;
}

bool t_fixFirstDataHeader::IsFull() const { return m_count == m_capacity || m_strUsed + 32 >= m_strCapa; }

bool t_fixFirstDataHeader::CheckItems() const {
  const unsigned char* store = Store();
  const char16_t* previous = nullptr;
  for (int32_t i = 0; i < m_count; ++i) {
    const t_fixFirstItemIndex& item = Items()[i];
    const char16_t* key = KeyAt(store, m_strUsed, item.m_key);
    if (key == nullptr || key[0] == 0) return false;
    if (!LstrInside(m_strUsed, store, item.m_word) || !LstrInside(m_strUsed, store, item.m_pys) ||
        !LstrInside(m_strUsed, store, item.m_segs))
      return false;
    // The binary searches rely on strictly ascending keys, so a repeated key also fails the check.
    if (previous != nullptr && crt_wcscmp(previous, key) >= 0) return false;
    previous = key;
  }
  return true;
}

bool t_fixFirstDataHeader::MakeEmptyDataMem(int k, unsigned char*& image, unsigned long& size, t_binDictAlloc alloc) {
  image = nullptr;
  size = 0;
  if (k <= 0 || k > c_maxCapacity) return false;
  // For k 32 this is 28 + 1664 = 1692 bytes, with the store at 668 holding 1024 bytes.
  const unsigned long total = 52ul * static_cast<unsigned long>(k) + 28;
  image = static_cast<unsigned char*>(alloc(total));
  if (image == nullptr) return false;
  std::memset(image, 0, total);
  t_fixFirstDataHeader h{c_magic, 0, k, c_indexOffset, 20 * k + c_indexOffset, 0, c_strPerItem * k};
  std::memcpy(image, &h, sizeof h);
  size = total;
  return true;
}

void t_fixFirstDataHeader::CalcMoreSize(unsigned long e, int32_t& moreItems, int32_t& moreStr) {
  moreItems = static_cast<int32_t>(e / 52);
  // Every byte is placed: e of 1000 gives 19 items and 1000 - 380 = 620 string bytes.
  moreStr = static_cast<int32_t>(e - 20 * (e / 52));
}

bool t_fixFileDeparter::IsHeadDataOk() const {
  if (m_image == nullptr || m_length < sizeof(t_fixFirstDataHeader)) return false;
  const t_fixFirstDataHeader* h = Header();
  return h->m_magic == t_fixFirstDataHeader::c_magic && h->Verify() && m_length >= h->GetTotalSize();
}

int t_fixCompComparer::Compare(const char16_t* key, const t_fixFirstItemIndex& item) const {
  return crt_wcscmp(key, reinterpret_cast<const char16_t*>(m_store + item.m_key));
}
