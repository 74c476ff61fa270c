// The engine's locks. t_mutex is a named lock shared by every thread of every
// engine process of one Unix user, installed version and engine user; it is
// recursive and waits without time-out. t_mutex::t_locker holds one for a
// scope. t_criticalSection has the same interface for a lock private to the
// process. A lock object is owned by the code that declares it (usually as a
// static); a locker belongs to the thread that locked through it.
#pragma once

#include <cstdint>

#include "base/ZVos.h"
#include "base/t_error.h"

class t_mutex {
 public:
  // Recorded for the reader of the code; no operation consults it.
  using t_level = int32_t;

  static constexpr int c_nameUnits = 260;

  constexpr explicit t_mutex(t_level level) : m_level(level) {}
  virtual ~t_mutex() = default;
  t_mutex(const t_mutex&) = delete;
  t_mutex& operator=(const t_mutex&) = delete;

  // Builds the full name: the engine's cross-process folder (when the name
  // does not begin with it), the name, and the ending
  // ".zevraime_<version>_<engine user, 8 hex digits>_<Unix user id>". A name
  // that does not fit in c_nameUnits leaves the full name empty, so Create
  // fails. A null name changes nothing.
  void SetName(const char16_t* name);
  const char16_t* GetName() const { return m_name; }

  // Opens the named mutex; once opened, later calls succeed at once. The
  // engine user id is read here, so a mutex keeps the user of its first Create.
  virtual bool Create(t_error& err, const char16_t* name);
  // Does nothing: an opened mutex stays open until the process ends.
  virtual void Destroy();
  virtual bool IsValid() const;
  explicit operator bool() const { return IsValid(); }

  // Waits for the mutex; fails at once when it was never opened. A mutex
  // whose previous holder died is taken over like a free one.
  bool Lock(t_error& err, void* owner = nullptr);
  void Unlock();

  class t_locker;

 protected:
  virtual bool Lock_inner(t_error& err);
  virtual void Unlock_inner();

 private:
  ZVHANDLE m_handle = nullptr;
  char16_t m_name[c_nameUnits] = {};
  [[maybe_unused]] t_level m_level;
};

// Holds at most one t_mutex; releases it when destroyed. Never copied.
class t_mutex::t_locker {
 public:
  explicit t_locker(void* owner = nullptr, int timeout = 100);
  virtual ~t_locker();
  t_locker(const t_locker&) = delete;
  t_locker& operator=(const t_locker&) = delete;

  // Locks the mutex and remembers it; the locker must not hold one already.
  bool Lock(t_error& err, t_mutex& mutex);
  void Unlock();
  bool IsValid() const { return m_held != nullptr; }

 private:
  t_mutex* m_held = nullptr;
};

// A recursive lock private to the process, with t_mutex's interface.
class t_criticalSection : public t_mutex {
 public:
  explicit t_criticalSection(t_level level);
  ~t_criticalSection() override;

  bool Create(t_error& err, const char16_t* name) override;
  void Destroy() override;
  bool IsValid() const override;

 protected:
  bool Lock_inner(t_error& err) override;
  void Unlock_inner() override;

 private:
  ZVCRITICAL_SECTION m_section{};
  bool m_valid = false;
};
