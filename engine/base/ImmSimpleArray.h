// itl::ImmSimpleArray: elements by value in one block that doubles when full;
// append, insert at a position, linear search by an equality helper, removal.
// Memory comes from an allocator class (C heap or t_heap), the block is kept
// as an offset from its GetStartBuf(). The owner serialises access.
#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/crt.h"

namespace itl {

// Element equality for find and remove.
template <typename T>
struct ImmSimpleArrayEqualHelper {
  static bool IsEqual(const T& a, const T& b) { return a == b; }
};

// Wide strings compare by their text, exactly.
template <>
struct ImmSimpleArrayEqualHelper<const char16_t*> {
  static bool IsEqual(const char16_t* a, const char16_t* b) { return crt_wcscmp(a, b) == 0; }
};

template <typename T, typename EqualHelper, typename Allocator>
class ImmSimpleArray {
 public:
  constexpr explicit ImmSimpleArray(const Allocator& alloc, int firstCapacity = 0)
      : m_firstCapacity(firstCapacity), m_alloc(alloc) {
    if (firstCapacity != 0) resize_mem(firstCapacity);
  }
  ImmSimpleArray(const ImmSimpleArray&) = delete;
  ImmSimpleArray& operator=(const ImmSimpleArray&) = delete;
  ~ImmSimpleArray() { clear(); }

  int size() const { return m_size; }

  // The caller stays below size(); debug builds check it.
  T& operator[](int index) {
    assert(index >= 0 && index < m_size);
    return Data()[index];
  }
  const T& operator[](int index) const {
    assert(index >= 0 && index < m_size);
    return Data()[index];
  }

  // Appends a copy; false, with the array unchanged, when it cannot grow.
  bool push_back(const T& element) {
    if (m_size < m_capacity) {
      new (Data() + m_size) T(element);
    } else {
      const std::int64_t grown =
          m_capacity != 0 ? std::int64_t{m_size} * 2 : (m_firstCapacity != 0 ? m_firstCapacity : 1);
      if (grown < 0 || grown > INT_MAX / static_cast<std::int64_t>(sizeof(T))) return false;
      T copy(element);  // element may live in the block that is about to move
      if (!resize_mem(static_cast<int>(grown))) return false;
      new (Data() + m_size) T(std::move(copy));
    }
    ++m_size;
    return true;
  }

  // Stores a copy at position (0..size), moving the later elements up.
  bool insert(int position, const T& element) {
    if (position < 0 || position > m_size) return false;
    if (!push_back(element)) return false;
    std::rotate(Data() + position, Data() + m_size - 1, Data() + m_size);
    return true;
  }

  // Removes the element at position, moving the later elements down.
  bool erase(int position) {
    if (position < 0 || position >= m_size) return false;
    std::move(Data() + position + 1, Data() + m_size, Data() + position);
    --m_size;
    Data()[m_size].~T();
    return true;
  }

  // Index of the first element equal to element, or -1.
  int find(const T& element) const {
    for (int i = 0; i < m_size; ++i)
      if (EqualHelper::IsEqual(Data()[i], element)) return i;
    return -1;
  }

  bool remove(const T& element) {
    const int index = find(element);
    return index >= 0 && erase(index);
  }

  // Destroys every element and gives the block back.
  void clear() {
    if (m_elements == 0) return;
    std::destroy(Data(), Data() + m_size);
    m_alloc.Free(Data());
    m_elements = 0;
    m_size = 0;
    m_capacity = 0;
  }

  // Grows the block to n slots; false, with the array unchanged, when the
  // allocator has no memory.
  bool resize_mem(int n) {
    if (m_capacity >= n) return true;
    if (static_cast<std::uint64_t>(n) > SIZE_MAX / sizeof(T)) return false;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    T* block;
    if constexpr (std::is_trivially_copyable_v<T>) {
      block = static_cast<T*>(m_elements == 0 ? m_alloc.Malloc(bytes) : m_alloc.Realloc(Data(), bytes));
      if (block == nullptr) return false;
    } else {
      // Elements that own resources move by construction, never bitwise.
      block = static_cast<T*>(m_alloc.Malloc(bytes));
      if (block == nullptr) return false;
      if (m_elements != 0) {
        std::uninitialized_move(Data(), Data() + m_size, block);
        std::destroy(Data(), Data() + m_size);
        m_alloc.Free(Data());
      }
    }
    m_elements = reinterpret_cast<std::uintptr_t>(block) - m_alloc.GetStartBuf();
    m_capacity = n;
    return true;
  }

 protected:
  T* Data() const { return reinterpret_cast<T*>(m_elements + m_alloc.GetStartBuf()); }

  std::uintptr_t m_elements = 0;
  int m_size = 0;
  int m_capacity = 0;
  int m_firstCapacity;
  Allocator m_alloc;
};

}  // namespace itl
