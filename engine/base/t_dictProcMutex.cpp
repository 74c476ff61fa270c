/*
 * Builds the mutex name from the dictionary name, or an empty one when it is null, plus the shared
 * suffix. GetProcMutex creates the mutex on first request.
 */
#include "base/t_dictProcMutex.h"

#include "base/crt_format.h"
#include "base/n_crossProcessNames.h"

t_dictProcMutex::t_dictProcMutex(const char16_t* name) {
  crt_swprintf(m_name, t_mutex::c_nameUnits, u"%s%s", name != nullptr ? name : u"", n_crossProcessNames::c_mutexSuffix);
}

t_mutex* t_dictProcMutex::GetProcMutex() {
  if (!m_mutex.IsValid()) {
    t_error err;
    if (!m_mutex.Create(err, m_name)) err.Report(nullptr);
  }
  return &m_mutex;
}
