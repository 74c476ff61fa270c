/*
 * Inserts candidates into the gate-ordered chain and releases them from its head, freeing each
 * node as it goes.
 */
#include "t_posGateEntryLink.h"

#include <new>

void t_entryLink::deleteLink(t_entryLink* head) {
  while (head != nullptr) {
    t_entryLink* next = head->next;
    delete head;
    head = next;
  }
}

bool t_posGateEntryLink::PushGated(t_candEntry* entry) {
  auto* node = new (std::nothrow) t_entryLink{entry, nullptr};
  if (node == nullptr) return false;
  t_entryLink** at = &m_head;
  while (*at != nullptr && (*at)->entry->m_posGate <= entry->m_posGate) at = &(*at)->next;
  node->next = *at;
  *at = node;
  return true;
}

t_candEntry* t_posGateEntryLink::PopGated(int n) {
  if (m_head == nullptr || m_head->entry->m_posGate > n) return nullptr;
  t_entryLink* node = m_head;
  m_head = node->next;
  t_candEntry* entry = node->entry;
  delete node;
  return entry;
}
