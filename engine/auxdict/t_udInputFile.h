// One user string file read whole into memory for the merger: its header,
// its items as stored and its string area. Owns what it read; one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "auxdict/t_strFileHeader.h"
#include "auxdict/t_strItem.h"
#include "base/t_path.h"

class t_udInputFile {
 public:
  // Reads the file: version word 0x00012345, sizes adding up to the real
  // size, and every item's text inside the string area. False otherwise.
  bool Load(const t_path& path);
  void Clear();
  bool IsValid() const { return m_loaded; }
  int GetItemCount() const { return m_loaded ? m_header.itemCount : 0; }
  uint32_t GetStrsSize() const { return m_loaded ? m_header.strBytes : 0; }
  uint32_t GetItemSize() const { return m_header.itemSize; }
  const unsigned char* GetItems() const { return m_items.data(); }
  // The stored bytes of item index (GetItemSize bytes).
  const unsigned char* GetItem(int index) const {
    return m_items.data() + static_cast<size_t>(index) * m_header.itemSize;
  }
  // The item widened or cut to the 24-byte record.
  t_strItem GetRecord(int index) const;
  const unsigned char* GetlstrStr(int32_t offset) const { return m_strs.data() + offset; }

 private:
  t_strFileHeader m_header{};
  std::vector<unsigned char> m_items;
  std::vector<unsigned char> m_strs;
  bool m_loaded = false;
};
