#include "base/ImmCleanup.h"

#include <cstring>

// Constant-initialised before any dynamic initialisation, so objects made
// during static initialisation elsewhere can register. Destroyed in reverse:
// the lock, the pool, then the heap with every singleton in it.
constinit t_heap ImmCleanup::s_heap{0x1FFF8};
constinit ImmCleanup::t_objects ImmCleanup::object_pool_{ImmCleanup::s_heap, 0};
ImmCleanup::__InnerLock ImmCleanup::s_lock;

ImmCleanup::ImmCleanup(const char* name) {
  if (name != nullptr) object_pool_.push_back(__InnerObject{this, name});
}

ImmCleanup::~ImmCleanup() = default;

ImmCleanup* ImmCleanup::FindInstance(const char* name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < object_pool_.size(); ++i)
    if (std::strcmp(object_pool_[i].name, name) == 0) return object_pool_[i].object;
  return nullptr;
}

void ImmCleanup::LockInner() { s_lock.LockInner(); }
void ImmCleanup::UnlockInner() { s_lock.UnlockInner(); }

ImmCleanup::__InnerLock::__InnerLock() { InitializeLock(); }

ImmCleanup::__InnerLock::~__InnerLock() {
  if (m_initialised) ZVDeleteCriticalSection(&m_section);
  m_initialised = false;
}

void ImmCleanup::__InnerLock::InitializeLock() {
  m_initialised = ZVInitializeCriticalSectionAndSpinCount(&m_section, 0) != 0;
}

void ImmCleanup::__InnerLock::LockInner() {
  if (m_initialised) ZVEnterCriticalSection(&m_section);
}

void ImmCleanup::__InnerLock::UnlockInner() {
  if (m_initialised) ZVLeaveCriticalSection(&m_section);
}
