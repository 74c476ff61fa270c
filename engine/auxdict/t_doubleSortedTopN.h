// The best N candidates of a query, without doubles: a value index ordered
// by weight (greatest first, ties in arrival order) and a key index ordered
// by text, both arrays in the caller's heap. Used for one query on one
// thread; the candidates are not owned.
#pragma once

#include <cstring>

#include "base/t_error.h"
#include "base/t_heap.h"

template <typename T>
class t_doubleSortedTopN {
 public:
  bool init(t_error& err, t_heap& heap, int n) {
    m_capacity = n;
    m_amount = 0;
    m_value = static_cast<T**>(heap.Malloc(sizeof(T*) * (static_cast<unsigned long>(n) + 1)));
    m_key = static_cast<T**>(heap.Malloc(sizeof(T*) * (static_cast<unsigned long>(n) + 1)));
    if (n < 0 || m_value == nullptr || m_key == nullptr) {
      m_capacity = 0;
      return err << u"排重排序器内存申请失败";
    }
    return true;
  }

  // Keeps the candidate by weight; an existing text keeps the greater weight.
  void insert(T* item) {
    bool found = false;
    const int k = FindItemByKey(item, found);
    if (found) {
      if (!item->ValueBiggerThan(*m_key[k])) return;
      RemoveFromValueIndex(FindItemInValueIndex(m_key[k]));
      m_key[k] = item;
    } else {
      InsertAt(m_key, m_amount, k, item);
      ++m_amount;
    }
    int v = 0;
    while (v < m_amount - 1 && !item->ValueBiggerThan(*m_value[v])) ++v;
    InsertAt(m_value, m_amount - 1, v, item);
    DropOverflow();
  }

  // Places the candidate exactly at position, whatever its weight.
  void insert(T* item, int position) {
    if (position < 0 || position >= m_capacity) return;
    bool found = false;
    const int k = FindItemByKey(item, found);
    if (found) {
      RemoveFromValueIndex(FindItemInValueIndex(m_key[k]));
      m_key[k] = item;
    } else {
      InsertAt(m_key, m_amount, k, item);
      ++m_amount;
    }
    if (position > m_amount - 1) position = m_amount - 1;
    InsertAt(m_value, m_amount - 1, position, item);
    DropOverflow();
  }

  int getAmount() const { return m_amount; }
  T* getItem(int index) const { return index >= 0 && index < m_amount ? m_value[index] : nullptr; }

  // The key-index position of item's text (or where it would go).
  int FindItemByKey(const T* item, bool& found) const {
    int low = 0;
    int high = m_amount - 1;
    while (low <= high) {
      const int mid = (low + high) / 2;
      const int r = item->CompareKey(*m_key[mid]);
      if (r == 0) {
        found = true;
        return mid;
      }
      if (r < 0) {
        high = mid - 1;
      } else {
        low = mid + 1;
      }
    }
    found = false;
    return low;
  }
  int FindItemInValueIndex(const T* item) const {
    for (int i = 0; i < m_amount; ++i) {
      if (m_value[i] == item) return i;
    }
    return -1;
  }
  void RemoveFromKeyIndex(const T* item) {
    bool found = false;
    const int k = FindItemByKey(item, found);
    if (!found) return;
    std::memmove(m_key + k, m_key + k + 1, sizeof(T*) * static_cast<size_t>(m_amount - k - 1));
  }

 private:
  // Inserts into an array holding count entries.
  static void InsertAt(T** array, int count, int at, T* item) {
    std::memmove(array + at + 1, array + at, sizeof(T*) * static_cast<size_t>(count - at));
    array[at] = item;
  }
  // Removes an entry of the value index holding m_amount - 1 others.
  void RemoveFromValueIndex(int v) {
    if (v < 0) return;
    std::memmove(m_value + v, m_value + v + 1, sizeof(T*) * static_cast<size_t>(m_amount - v - 1));
  }
  void DropOverflow() {
    if (m_amount <= m_capacity) return;
    T* last = m_value[m_amount - 1];
    RemoveFromKeyIndex(last);
    --m_amount;
  }

  int m_capacity = 0;
  int m_amount = 0;
  T** m_value = nullptr;
  T** m_key = nullptr;
};
