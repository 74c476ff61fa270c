// A block of records with an offset index, as the account files store their
// account list and their property directory:
//   total (4 bytes, the whole block), the record offsets as a counted array
//   of unsigned 32-bit values, then the records back to back.
// A block without records is the zero total alone. Records live in the heap
// the block is loaded or saved with; the array of record pointers is adopted,
// never freed. TRecord provides Load (data, length, heap) -> bytes or -1 and
// Save (out) -> size. Owned by its account file; one thread at a time.
#pragma once

#include <cstdint>

#include "users/VarBase.h"
#include "users/VarSimpleDynArray.h"

template <typename TRecord, int TVersion = 1>
class VarComplexDynArray {
 public:
  virtual ~VarComplexDynArray() = default;

  // Null data or no heap: 0. A total larger than the bytes given, or an
  // index that is malformed, gives -1; offsets at or past the total are
  // skipped; records are read from their offset to the end of the block.
  virtual int Load(const void* data, unsigned long length, t_heap* heap) {
    if (data == nullptr || heap == nullptr) return 0;
    if (length < n_varBytes::c_leader) return -1;
    const std::uint32_t total = n_varBytes::GetU32(data);
    if (total > length) return -1;
    if (total == 0) {
      Reset();
      return n_varBytes::c_leader;
    }
    if (total < 2 * n_varBytes::c_leader) return -1;
    const auto* block = static_cast<const unsigned char*>(data);
    VarSimpleDynArray<unsigned int> offsets;
    if (offsets.Load(block + n_varBytes::c_leader, total - n_varBytes::c_leader, heap) < 0) return -1;
    int k = 0;
    const unsigned int* at = offsets.GetValue(&k);
    TRecord** records = k == 0 ? nullptr : static_cast<TRecord**>(heap->Malloc(sizeof(TRecord*) * k));
    if (k != 0 && records == nullptr) return -1;
    int count = 0;
    for (int i = 0; i < k; ++i) {
      if (at[i] >= total) continue;
      TRecord* record = heap->template New<TRecord>();
      if (record == nullptr || record->Load(block + at[i], total - at[i], heap) < 0) return -1;
      records[count++] = record;
    }
    m_records = records;
    m_count = count;
    return static_cast<int>(total);
  }

  // With an output but no heap nothing is written (0). A null out counts.
  virtual int Save(void* out, t_heap* heap) const {
    if (out != nullptr && heap == nullptr) return 0;
    if (m_count == 0) {
      if (out != nullptr) n_varBytes::PutU32(out, 0);
      return n_varBytes::c_leader;
    }
    std::uint32_t pos = 2 * n_varBytes::c_leader + 4 * static_cast<std::uint32_t>(m_count);
    const std::uint32_t first = pos;
    for (int i = 0; i < m_count; ++i) pos += static_cast<std::uint32_t>(m_records[i]->Save(nullptr));
    if (out == nullptr) return static_cast<int>(pos);

    auto* offsets = static_cast<unsigned int*>(heap->Malloc(4UL * static_cast<unsigned long>(m_count)));
    if (offsets == nullptr) return 0;
    auto* block = static_cast<unsigned char*>(out);
    pos = first;
    for (int i = 0; i < m_count; ++i) {
      offsets[i] = pos;
      pos += static_cast<std::uint32_t>(m_records[i]->Save(block + pos));
    }
    n_varBytes::PutU32(block, pos);
    VarSimpleDynArray<unsigned int> index;
    index.SetValue(offsets, m_count, nullptr);
    index.Save(block + n_varBytes::c_leader);
    return static_cast<int>(pos);
  }

  void Reset() {
    m_records = nullptr;
    m_count = 0;
  }
  // The record pointers; count receives their number (0 for none).
  TRecord** GetValue(int* count) const {
    if (count != nullptr) *count = m_count;
    return m_records;
  }
  // Adopts the caller's pointer array and count.
  void SetValue(TRecord** records, int count) {
    m_records = count > 0 ? records : nullptr;
    m_count = m_records != nullptr ? count : 0;
  }

 private:
  TRecord** m_records = nullptr;
  int m_count = 0;
};
