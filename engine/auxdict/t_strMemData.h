// The editable view over a user string dictionary held in the user block:
// a 20-byte header (count, used string bytes, item capacity, string
// capacity, changed flag), then capacity items and the string area. Made
// and owned by the storage manager; every call runs under the shared-memory
// lock, and every edit sets the changed flag.
#pragma once

#include <cstdint>

#include "auxdict/t_strDataBase.h"

class t_strMemData : public t_strDataBase {
 public:
#pragma pack(push, 1)
  struct t_header {
    int32_t itemCount;
    uint32_t usedBytes;
    int32_t itemCapacity;
    uint32_t byteCapacity;
    uint8_t changed;
    uint8_t padding[3];

    bool IsEmpty() const { return itemCount <= 0; }
    // Capacities := what is used, as in a packed copy.
    void ChangeMaxToCount() {
      itemCapacity = itemCount;
      byteCapacity = usedBytes;
    }
    uint32_t GetUsedSizeOfMem() const;
  };
#pragma pack(pop)
  static_assert(sizeof(t_header) == 20, "user data header is 20 bytes");

  // A string needs its length word and at most 255 units; learning keeps
  // this much string room free.
  static constexpr uint32_t c_minFreeBytes = 262;
  static constexpr int c_growItems = 100;
  static constexpr uint32_t c_growBytes = 12800;

  explicit t_strMemData(unsigned char* header) : m_header(reinterpret_cast<t_header*>(header)) {}

  const t_strItem* GetStrItems() const override { return MyStrItems(); }
  const unsigned char* GetStrDataStore() const override { return MyStrDataStore(); }
  int GetItemCount() const override { return m_header->itemCount; }

  t_strItem* MyStrItems() const {
    return reinterpret_cast<t_strItem*>(reinterpret_cast<unsigned char*>(m_header) + sizeof(t_header));
  }
  unsigned char* MyStrDataStore() const {
    return reinterpret_cast<unsigned char*>(MyStrItems() + m_header->itemCapacity);
  }
  t_header& GetHeader() const { return *m_header; }

  // No free item slot, or fewer than 262 free string bytes.
  bool IsFull() const;
  // The capacities for count items and strBytes of text, with headroom.
  static void CalcMaxCountToHold(int count, uint32_t strBytes, int& itemCapacity, uint32_t& byteCapacity);
  // Inserts the text at index with use count 1; false (nothing changed)
  // when the text does not fit. The caller guarantees a free item slot.
  bool InsertItem(int index, const unsigned char* text, int64_t now);
  // A second use within a day makes 1 into 2; other counts grow by one.
  void UpdateItem(int index, int64_t now);
  void DeleteItem(int index);
  void ClearAll();
  uint32_t GetUsedSizeOfMem() const { return m_header->GetUsedSizeOfMem(); }

 private:
  t_header* m_header;
};
