// A user string file being built by the merger: items and texts appended in
// order, then written with its header. Owns its arrays; one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "auxdict/t_strItem.h"
#include "base/t_path.h"

class t_udOutputFile {
 public:
  bool Create(int itemCapacity, uint32_t strCapacity);
  // Appends a copy of the item with its text; false when either is full.
  bool Append(const t_strItem& item, const unsigned char* lstr);
  // Writes header, items and texts (through a side file).
  bool Save(const t_path& path);
  void Clear();
  // The byte length of the lstring with its length word.
  static uint32_t lstrLen(const unsigned char* lstr);

 private:
  std::vector<t_strItem> m_items;
  std::vector<unsigned char> m_strs;
  int m_itemCapacity = 0;
  uint32_t m_strCapacity = 0;
};
