// Binary-heap helpers over an array of record pointers whose best record
// (by greaterThan) sits at index 0. Free functions on caller-owned arrays.
#pragma once

#include <utility>

namespace n_pHeapDS {

// Moves items[a] down until neither child beats it; ties never move.
template <typename T>
void siftDown(T** items, int a, int n) {
  for (int c = 2 * a + 1; c < n; c = 2 * a + 1) {
    if (c + 1 < n && items[c + 1]->greaterThan(*items[c])) ++c;
    if (!items[c]->greaterThan(*items[a])) return;
    std::swap(items[a], items[c]);
    a = c;
  }
}

}  // namespace n_pHeapDS
