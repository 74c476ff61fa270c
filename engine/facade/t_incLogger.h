// The usage-event log of one process: events (which candidate was chosen and
// where, key statistics) are appended with a time stamp and the writing
// module's name to a record area in a memory block of the current engine
// user, and dumped as enciphered lines into that user's log file. TNames
// gives the names, TData the record area with its dump. One logger per
// process (Instance); all area access is under the global shared-memory lock.
#pragma once

#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "base/t_singleton.h"
#include "base/t_userHooks.h"

template <typename TNames, typename TData>
class t_incLogger {
 public:
  static constexpr uint32_t c_memSize = 0x80000;
  static constexpr int c_moduleUnits = 80;
  static constexpr int c_eventUnits = 1025;

  t_incLogger() = default;
  t_incLogger(const t_incLogger&) = delete;
  t_incLogger& operator=(const t_incLogger&) = delete;

  // The process logger, made on first use and never released.
  static t_incLogger* Instance() { return &t_singleton<t_incLogger, e_singletonLife::untilDestroy>::Get(); }

  // Mounts (making when needed) the block of the given engine user and
  // empties it; records not yet dumped are dropped. The caller holds the
  // global shared-memory lock.
  bool Init(t_error& err, const t_lockerMemSharable& lock, uint32_t userId) {
    MakeModuleName(u"unknown");
    if (!(m_mem.IsValid() && m_data.IsMounted())) {
      char16_t name[t_mutex::c_nameUnits];
      if (crt_swprintf(name, t_mutex::c_nameUnits, u"%s_%s_%08x_%d", TNames::c_memName, ZVGetFullVersion(), userId,
                       static_cast<int>(::getuid())) < 0) {
        return err << u"日志内存名过长";
      }
      m_mem.Destroy();
      if (!m_mem.OpenMem(err, lock, name, false) && !m_mem.CreateMem(err, lock, name, c_memSize, false)) {
        return err << u"创建日志内存失败";
      }
    }
    if (!m_data.Mount(m_mem.GetBasePtr(lock), m_mem.GetSize(), static_cast<int32_t>(userId))) {
      return err << u"挂载日志内存失败";
    }
    m_data.Reset(static_cast<int32_t>(c_memSize));
    return t_error::SUCCEED();
  }

  // Names the module that writes the next events (cut to 80 units).
  void MakeModuleName(const char16_t* name) { crt_wcscpy_s(m_module, c_moduleUnits + 1, name != nullptr ? name : u""); }
  const char16_t* GetModuleName() const { return m_module; }

  // Formats one event (at most 1,024 units) and writes it under the lock.
  bool Printf(t_error& err, const char16_t* format, ...) {
    char16_t text[c_eventUnits];
    va_list args;
    va_start(args, format);
    const int n = crt_vswprintf(text, c_eventUnits, format, args);
    va_end(args);
    if (n < 0) return err << u"日志格式化失败";
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return t_error::FAIL();
    const bool ok = Write(err, lock, text);
    lock.Unlock();
    return ok;
  }

  // Appends one event; a full area is dumped (the lock released meanwhile)
  // and the event stored in the emptied area.
  bool Write(t_error& err, t_lockerMemSharable& lock, const char16_t* text) {
    if (!m_data.IsMounted()) return err << u"日志内存未挂载";
    if (m_data.Append(lock, text, m_module)) return t_error::SUCCEED();
    if (!m_data.IsFull()) return err << u"写日志失败";
    lock.Unlock();
    const bool saved = SaveAndClear(err);
    if (!lock.Lock(err) || !saved) return t_error::FAIL();
    return m_data.Append(lock, text, m_module) ? t_error::SUCCEED() : err << u"写日志失败";
  }

  // Dumps the area into the log file of the user it belongs to, which must
  // be the current engine user: the file lives only in that user's folder.
  bool SaveAndClear(t_error& err) {
    if (!m_data.IsMounted()) return t_error::SUCCEED();
    if (static_cast<uint32_t>(m_data.GetUserId()) != t_userHooks::GetCurrentUserId()) {
      return err << u"日志不属于当前用户";
    }
    const t_path path = t_userHooks::GetUserFile(TNames::c_fileName);
    if (path.IsEmpty()) return t_userHooks::NoUserFile(err, TNames::c_fileName);
    return m_data.DumpAndClear(err, path.sz());
  }

  TData& GetData() { return m_data; }

 private:
  t_shareMem_t<t_lockerMemSharable> m_mem;
  TData m_data;
  char16_t m_module[c_moduleUnits + 1] = {};
};
