/*
 * Tests t_mutex, a named lock shared between processes that one holder may take several times,
 * together with its t_locker scope guard and the in-process t_criticalSection. A short name is
 * completed into a full path in a fixed folder, with the engine version, the current user id as
 * eight hex digits and the Unix uid appended. t_waitingChild starts a process that opens the same
 * name and writes a byte to a pipe once it holds the lock. The parent uses that byte to see
 * whether its own hold still keeps other processes out.
 */
#include "base/t_mutex.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/ZVos.h"
#include "base/t_userHooks.h"
#include "testsupport/jx_test_support.h"

namespace {

using jxtest::U16;

// The suffix expected after the base name. Without a user-id hook, the user part is eight zeros.
std::u16string Ending(const char* userHex) {
  return u".zevraime_" + std::u16string(ZVGetFullVersion()) + u"_" + U16(userHex) + u"_" +
         U16(std::to_string(::getuid()));
}

// A fixed user id, so the expected suffix 00001a2b is predictable.
uint32_t User1A2B() { return 0x1A2B; }

// A child process that opens the named mutex, takes it, reports through a
// pipe, releases it and ends.
class t_waitingChild {
 public:
  // The child blocks in Lock while the parent holds the mutex. The parent closes its copy of the
  // write end, so only the child can write to the pipe.
  explicit t_waitingChild(const char16_t* name) {
    if (::pipe(m_pipe) != 0) return;
    m_pid = jxtest::SpawnChild([this, name] {
      ::close(m_pipe[0]);
      t_error err;
      t_mutex mutex(3);
      if (!mutex.Create(err, name) || !mutex.Lock(err)) return 1;
      (void)::write(m_pipe[1], "x", 1);
      mutex.Unlock();
      return 0;
    });
    ::close(m_pipe[1]);
  }
  ~t_waitingChild() {
    // A child that never reported may be stuck in Lock, so it is killed before it is reaped, so
    // the wait cannot hang.
    if (m_pid > 0 && !m_done) ::kill(m_pid, SIGKILL);
    if (m_pid > 0) jxtest::WaitChild(m_pid);
    ::close(m_pipe[0]);
  }
  bool AcquiredWithin(int milliseconds) {
    pollfd p{m_pipe[0], POLLIN, 0};
    // m_done records success, so the destructor only reaps a child that got the lock and does not
    // kill it.
    m_done = ::poll(&p, 1, milliseconds) == 1;
    return m_done;
  }

