/*
 * Tests t_singleton<T, life>, which holds one instance per class T. Get makes that instance on
 * first use, at most once even when threads race, and it can take a make function. The default
 * life destroys the instance at process exit, in reverse order of creation among other statics.
 * e_singletonLife::untilDestroy frees it only through Destroy, after which Get makes a new one.
 * Since instances persist for the whole process, each test uses classes of its own, and the
 * exit-time tests run in a child process.
 */
#include "base/t_singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace {

// Each test uses classes of its own: the holder keeps one instance per class.

std::atomic<int> g_slowMade{0};

// Slow to make, so that every thread asks before the first one is done.
struct t_slow {
  t_slow() {
    ++g_slowMade;
    // The sleep keeps the first constructor running while the other threads call Get, so a second
    // construction would show up in g_slowMade.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

TEST(t_singleton, ConcurrentFirstUseMakesOneInstance) {
  constexpr int c_threads = 8;
  // The barrier releases all eight threads together, so their first calls to Get overlap.
  std::barrier start(c_threads);
  std::vector<t_slow*> seen(c_threads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < c_threads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = &t_singleton<t_slow>::Get();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_slowMade.load(), 1);
  for (t_slow* p : seen) EXPECT_EQ(p, seen[0]);
}

struct t_counted {
  static inline int made = 0;
  static inline int destroyed = 0;
  explicit t_counted(int v) : value(v) { ++made; }
  ~t_counted() { ++destroyed; }
  int value;
};

TEST(t_singleton, MakeRunsOnceAndDestroyStartsOver) {
  using t_holder = t_singleton<t_counted, e_singletonLife::untilDestroy>;
  t_counted::made = t_counted::destroyed = 0;
  EXPECT_EQ(t_holder::Get([] { return new t_counted(1); }).value, 1);
  // Once an instance exists, a later make function is never called, so the value stays 1.
  EXPECT_EQ(t_holder::Get([] { return new t_counted(2); }).value, 1);
  EXPECT_EQ(t_counted::made, 1);

  t_holder::Destroy();
  EXPECT_EQ(t_counted::destroyed, 1);
  // Destroy with no instance does nothing, so the count stays 1.
  t_holder::Destroy();  // nothing left to delete
  EXPECT_EQ(t_counted::destroyed, 1);
  EXPECT_EQ(t_holder::Get([] { return new t_counted(3); }).value, 3);
  EXPECT_EQ(t_counted::made, 2);
  t_holder::Destroy();
}

struct t_failsOnce {
  int tries = 0;
};

TEST(t_singleton, MakeThatThrowsKeepsNothing) {
  using t_holder = t_singleton<t_failsOnce, e_singletonLife::untilDestroy>;
  int calls = 0;
  auto make = [&calls] {
    if (++calls == 1) throw std::runtime_error("no room");
    return new t_failsOnce{calls};
  };
  // The exception reaches the caller and no instance is kept, so the next Get calls make again;
  // calls becomes 2 and that value is stored.
  EXPECT_THROW(t_holder::Get(make), std::runtime_error);
  EXPECT_EQ(t_holder::Get(make).tries, 2);
  t_holder::Destroy();
}

// Exit-time order: each destructor adds its letter; the one made first,
// destroyed last, ends the process with a code telling what it saw.
std::string g_exitLog;

struct t_first {
  // _Exit ends the process without running more exit handlers. The code is 42 only if t_second
  // ('S') and then the function-local static ('L') were destroyed before t_first.
  ~t_first() { std::_Exit(g_exitLog == "SL" ? 42 : 1); }
};
struct t_local {
  ~t_local() { g_exitLog += 'L'; }
};
struct t_second {
  ~t_second() { g_exitLog += 'S'; }
};

TEST(t_singleton, UntilExitIsDestroyedInReverseOrderAmongStatics) {
  EXPECT_EQ(jxtest::RunInChild([] {
              t_singleton<t_first>::Get();
              static t_local local;
              t_singleton<t_second>::Get();
              // std::exit runs the destructors of statics; the return below is never reached.
              std::exit(0);
              return 0;
            }),
            42);
}

struct t_kept {
  // If this destructor ran at exit the child would report 1, so a result of 0 shows the
  // untilDestroy instance was not released.
  ~t_kept() { std::_Exit(1); }
};

TEST(t_singleton, UntilDestroyIsNotReleasedAtExit) {
  EXPECT_EQ(jxtest::RunInChild([] {
              t_singleton<t_kept, e_singletonLife::untilDestroy>::Get();
              std::exit(0);
              return 0;
            }),
            0);
}

}  // namespace
