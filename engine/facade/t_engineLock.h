// t_engineLock: the one lock under which the engine is called from more than
// one thread. The engine is not re-entrant; the input method holds this lock
// around its calls whenever a background thread may also call in, and the
// engine's own background work (the user-dictionary merge) takes it for as
// long as it touches the engine. Process-wide; not recursive.
#pragma once

#include <mutex>

class t_engineLock {
 public:
  static std::mutex& Get();
};
