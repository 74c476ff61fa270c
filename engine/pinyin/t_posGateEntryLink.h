// t_posGateEntryLink: the candidates the candidate list holds back while it
// writes a page because they may not appear before a given position. A
// singly linked chain kept in ascending gate order (first come, first out
// among equal gates); nodes are allocated one by one and freed when popped or
// when the link is destroyed. Owned by one page fill on the converting thread.
#pragma once

#include "dict/t_candEntry.h"

struct t_entryLink {
  t_candEntry* entry = nullptr;
  t_entryLink* next = nullptr;

  // Frees the chain starting at `head`.
  static void deleteLink(t_entryLink* head);
};

class t_posGateEntryLink {
 public:
  t_posGateEntryLink() = default;
  ~t_posGateEntryLink() { t_entryLink::deleteLink(m_head); }
  t_posGateEntryLink(const t_posGateEntryLink&) = delete;
  t_posGateEntryLink& operator=(const t_posGateEntryLink&) = delete;

  // Queues the candidate after every node whose gate is lower or equal;
  // false when no node could be allocated.
  bool PushGated(t_candEntry* entry);
  // Removes and returns the first candidate when its gate is at most n.
  t_candEntry* PopGated(int n);
  bool HasData() const { return m_head != nullptr; }

 private:
  t_entryLink* m_head = nullptr;
};
