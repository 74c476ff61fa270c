/*
 * Puts the named cross-process mutex and the in-process critical section behind one interface.
 * Create builds a name tied to the version, engine user and Unix user, then opens or creates the
 * named object. Lock checks validity and dispatches to the virtual Lock_inner. t_locker remembers
 * the mutex it locked so its destructor can release it. t_criticalSection overrides creation,
 * validity and the inner lock and unlock.
 */
#include "base/t_mutex.h"

#include <unistd.h>

#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_crossProcessNames.h"
#include "base/t_userHooks.h"

namespace {

constexpr const char16_t* c_folder = n_crossProcessNames::c_folder;

}  // namespace

void t_mutex::SetName(const char16_t* name) {
  if (name == nullptr) return;
  // A name already beginning with the folder is not prefixed again.
  const bool inFolder = crt_wcsncmp(name, c_folder, crt_wcslen(c_folder)) == 0;
  const int n = crt_swprintf(m_name, c_nameUnits, u"%s%s.zevraime_%s_%08x_%d", inFolder ? u"" : c_folder, name,
                             ZVGetFullVersion(), t_userHooks::GetCurrentUserId(), static_cast<int>(::getuid()));
  // A cut name could belong to another object: no name at all is safer.
  if (n < 0) m_name[0] = 0;
}

bool t_mutex::Create(t_error& err, const char16_t* name) {
  // An opened mutex keeps its first name and handle.
  if (m_handle != nullptr) return true;
  if (name == nullptr) {
    // The name is set only so the error shows it; nothing is opened.
    SetName(n_crossProcessNames::c_mutexNoName);
    return err(u"互斥量创建失败：%s", m_name);
  }
  SetName(name);
  // Opening comes first, so every later caller gets the object the first one created.
  m_handle = ZVOpenMutex(ZV_MUTEX_ALL_ACCESS, false, m_name);
  if (m_handle == nullptr) m_handle = ZVCreateMutex(nullptr, false, m_name);
  if (m_handle == nullptr) return err(u"互斥量创建失败：%s", m_name);
  return true;
}

void t_mutex::Destroy() {}

bool t_mutex::IsValid() const { return m_handle != nullptr; }

bool t_mutex::Lock(t_error& err, void*) {
  if (!IsValid()) return err << u"t_mutex::Lock 未初始化";
  return Lock_inner(err);
}

void t_mutex::Unlock() { Unlock_inner(); }

bool t_mutex::Lock_inner(t_error& err) {
  // Lock has already refused an unopened mutex.
  if (m_handle == nullptr) return true;
  const ZVDWORD rc = ZVWaitForSingleObject(m_handle, ZV_INFINITE);
  switch (rc) {
    case ZV_WAIT_OBJECT_0:
    case ZV_WAIT_ABANDONED:
      return true;
    case ZV_WAIT_TIMEOUT:
      return err << u"获取Mutex失败：WAIT_TIMEOUT";
    case ZV_WAIT_FAILED:
      return err << u"获取Mutex失败";
    default:
      return err(u"获取Mutex失败：ZVWaitForSingleObject返回值不识别(%d)", static_cast<int>(rc));
  }
}

void t_mutex::Unlock_inner() {
  if (m_handle != nullptr) ZVReleaseMutex(m_handle);
}

// Both arguments are ignored.
t_mutex::t_locker::t_locker(void*, int) {}

t_mutex::t_locker::~t_locker() { Unlock(); }

bool t_mutex::t_locker::Lock(t_error& err, t_mutex& mutex) {
  if (!mutex.Lock(err)) return false;
  m_held = &mutex;
  return true;
}

void t_mutex::t_locker::Unlock() {
  if (m_held == nullptr) return;
  m_held->Unlock();
  m_held = nullptr;
}

t_criticalSection::t_criticalSection(t_level level) : t_mutex(level) {}

// The qualified call names this class's Destroy, so the section is deleted.
t_criticalSection::~t_criticalSection() { t_criticalSection::Destroy(); }

bool t_criticalSection::Create(t_error& err, const char16_t* name) {
  if (m_valid) return true;
  // The name only labels error messages; the section is private to this object.
  SetName(name);
  if (!ZVInitializeCriticalSectionAndSpinCount(&m_section, 4000))
    return err(u"创建CriticalSection失败:%s, %d", GetName(), static_cast<int>(ZVGetLastError()));
  m_valid = true;
  return true;
}

void t_criticalSection::Destroy() {
  if (!m_valid) return;
  ZVDeleteCriticalSection(&m_section);
  m_valid = false;
}

bool t_criticalSection::IsValid() const { return m_valid; }

bool t_criticalSection::Lock_inner(t_error&) {
  ZVEnterCriticalSection(&m_section);
  return true;
}

void t_criticalSection::Unlock_inner() { ZVLeaveCriticalSection(&m_section); }
