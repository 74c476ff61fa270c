// An object pool over a conversion heap: each new object is a chunk of the
// heap, and Clear only resets the count (the memory goes back when the heap
// itself is cleared). Owned by the conversion driver; one conversion thread.
#pragma once

#include <cstdint>

#include "base/t_heap.h"
#include "pinyin/i_objectBuffer.h"

template <typename T>
class t_pysHeap final : public i_objectBuffer<T> {
 public:
  explicit t_pysHeap(t_heap& heap) : m_heap(heap) {}

  void Clear() override { m_used = 0; }
  T* ConsumeNew() override {
    static_assert(alignof(T) <= kHeapChunkAlign, "heap chunks are not aligned for this type");
    void* p = m_heap.Alloc(sizeof(T));
    if (p != nullptr) ++m_used;
    return static_cast<T*>(p);
  }
  unsigned Used() const override { return m_used; }

 private:
  t_heap& m_heap;
  uint32_t m_used = 0;
};
