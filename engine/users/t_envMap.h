// The item map of one settings store: setting key -> stored value. Its nodes
// and bins live on the store's heap; it owns nothing and is never destroyed
// on its own (it goes with the heap). Used by the store's one thread.
#pragma once

#include "base/ImmMap.h"
#include "base/t_heap.h"
#include "users/t_envItem.h"
#include "users/t_traitsEnvKey.h"

class t_envMap {
 public:
  using Map = itl::ImmMap<t_envEntryKey, t_envItem*, t_traitsEnvKey, itl::CDefaultCompareTraits<t_envItem*>,
                          HeapAllocatorT<t_heap>>;

  explicit t_envMap(t_heap* heap) : m_map(HeapAllocatorT<t_heap>(heap), 17, 0.75f, 0.25f, 2.25f, 10) {}
  t_envMap(const t_envMap&) = delete;
  t_envMap& operator=(const t_envMap&) = delete;

  Map m_map;
};