 private:
  int m_pipe[2] = {-1, -1};
  int m_pid = -1;
  bool m_done = false;
};

TEST(t_mutex, FullNamesCarryFolderVersionEngineUserAndUnixUser) {
  const std::u16string folder = u"/tmp/com.zevra.inputmethod.jx/";
  t_mutex bare(7), inFolder(7);
  bare.SetName(u"filemap_mutex");
  inFolder.SetName(u"/tmp/com.zevra.inputmethod.jx/filemap_mutex");
  EXPECT_EQ(std::u16string(bare.GetName()), folder + u"filemap_mutex" + Ending("00000000"));
  // A name that already starts with the folder gets the same full name as the bare name.
  // SetName(nullptr) keeps the previous name.
  EXPECT_EQ(std::u16string(inFolder.GetName()), bare.GetName());
  bare.SetName(nullptr);  // leaves the name
  EXPECT_EQ(std::u16string(inFolder.GetName()), bare.GetName());

  t_userHooks::SetCurrentUserIdHook(&User1A2B);
  t_mutex other(7);
  other.SetName(u"filemap_mutex");
  // The hook is read when SetName runs, so removing it afterwards does not change other's name.
  t_userHooks::SetCurrentUserIdHook(nullptr);
  EXPECT_EQ(std::u16string(other.GetName()), folder + u"filemap_mutex" + Ending("00001a2b"));

  // A name that cannot be completed within 260 units is no name at all.
  t_mutex tooLong(7);
  // 250 units plus the folder and suffix go past 260 units, so the name becomes empty and Create
  // and Lock both fail.
  const std::u16string longName(250, u'n');
  tooLong.SetName(longName.c_str());
  EXPECT_EQ(tooLong.GetName()[0], 0);
  t_error err;
  EXPECT_FALSE(tooLong.Create(err, longName.c_str()));
  EXPECT_FALSE(tooLong.IsValid());
  EXPECT_FALSE(tooLong.Lock(err));
}

TEST(t_mutex, UnopenedMutexFailsWithoutWaiting) {
  t_error err;
  t_mutex never(3);
  EXPECT_FALSE(never.Lock(err));
  EXPECT_FALSE(never);
  t_mutex unnamed(3);
  // Create with no name fails but still gives the mutex a generated name, starting with
  // Mutex_NoName in the folder.
  EXPECT_FALSE(unnamed.Create(err, nullptr));
  EXPECT_EQ(std::u16string(unnamed.GetName()).rfind(u"/tmp/com.zevra.inputmethod.jx/Mutex_NoName", 0), 0u);
  t_mutex::t_locker locker;
  EXPECT_FALSE(locker.Lock(err, unnamed));
  EXPECT_FALSE(locker.IsValid());

  t_mutex opened(3);
  ASSERT_TRUE(opened.Create(err, u"twice"));
  // A second Create on an open mutex succeeds and keeps the first name.
  EXPECT_TRUE(opened.Create(err, u"another name"));  // already open: nothing changes
  EXPECT_EQ(std::u16string(opened.GetName()).find(u"another"), std::u16string::npos);
}

TEST(t_mutex, ProcessesExcludeEachOther) {
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* counter = static_cast<volatile int*>(page);
  std::vector<int> children;
  for (int i = 0; i < 4; ++i)
    children.push_back(jxtest::SpawnChild([counter] {
      t_error err;
      t_mutex mutex(3);
      if (!mutex.Create(err, u"/tmp/com.zevra.inputmethod.jx/counter.mutex.zevraime")) return 1;
      // Each step takes the lock twice, through the locker and then recursively, and yields
      // between reading and writing the counter. A lost update would therefore show up as a total
      // below 4 × 500 = 2000. The locker releases its level when each iteration ends.
      for (int k = 0; k < 500; ++k) {
        t_mutex::t_locker locker;
        if (!locker.Lock(err, mutex) || !mutex.Lock(err)) return 2;  // recursive
        const int v = *counter;
        ::sched_yield();
        *counter = v + 1;
        mutex.Unlock();
      }
      return 0;
    }));
  for (int pid : children) EXPECT_EQ(jxtest::WaitChild(pid), 0);
  EXPECT_EQ(*counter, 2000);
  ::munmap(page, 4096);
}

TEST(t_mutex, AnotherProcessWaitsUntilTheLastUnlock) {
  t_error err;
  t_mutex mutex(3);
  ASSERT_TRUE(mutex.Create(err, u"held.mutex"));
  ASSERT_TRUE(mutex.Lock(err));
  // Two levels are held, so the first Unlock still keeps the child out and only the second lets it
  // in.
  ASSERT_TRUE(mutex.Lock(err));
  t_waitingChild child(u"held.mutex");
  mutex.Unlock();
  EXPECT_FALSE(child.AcquiredWithin(200));
  mutex.Unlock();
  EXPECT_TRUE(child.AcquiredWithin(20000));
}

TEST(t_mutex, LockerReleasesWhatItHoldsOnce) {
  t_error err;
  t_mutex mutex(3);
  ASSERT_TRUE(mutex.Create(err, u"locker.mutex"));
  ASSERT_TRUE(mutex.Lock(err));
  {
    t_mutex::t_locker released;
    ASSERT_TRUE(released.Lock(err, mutex));
    released.Unlock();
    EXPECT_FALSE(released.IsValid());
    t_mutex::t_locker held;
    ASSERT_TRUE(held.Lock(err, mutex));
  }  // `held` releases its hold; `released` must not release again
  t_waitingChild child(u"locker.mutex");
  EXPECT_FALSE(child.AcquiredWithin(200));
  mutex.Unlock();
  EXPECT_TRUE(child.AcquiredWithin(20000));
}

TEST(t_criticalSection, RecursiveInProcessLock) {
  t_error err;
  t_criticalSection section(3);
  EXPECT_FALSE(section.IsValid());
  // Lock fails before Create, and a second Create succeeds without changing anything.
  EXPECT_FALSE(section.Lock(err));
  ASSERT_TRUE(section.Create(err, u"/tmp/com.zevra.inputmethod.jx/zvime_user_lock_proc"));
  EXPECT_TRUE(section.Create(err, u"again"));
  ASSERT_TRUE(section.Lock(err));
  ASSERT_TRUE(section.Lock(err));
  std::atomic<bool> entered{false};
  std::thread other([&] {
    t_error threadErr;
    t_mutex::t_locker locker;
    if (locker.Lock(threadErr, section)) entered = true;
  });
  // One of the two levels is released. The thread must still be blocked 50 ms later, and it only
  // gets in after the second Unlock.
  section.Unlock();
  ZVSleep(50);
  EXPECT_FALSE(entered);
  section.Unlock();
  other.join();
  EXPECT_TRUE(entered);
  // After Destroy the section is invalid, and Lock fails again.
  section.Destroy();
  EXPECT_FALSE(section.IsValid());
  EXPECT_FALSE(section.Lock(err));
}

}  // namespace
