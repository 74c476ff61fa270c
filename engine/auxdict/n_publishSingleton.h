// Publishing a process-wide object made on first use: the first caller's
// object is kept, a copy that lost the race is deleted. Header-only; any
// thread.
#pragma once

#include "base/ZVos.h"

namespace n_publishSingleton {

template <typename T>
T* Publish(T* volatile& slot) {
  if (slot != nullptr) return slot;
  T* made = new T();
  void* previous = ZVInterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&slot), made, nullptr);
  if (previous != nullptr) {
    delete made;
    return static_cast<T*>(previous);
  }
  return made;
}

}  // namespace n_publishSingleton
