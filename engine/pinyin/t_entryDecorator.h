// t_entryDecorator: copies the letter case of the typed keys onto a
// candidate's letters through its segment ends, so that capitals typed in a
// composition come back in letter candidates. The convertor owns one and
// binds it to each composition; its copies live in the conversion heap.
// Used on the converting thread only.
#pragma once

#include <cstdint>

class t_heap;
class t_candEntry;

class t_entryDecorator {
 public:
  explicit t_entryDecorator(t_heap& heap) : m_heap(heap) {}

  // comp stays the caller's (zero-terminated); capitals: the user typed capitals.
  void SetComp(const char16_t* comp, bool capitals);
  bool ShouldDecorateForComp() const { return m_keyTable != nullptr; }
  void Decorate(t_candEntry& entry);
  // Points the entry's text at a heap copy carrying the typed letter case.
  void ChangeCapsInCand(t_candEntry& entry);

 private:
  t_heap& m_heap;
  const char16_t* m_comp = nullptr;
  bool m_capitals = false;
  uint8_t* m_keyTable = nullptr;
};
