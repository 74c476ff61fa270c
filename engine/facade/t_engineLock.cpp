#include "facade/t_engineLock.h"

namespace {

// How many holds this thread has open.
thread_local int t_depth = 0;

}  // namespace

std::mutex& t_engineLock::Get() {
  static std::mutex s_mutex;
  return s_mutex;
}

t_engineLock::t_hold::t_hold() {
  if (t_depth == 0) Get().lock();
  ++t_depth;
}

t_engineLock::t_hold::~t_hold() {
  if (--t_depth == 0) Get().unlock();
}

bool t_engineLock::HeldHere() { return t_depth > 0; }
