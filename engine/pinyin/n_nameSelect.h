// Partial selection over fixed-size records, used by the person-name lattice
// to keep its best name paths, and the orderings it selects by. Free
// functions on caller-owned arrays; any thread.
#pragma once

#include <cstddef>

struct t_nameArc;

namespace n_nameSelect {

// One name path: its parts in reading order (the third may be null).
struct t_namePath {
  int type = 0;
  int end = 0;
  t_nameArc* parts[3] = {nullptr, nullptr, nullptr};
  int score = 0;
};

// A first part with the rank it is sorted by.
struct t_rankedArc {
  int rank = 0;
  t_nameArc* arc = nullptr;
};

using t_compare = int (*)(const void*, const void*);

// Reorders base[0..n) so that its first k elements are the k smallest under
// compare, in no defined order; nothing happens when k >= n or n <= 1.
void wyf_q_select(void* base, int n, std::size_t size, t_compare compare, int k);
// Moves the smallest element under compare to the front.
void wyf_find_max(void* base, int n, std::size_t size, t_compare compare);

// t_namePath by score, ascending.
int reverse_path_cmp(const void* a, const void* b);
// t_namePath by end node, descending, then by score, ascending.
int name_path_cmp(const void* a, const void* b);
// t_rankedArc by rank, ascending.
int arc_rank_cmp(const void* a, const void* b);

}  // namespace n_nameSelect
