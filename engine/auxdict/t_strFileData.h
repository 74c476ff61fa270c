// The read view over a mapped system string file: the items at offset 44,
// the string area after them. The storage manager owns it and checks the
// file (Check) before making a view; used under the shared-memory lock.
#pragma once

#include <cstdint>

#include "auxdict/t_strDataBase.h"
#include "auxdict/t_strFileHeader.h"

class t_strFileData : public t_strDataBase {
 public:
  explicit t_strFileData(const unsigned char* image) : m_image(image) {}

  const t_strItem* GetStrItems() const override {
    return reinterpret_cast<const t_strItem*>(m_image + t_strFileHeader::c_headerSize);
  }
  const unsigned char* GetStrDataStore() const override {
    return m_image + t_strFileHeader::c_headerSize + static_cast<uint32_t>(GetItemCount()) * sizeof(t_strItem);
  }
  int GetItemCount() const override { return Header().itemCount; }

  // True when size bytes at image form a whole file of this format: its
  // version word, magic, item size 24, sizes adding up to the real size and
  // every text lying inside the string area.
  static bool Check(const unsigned char* image, uint64_t size, uint32_t versionWord);

 private:
  const t_strFileHeader& Header() const { return *reinterpret_cast<const t_strFileHeader*>(m_image); }

  const unsigned char* m_image;
};
