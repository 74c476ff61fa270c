/*
 * Validates a mapped string file before any view reads it: the header fields, the size agreement
 * and the bounds of each item's text.
 */
#include "auxdict/t_strFileData.h"

#include <cstring>

bool t_strFileData::Check(const unsigned char* image, uint64_t size, uint32_t versionWord) {
  if (image == nullptr || size < t_strFileHeader::c_headerSize) return false;
  t_strFileHeader h;
  std::memcpy(&h, image, sizeof(h));
  if (h.version != versionWord || h.magic != t_strFileHeader::c_magic) return false;
  if (h.headerSize != t_strFileHeader::c_headerSize || h.itemSize != t_strFileHeader::c_itemSize) return false;
  if (!h.SizeRelationRight() || static_cast<uint64_t>(h.CalcSizeOfFile()) > size) return false;
  const unsigned char* items = image + t_strFileHeader::c_headerSize;
  const unsigned char* store = items + static_cast<uint64_t>(h.itemCount) * sizeof(t_strItem);
  for (int i = 0; i < h.itemCount; ++i) {
    t_strItem item;
    std::memcpy(&item, items + static_cast<uint64_t>(i) * sizeof(t_strItem), sizeof(item));
    // Each text needs its 2-byte little-endian length inside the string area, an even byte count
    // and all its bytes there. With 10 string bytes and offset 6, length 2 ends exactly at 10 and
    // passes, while length 4 fails.
    if (item.strOffset < 0 || static_cast<uint64_t>(item.strOffset) + 2 > h.strBytes) return false;
    const unsigned len = store[item.strOffset] | (store[item.strOffset + 1] << 8);
    if ((len & 1) != 0 || static_cast<uint64_t>(item.strOffset) + 2 + len > h.strBytes) return false;
  }
  return true;
}
