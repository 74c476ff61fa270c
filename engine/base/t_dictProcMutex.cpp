#include "base/t_dictProcMutex.h"

#include "base/crt_format.h"

t_dictProcMutex::t_dictProcMutex(const char16_t* name) {
  crt_swprintf(m_name, t_mutex::c_nameUnits, u"%s.mutex.zevraime", name != nullptr ? name : u"");
}

t_mutex* t_dictProcMutex::GetProcMutex() {
  if (!m_mutex.IsValid()) {
    t_error err;
    if (!m_mutex.Create(err, m_name)) err.Report(nullptr);
  }
  return &m_mutex;
}
