/*
 * Quickselect and a minimum scan over arrays of fixed-size records, moved byte by byte through one
 * scratch record, plus three-way comparators for name paths and ranked arcs.
 */
#include "pinyin/n_nameSelect.h"

#include <cstdlib>
#include <cstring>

namespace n_nameSelect {

namespace {

unsigned char* At(void* base, int i, std::size_t size) { return static_cast<unsigned char*>(base) + i * size; }

void Swap(unsigned char* a, unsigned char* b, unsigned char* temp, std::size_t size) {
  // The same address is skipped so that memcpy never copies a record onto itself.
  if (a == b) return;
  std::memcpy(temp, a, size);
  std::memcpy(a, b, size);
  std::memcpy(b, temp, size);
}

// Compares rather than subtracts, so extreme scores cannot overflow.
int Order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

void wyf_q_select(void* base, int n, std::size_t size, t_compare compare, int k) {
  if (k >= n || n <= 1 || size == 0) return;
  unsigned char* temp = static_cast<unsigned char*>(std::malloc(size));
  // Without scratch memory the array is left as it was.
  if (temp == nullptr) return;
  // Lomuto partition around the last element, narrowing to the side that
  // holds the k-th place until the pivot lands exactly there.
  while (k < n && n > 1) {
    unsigned char* pivot = At(base, n - 1, size);
    int c = 0;
    for (int i = 0; i < n - 1; ++i) {
      if (compare(At(base, i, size), pivot) < 0) Swap(At(base, i, size), At(base, c++, size), temp, size);
    }
    Swap(At(base, c, size), pivot, temp, size);
    const int b = c + 1;
    // Example: [5,1,4,2,3] with k=2. Pivot 3 leaves [1,2,3,5,4], c=2, b=3. Since k<b, n narrows to
    // 2, and k<n then ends the loop with 1 and 2 in front. Elements equal to the pivot stay on its
    // right.
    if (k == b) break;
    if (k < b) {
      n = c;
    } else {
      base = At(base, b, size);
      n -= b;
      k -= b;
    }
  }
  std::free(temp);
}

void wyf_find_max(void* base, int n, std::size_t size, t_compare compare) {
  if (n <= 1 || size == 0) return;
  unsigned char* temp = static_cast<unsigned char*>(std::malloc(size));
  if (temp == nullptr) return;
  // One pass: each element smaller than the current front is swapped into index 0.
  for (int i = 1; i < n; ++i) {
    if (compare(At(base, i, size), At(base, 0, size)) < 0) Swap(At(base, i, size), At(base, 0, size), temp, size);
  }
  std::free(temp);
}

int reverse_path_cmp(const void* a, const void* b) {
  return Order(static_cast<const t_namePath*>(a)->score, static_cast<const t_namePath*>(b)->score);
}

int name_path_cmp(const void* a, const void* b) {
  const t_namePath* x = static_cast<const t_namePath*>(a);
  const t_namePath* y = static_cast<const t_namePath*>(b);
  if (x->end != y->end) return x->end > y->end ? -1 : 1;
  return Order(x->score, y->score);
}

int arc_rank_cmp(const void* a, const void* b) {
  return Order(static_cast<const t_rankedArc*>(a)->rank, static_cast<const t_rankedArc*>(b)->rank);
}

}  // namespace n_nameSelect
