/*
 * Edits a user string dictionary that sits in one buffer: a 20-byte header, then itemCapacity
 * fixed-size items kept in index order, then the string area. Each entry takes its text bytes plus
 * 2 in that area. Inserts append text at the end of the used bytes and shift items up to open the
 * slot. Deletes close the gap and lower every larger offset, so the used string bytes stay packed
 * with no holes.
 */
#include "auxdict/t_strMemData.h"

#include <cstring>

#include "base/lstring.h"

uint32_t t_strMemData::t_header::GetUsedSizeOfMem() const {
  // Items past itemCount and string room past usedBytes are not counted. The product is formed in
  // 64 bits and then cut to 32 bits.
  return static_cast<uint32_t>(sizeof(t_header) + static_cast<uint64_t>(itemCount) * sizeof(t_strItem) + usedBytes);
}

bool t_strMemData::IsFull() const {
  // Example: byteCapacity 12800 and usedBytes 12600 give 12600 + 262 = 12862 > 12800, so the data
  // counts as full even though item slots remain.
  return m_header->itemCount >= m_header->itemCapacity || m_header->byteCapacity < m_header->usedBytes + c_minFreeBytes;
}

void t_strMemData::CalcMaxCountToHold(int count, uint32_t strBytes, int& itemCapacity, uint32_t& byteCapacity) {
  // Example: 40 items and 3000 string bytes give capacities of 140 items and 15800 bytes.
  itemCapacity = count + c_growItems;
  byteCapacity = strBytes + c_growBytes;
}

bool t_strMemData::InsertItem(int index, const unsigned char* text, int64_t now) {
  t_header& h = *m_header;
  const uint32_t size = static_cast<uint32_t>(n_lstring::GetLen(text)) + 2;
  if (h.itemCount >= h.itemCapacity || index < 0 || index > h.itemCount) return false;
  if (h.usedBytes + static_cast<uint64_t>(size) > h.byteCapacity) return false;
  // The text always goes at the end of the string area, whatever index is, so item order and
  // string order are independent.
  std::memcpy(MyStrDataStore() + h.usedBytes, text, size);
  t_strItem* items = MyStrItems();
  // Room for the shift is assured because itemCount < itemCapacity was checked above.
  std::memmove(items + index + 1, items + index, static_cast<size_t>(h.itemCount - index) * sizeof(t_strItem));
  t_strItem item{};
  item.strOffset = static_cast<int32_t>(h.usedBytes);
  item.lastUse = now;
  item.useCount = 1;
  std::memcpy(items + index, &item, sizeof(item));
  ++h.itemCount;
  h.usedBytes += size;
  h.changed = 1;
  return true;
}

void t_strMemData::UpdateItem(int index, int64_t now) {
  t_strItem& item = MyStrItems()[index];
  if (item.useCount == 1) {
    // A use later than 86399 after lastUse leaves the count at 1, but lastUse is still refreshed
    // below, so a quick next use can promote it.
    if (now - item.lastUse <= 86399) item.useCount = 2;
  } else {
    ++item.useCount;
  }
  item.lastUse = now;
  m_header->changed = 1;
}

void t_strMemData::DeleteItem(int index) {
  t_header& h = *m_header;
  if (index < 0 || index >= h.itemCount) return;
  t_strItem* items = MyStrItems();
  unsigned char* store = MyStrDataStore();
  const int32_t offset = items[index].strOffset;
  const uint32_t size = static_cast<uint32_t>(n_lstring::GetLen(store + offset)) + 2;
  // Moves every string byte after the deleted entry down by size.
  std::memmove(store + offset, store + offset + size, h.usedBytes - offset - size);
  h.usedBytes -= size;
  std::memmove(items + index, items + index + 1, static_cast<size_t>(h.itemCount - index - 1) * sizeof(t_strItem));
  --h.itemCount;
  for (int i = 0; i < h.itemCount; ++i) {
    // Example: deleting a 10-byte entry at offset 40 moves an entry at 60 to 50. Entries below 40
    // keep their offsets.
    if (items[i].strOffset > offset) items[i].strOffset -= static_cast<int32_t>(size);
  }
  h.changed = 1;
}

void t_strMemData::ClearAll() {
  // Capacities and the buffer's bytes are kept; only the counts drop, so later inserts overwrite
  // the old text.
  m_header->itemCount = 0;
  m_header->usedBytes = 0;
  m_header->changed = 1;
}
