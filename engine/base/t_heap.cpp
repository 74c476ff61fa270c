/*
 * Inserts and unlinks t_heapLink nodes by rewriting link words; nodes are never freed.
 */
#include "base/t_heap.h"

void* t_heapLink::InsertAt(t_heap& heap, t_pos pos, int n) {
  if (n < 0) return nullptr;
  auto node = static_cast<t_pos>(heap.Alloc(sizeof(void*) + static_cast<unsigned long>(n)));
  if (node == nullptr) return nullptr;
  *node = *pos;
  *pos = node;
  // The payload follows the node's link word.
  return node + 1;
}

void t_heapLink::DeleteData(t_pos pos) {
  if (*pos == nullptr) return;
  *pos = *static_cast<t_pos>(*pos);
}
