/*
 * Points the register's counters either at a process-local array or, after Create, at a shared
 * block named by version, engine user and Unix user. Create runs under a cross-process mutex, maps
 * the block, and sets its counters to 1 or raises existing ones to at least 1. Notify, GetVersion
 * and consumers' CheckVersion reach the counters through pnVersion with interlocked calls. A
 * CompareExchange with 0 and 0 serves as an atomic read.
 */
#include "base/t_versionReg.h"

#include <unistd.h>

#include "base/crt_format.h"
#include "base/n_crossProcessNames.h"
#include "base/t_userHooks.h"

namespace {

// 26 counters of 4 bytes give a 104-byte block.
constexpr uint32_t c_blockBytes = t_versionReg::c_serialCount * sizeof(int32_t);

// The counters in use before the shared block is mapped and after it is gone.
volatile int32_t g_localCounters[t_versionReg::c_serialCount];
// Every out-of-range serial shares this one word.
volatile int32_t g_outOfRange;

}  // namespace

char16_t t_versionReg::c_szName[t_versionReg::c_nameUnits];
t_versionReg t_versionReg::s_instance;

t_versionReg::t_versionReg() = default;

t_versionReg::~t_versionReg() { m_counters = nullptr; }

bool t_versionReg::Create(t_error& err) {
  // s_bCalled stops a second mapping attempt after a failed one, while s_bInited lets later calls
  // succeed without mapping again.
  static bool s_bInited = false;
  static bool s_bCalled = false;
  constexpr const char16_t* mutexName = n_crossProcessNames::c_versionRegMutex;
  t_versionReg& reg = s_instance;
  if (!reg.m_mutex.Create(err, mutexName)) return err(u"创建Message filemap mutex失败:%s", mutexName);
  t_locker lock;
  if (!lock.Lock(err, reg.m_mutex)) return err << u"VersionReg初始化失败";
  if (s_bInited) return true;
  if (s_bCalled) return err << u"failled load version reg before";
  s_bCalled = true;

  t_interface::MakeFilemapName(c_szName, c_nameUnits, n_crossProcessNames::c_versionRegBlock, 0);
  if (!reg.m_block.CreateMem(err, lock, c_szName, c_blockBytes, false)) return false;
  auto* counters = static_cast<volatile int32_t*>(reg.m_block.GetBasePtr(lock));
  // Another process may already count: keep its values, only lift any below 1.
  const bool inited = reg.m_block.IsInited(lock);
  for (int s = 0; s < c_serialCount; ++s) {
    if (!inited) {
      ZVInterlockedExchange(&counters[s], 1);
      continue;
    }
    // Reads v and, while it is below 1, swaps in 1 only if the value is still v; if another
    // process changed it meanwhile, the loop reads again. For example, 0 or -5 becomes 1, and 7 is
    // kept.
    for (int32_t v = ZVInterlockedCompareExchange(&counters[s], 0, 0); v < 1;
         v = ZVInterlockedCompareExchange(&counters[s], 0, 0))
      if (ZVInterlockedCompareExchange(&counters[s], 1, v) == v) break;
  }
  // The block is marked initialised only after its counters are written.
  if (!inited) reg.m_block.SetInited(lock, 1);
  // Until this store, pnVersion keeps answering with the local counters.
  reg.m_counters = counters;
  s_bInited = true;
  return true;
}

volatile int32_t* t_versionReg::pnVersion(t_serial serial) {
  if (serial < 0 || serial >= c_serialCount) return &g_outOfRange;
  volatile int32_t* counters = s_instance.m_counters;
  return (counters != nullptr ? counters : g_localCounters) + serial;
}

int32_t t_versionReg::Notify(t_serial serial) { return ZVInterlockedIncrement(pnVersion(serial)); }

int32_t t_versionReg::GetVersion(t_serial serial) { return ZVInterlockedCompareExchange(pnVersion(serial), 0, 0); }

bool t_versionReg::UpToDate(t_serial serial, int32_t v) { return GetVersion(serial) == v; }

bool t_versionReg::t_interface::CheckVersion(t_error& err, bool flag) {
  const int32_t seen = GetLastSeen();
  int32_t current = GetVersion(m_serial);
  // A seen value of 0 means nothing has been loaded yet, so only an equal nonzero value skips the
  // reload.
  if (seen == current && seen != 0) return true;
  // Both values are 0, for instance, on the local counters before Create: Notify lifts the counter
  // to 1, and CBUpdate then loads version 1.
  if (seen == 0 && current == 0) {
    t_versionReg::Notify(m_serial);
    current = GetVersion(m_serial);
  }
  if (!CBUpdate(err, current, flag)) return err << u"检查数据更新失败（t_versionReg::t_interface::CheckVersion）";
  // The value is stored only if m_lastSeen still holds seen, so a value another thread stored
  // meanwhile is kept.
  ZVInterlockedCompareExchange(&m_lastSeen, current, seen);
  return true;
}

bool t_versionReg::t_interface::IsVersionUpToDate() const { return UpToDate(m_serial, GetLastSeen()); }

void t_versionReg::t_interface::SetUpdated() { ZVInterlockedExchange(&m_lastSeen, GetVersion(m_serial)); }

// Returns the previous value.
int32_t t_versionReg::t_interface::SetToVersoin(int32_t v) { return ZVInterlockedExchange(&m_lastSeen, v); }

int32_t t_versionReg::t_interface::Notify() { return t_versionReg::Notify(m_serial); }

int32_t t_versionReg::t_interface::GetLastSeen() const {
  return ZVInterlockedCompareExchange(const_cast<volatile int32_t*>(&m_lastSeen), 0, 0);
}

int t_versionReg::t_interface::MakeFilemapName(char16_t* out, int units, const char16_t* base, int n) {
  if (out == nullptr || units <= 0) return -1;
  const int written = crt_swprintf(out, static_cast<size_t>(units), u"%s.v%d.filemap.zevraime_%s_%08x_%d", base, n,
                                   ZVGetFullVersion(), t_userHooks::GetCurrentUserId(), static_cast<int>(::getuid()));
  // A cut name could be another block's: leave no name rather than a wrong one.
  if (written < 0) out[0] = 0;
  return written;
}
