// The lock of a user's cell-dictionary files: held while the list files are
// rewritten and while ruzu_ext.bin is rebuilt, so that installs, deletes and
// updates of every thread and every engine process follow one another and no
// list entry is lost to a concurrent rewrite. A named recursive mutex, so an
// update started inside a delete nests. One locker per scope, on one thread.
#pragma once

#include "base/t_error.h"
#include "base/t_mutex.h"

class t_scdLock {
 public:
  t_scdLock() = default;
  t_scdLock(const t_scdLock&) = delete;
  t_scdLock& operator=(const t_scdLock&) = delete;

  // Opens the named mutex on first use and waits for it.
  bool Lock(t_error& err);

 private:
  t_mutex::t_locker m_locker;
};
