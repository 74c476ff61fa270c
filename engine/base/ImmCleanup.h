// ImmCleanup, base of the named singletons: constructing one enters it under
// a name in a process-wide registry, which also owns the heap singletons live
// in (freed whole at exit, no destructor runs) and the inner lock. Any thread,
// holding LockInner() while it looks up or registers.
#pragma once

#include "base/ImmSimpleArray.h"
#include "base/ZVos.h"
#include "base/t_heap.h"

class ImmCleanup {
 public:
  // One registry entry. The name is not copied: it is a literal that
  // outlives the registry.
  struct __InnerObject {
    ImmCleanup* object;
    const char* name;
  };

  // The registry's array of entries, in registration order, over a heap.
  class t_objects : public itl::ImmSimpleArray<__InnerObject, itl::ImmSimpleArrayEqualHelper<__InnerObject>,
                                               HeapAllocatorT<t_heap>> {
   public:
    constexpr t_objects(t_heap& heap, int capacity)
        : itl::ImmSimpleArray<__InnerObject, itl::ImmSimpleArrayEqualHelper<__InnerObject>, HeapAllocatorT<t_heap>>(
              HeapAllocatorT<t_heap>(&heap), capacity) {}
  };

  // Registers this object under name; a null name registers nothing.
  explicit ImmCleanup(const char* name);
  ImmCleanup(const ImmCleanup&) = delete;
  ImmCleanup& operator=(const ImmCleanup&) = delete;
  // The entry stays in the registry.
  virtual ~ImmCleanup();

  // The first object registered under exactly this name, or null.
  static ImmCleanup* FindInstance(const char* name);
  static void LockInner();
  static void UnlockInner();

  // The heap singletons are allocated from; freed as a whole at exit.
  static t_heap s_heap;
  static t_objects object_pool_;

 private:
  // A recursive in-process lock that may be taken before or after its own
  // static initialisation: an uninitialised one does nothing.
  class __InnerLock {
   public:
    __InnerLock();
    __InnerLock(const __InnerLock&) = delete;
    __InnerLock& operator=(const __InnerLock&) = delete;
    ~__InnerLock();
    void LockInner();
    void UnlockInner();

   private:
    void InitializeLock();

    ZVCRITICAL_SECTION m_section{};
    bool m_initialised = false;
  };

  static __InnerLock s_lock;
};
