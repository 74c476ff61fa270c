// The fix-first table image, alike in memory and in "ruzu_fixFirst.bin":
//   28-byte header (below), then `m_capacity` index items of 20 bytes (the
//   first `m_count` in use, sorted by key), then the string store of
//   `m_strCapa` bytes, of which the first `m_strUsed` are in use. Each item
//   points at its key (UTF-16 units and a 0 unit), its word, its pinyin ids
//   and its segmentation (lstrings). Plain data over caller memory; the
//   caller holds the lock that guards the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "auxdict/BinDict.h"

struct t_fixFirstItemIndex {
  int32_t m_key;
  int32_t m_word;
  int32_t m_pys;
  int32_t m_segs;
  int32_t m_flag;  // 1 for items made by Set
};
static_assert(sizeof(t_fixFirstItemIndex) == 20);

struct t_fixFirstDataHeader {
  static constexpr int32_t c_magic = 0x013268AE;
  static constexpr int32_t c_indexOffset = 28;
  static constexpr int32_t c_strPerItem = 32;
  // Larger tables are refused (a crafted header must not overflow offsets).
  static constexpr int32_t c_maxCapacity = 1 << 22;

  int32_t m_magic;
  int32_t m_count;
  int32_t m_capacity;
  int32_t m_indexOffset;
  int32_t m_strOffset;
  int32_t m_strUsed;
  int32_t m_strCapa;

  bool Verify() const;
  // No free item, or 32 string bytes or fewer left.
  bool IsFull() const;
  unsigned long GetTotalSize() const {
    return static_cast<unsigned long>(m_strOffset) + static_cast<unsigned long>(m_strCapa);
  }

  t_fixFirstItemIndex* Items() {
    return reinterpret_cast<t_fixFirstItemIndex*>(reinterpret_cast<unsigned char*>(this) + m_indexOffset);
  }
  const t_fixFirstItemIndex* Items() const {
    return reinterpret_cast<const t_fixFirstItemIndex*>(reinterpret_cast<const unsigned char*>(this) + m_indexOffset);
  }
  unsigned char* Store() { return reinterpret_cast<unsigned char*>(this) + m_strOffset; }
  const unsigned char* Store() const { return reinterpret_cast<const unsigned char*>(this) + m_strOffset; }

  // Every item in use points at a terminated key and three lstrings inside
  // the used string bytes, and the keys ascend strictly. A file that fails
  // this is damaged.
  bool CheckItems() const;

  // An empty table of k items: 28 + 52 x k bytes from alloc.
  static bool MakeEmptyDataMem(int k, unsigned char*& image, unsigned long& size, t_binDictAlloc alloc);
  // Splits e extra bytes into e / 52 more items and the rest as strings.
  static void CalcMoreSize(unsigned long e, int32_t& moreItems, int32_t& moreStr);
};
static_assert(sizeof(t_fixFirstDataHeader) == 28);

// Reads an image of a known length.
class t_fixFileDeparter {
 public:
  t_fixFileDeparter(unsigned char* image, unsigned long length) : m_image(image), m_length(length) {}

  // The image is present, its magic and relations hold and it fits.
  bool IsHeadDataOk() const;
  t_fixFirstDataHeader* Header() const { return reinterpret_cast<t_fixFirstDataHeader*>(m_image); }

 private:
  unsigned char* m_image;
  unsigned long m_length;
};

// Orders a key text against an index item by 16-bit units.
class t_fixCompComparer {
 public:
  explicit t_fixCompComparer(const unsigned char* store) : m_store(store) {}
  int Compare(const char16_t* key, const t_fixFirstItemIndex& item) const;

 private:
  const unsigned char* m_store;
};
