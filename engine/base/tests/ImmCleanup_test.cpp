/*
 * Tests the name registry behind ImmCleanup: lookup by exact name, the find-or-make singleton
 * built on the inner lock and the registry's heap, and an inner lock that its holder can take
 * again while other threads are kept waiting.
 */
#include "base/ImmCleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class Named : public ImmCleanup {
 public:
  Named(const char* name, int value) : ImmCleanup(name), m_value(value) {}
  int m_value;
};

// Two objects share a name and one has none; a lookup must match case and the whole name, and find
// nothing for an empty or null name.
TEST(ImmCleanup, FindsTheFirstObjectRegisteredUnderTheExactName) {
  Named first("cleanup.same", 1);
  Named second("cleanup.same", 2);
  Named unnamed(nullptr, 3);
  struct Case {
    const char* name;
    const ImmCleanup* expected;
  };
  for (const Case& c : {Case{"cleanup.same", &first}, Case{"Cleanup.Same", nullptr}, Case{"cleanup.sam", nullptr},
                        Case{"cleanup.never", nullptr}, Case{"", nullptr}, Case{nullptr, nullptr}}) {
    EXPECT_EQ(ImmCleanup::FindInstance(c.name), c.expected) << (c.name != nullptr ? c.name : "(null)");
  }
}

// The singleton pattern the registry serves: look up and make under the
// inner lock, in the registry's heap; a second ask finds the first object.
Named* Singleton(const char* name, int value) {
  ImmCleanup::LockInner();
  auto* found = static_cast<Named*>(ImmCleanup::FindInstance(name));
  if (found == nullptr) {
    // The object is built with placement new in s_heap; a refused allocation gives null instead.
    void* place = ImmCleanup::s_heap.Alloc(sizeof(Named));
    found = place != nullptr ? new (place) Named(name, value) : nullptr;
  }
  ImmCleanup::UnlockInner();
  return found;
}

TEST(ImmCleanup, ASingletonIsMadeOnceInTheRegistryHeap) {
  Named* made = Singleton("cleanup.singleton", 7);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Singleton("cleanup.singleton", 8), made);
  EXPECT_EQ(made->m_value, 7);
}

TEST(ImmCleanup, TheInnerLockIsRecursiveAndExcludesOtherThreads) {
  ImmCleanup::LockInner();
  ImmCleanup::LockInner();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    ImmCleanup::LockInner();
    entered = true;
    ImmCleanup::UnlockInner();
  });
  ImmCleanup::UnlockInner();
  // The other thread gets 20 ms to take the lock, which the one hold still left must keep it from.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);  // still held once
  ImmCleanup::UnlockInner();
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
