// A bounded array of record pointers kept sorted best first (by the records'
// greaterThan), into which candidates compete; the array itself is the
// caller's. Used by the word extractors on one conversion thread.
#pragma once

template <typename T>
class t_topPSorter {
 public:
  t_topPSorter(T** items, int capacity) : m_items(items), m_capacity(capacity) {}

  // Puts w in its place after every item it does not beat. Returns the record
  // that is free again: w itself when it does not fit, the evicted last item
  // when the array was full, null when the array grew.
  T* competeIn(T* w) {
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (w->greaterThan(*m_items[mid]))
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    if (lo >= m_capacity) return w;
    T* evicted = nullptr;
    if (m_count < m_capacity)
      ++m_count;
    else
      evicted = m_items[m_count - 1];
    for (int i = m_count - 1; i > lo; --i) m_items[i] = m_items[i - 1];
    m_items[lo] = w;
    return evicted;
  }

  int Count() const { return m_count; }

 private:
  T** m_items;
  int m_count = 0;
  int m_capacity;
};
