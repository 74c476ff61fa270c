// t_singleton: the engine's one way to keep a process-wide object. The object
// is made on first use; when several threads ask at once, one makes it while
// the others wait, and all get the same object. Any thread. The holder's own
// state (a pointer and a lock) is constant-initialised, so it may be used
// from any static initialiser or exit-time destructor.
//
// Each class picks one of two lifetimes:
// - untilExit: destroyed at process exit, in the order a function-local
//   static would be (the reverse of the order of making, interleaved with
//   the other exit-time destructors). For objects whose destructor must run:
//   it unmaps a block, drops a block name, closes a file.
// - untilDestroy: lives until Destroy is called, and is never released
//   otherwise, so no exit-time destructor and no thread still running at
//   exit finds it gone (the system dictionaries, the shared user blocks).
//   Destroy lets a test drop the object and start over with a fresh one, as
//   the lattice fixture does with the user dictionary.
//
// An untilExit object cannot be reset, and most of them keep state that a
// later test would see (the settings store, the user manager with its
// folders and current user, the key map, the caches); so do the attached
// system dictionaries. CTest runs every test in a process of its own
// (cmake/JXTesting.cmake), and every test program also passes run whole in
// one process (tools/run-tests.sh runs each so): tests share one engine
// start per process and set up what they read themselves (the cell tests'
// StartEngineOnce and cleared folders, the conversion tests' user
// dictionary made again after a test destroyed it), and the few whose
// subject is that lasting state run in a new process of their own when
// others ran before them (jxtest::RunsAloneInItsProcess): the settings
// blocks a process leaves (UserEnvBlocks), and JXInput's tests that learn,
// merge or damage the dictionaries of the engine the program starts.
#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>

enum class e_singletonLife { untilExit, untilDestroy };

template <class T, e_singletonLife Life = e_singletonLife::untilExit>
class t_singleton {
 public:
  t_singleton() = delete;

  // The instance, made with new T() on first use (T's constructor must be
  // public; a class with a private one passes its own make).
  static T& Get() {
    return Get([] { return new T(); });
  }

  // The instance; on first use make() returns a new T, which it may also
  // prepare before anyone else sees it. make runs under the holder's lock:
  // it may use other singletons but not this one. When make throws, nothing
  // is kept and the next call tries again.
  template <class Make>
  static T& Get(Make&& make) {
    if (T* made = s_instance.load(std::memory_order_acquire)) return *made;
    std::lock_guard<std::mutex> hold(s_lock);
    T* made = s_instance.load(std::memory_order_relaxed);
    if (made == nullptr) {
      made = make();
      if constexpr (Life == e_singletonLife::untilExit) std::atexit(&DestroyAtExit);
      s_instance.store(made, std::memory_order_release);
    }
    return *made;
  }

  // Deletes the instance; the next Get makes a fresh one. The caller makes
  // sure no other thread still uses the old one.
  static void Destroy() requires(Life == e_singletonLife::untilDestroy) {
    std::lock_guard<std::mutex> hold(s_lock);
    delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
  }

 private:
  // Not locked: a thread stopped in the middle of a make must not hold up
  // the exit.
  static void DestroyAtExit() { delete s_instance.exchange(nullptr, std::memory_order_acq_rel); }

  static inline std::atomic<T*> s_instance{nullptr};
  static inline std::mutex s_lock;
};
