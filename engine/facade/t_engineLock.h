// t_engineLock: the one lock under which the engine runs. The engine is not
// re-entrant: every call of its entrance (the py_ functions) holds the lock
// for as long as it runs, and so does the engine's own background work (the
// user-dictionary merge, the cell-dictionary update) for each step that
// touches the live engine. That background work does its heavy part
// (reading, merging, building into new files) without the lock and holds it
// only for the short step that swaps the result in, so that a keystroke
// never waits long. Process-wide.
#pragma once

#include <mutex>

class t_engineLock {
 public:
  static std::mutex& Get();

  // Holds the lock for its lifetime. A thread that holds it already (an
  // entrance call that calls another, the merge inside its swap step) only
  // counts one more level.
  class t_hold {
   public:
    t_hold();
    ~t_hold();
    t_hold(const t_hold&) = delete;
    t_hold& operator=(const t_hold&) = delete;
  };

  // Whether this thread holds the lock.
  static bool HeldHere();
};
