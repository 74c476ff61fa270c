// The cross-process mutex of one dictionary, named "<name>.mutex.zevraime"
// (in the engine's cross-process folder, with the usual ending) and opened at
// its first use. Owned by the dictionary's loader, usually a static object;
// used on the dictionary's thread.
#pragma once

#include "base/t_dictMemory.h"

class t_dictProcMutex : public i_lockable {
 public:
  explicit t_dictProcMutex(const char16_t* name);
  ~t_dictProcMutex() override = default;
  t_dictProcMutex(const t_dictProcMutex&) = delete;
  t_dictProcMutex& operator=(const t_dictProcMutex&) = delete;

  // Opens the mutex when it is not open yet. Returned in either case: a
  // mutex that did not open fails every Lock.
  t_mutex* GetProcMutex() override;
  const char16_t* GetMutexName() const { return m_name; }

 private:
  t_mutex m_mutex{3};
  char16_t m_name[t_mutex::c_nameUnits] = {};
};
