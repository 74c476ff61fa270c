/*
 * Holds the binary search over letter-sorted item arrays and the setup of an empty file header.
 */
#include "auxdict/t_strItem.h"

#include <cstring>

#include "auxdict/t_strFileHeader.h"
#include "base/lstring.h"

bool t_strItem::FindStrPos(const unsigned char* text, const t_strItem* items, int count, const unsigned char* store,
                           int& index) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int r = n_lstring::CompareByLetter(text, store + items[mid].strOffset);
    if (r == 0) {
      index = mid;
      return true;
    }
    if (r < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  // With count 0 the loop never runs, so the result is false with index 0.
  index = low;
  return false;
}

void t_strFileHeader::SetEmpty(uint32_t versionWord) {
  // The reserved bytes are zeroed too; with no items and no strings, the file size is just the
  // header.
  std::memset(this, 0, sizeof(*this));
  headerSize = c_headerSize;
  version = versionWord;
  magic = c_magic;
  itemSize = c_itemSize;
  fileSize = c_headerSize;
}
