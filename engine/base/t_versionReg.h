// The version register: 26 shared change counters, one per kind of data, by
// which the engine processes of one Unix user tell each other that shared data
// changed. A process that changes data of a kind calls Notify; each consumer
// (a t_interface) remembers the counter value it last loaded and reloads
// through CBUpdate when CheckVersion finds another value. One process-wide
// register, created once at start-up; the counters are read and changed
// without a lock, with atomic operations, from any thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_mutex.h"
#include "base/t_shareMem.h"

class t_versionReg {
 public:
  enum t_serial : int32_t {
    vrAccountsFile = 0,
    vrUserDataFile = 1,
    vrUserEnv = 2,
    vrAppearance = 3,
    vrPhrases = 4,
    vrEngTranslation = 5,
    vrKeyMap = 6,
    vrPuncture = 7,
    vrInputStatistics = 8,
    vrUserDict = 9,
    vrAddressDict = 10,
    vrFixFirst = 11,
    vrExtDict = 12,
    vrUrlDict = 13,
    vrUrlGuide = 14,
    vrEngDict = 15,
    vrEngInputDict = 16,
    vrDelWord = 17,
    vrQuickInputUsage = 18,
    vrPyTip = 20,
  };
  static constexpr int c_serialCount = 26;
  static constexpr int c_nameUnits = 260;

  // Holds the register's own mutex.
  class t_locker : public t_mutex::t_locker {
   public:
    explicit t_locker(void* owner = nullptr) : t_mutex::t_locker(owner) {}
  };

  // A consumer of one kind of data.
  class t_interface {
   public:
    explicit t_interface(t_serial serial) : m_serial(serial) {}

    // Reloads the consumer's data for counter value newVersion.
    virtual bool CBUpdate(t_error& err, int32_t newVersion, bool flag) = 0;

    // Calls CBUpdate when the counter differs from the value last loaded, or
    // when both are still 0 (after announcing the kind once, so the counter
    // leaves 0). A failed CBUpdate leaves the last value, so the next check
    // tries again.
    bool CheckVersion(t_error& err, bool flag);
    bool IsVersionUpToDate() const;
    void SetUpdated();
    int32_t SetToVersoin(int32_t v);
    int32_t Notify();
    t_serial GetSerial() const { return m_serial; }
    int32_t GetLastSeen() const;

    // "<base>.v<n>.filemap.zevraime_<version>_<engine user, 8 hex>_<Unix user>"
    // into out (units in all). Returns the length, or -1 with an empty out
    // when the name does not fit.
    static int MakeFilemapName(char16_t* out, int units, const char16_t* base, int n);

   protected:
    ~t_interface() = default;

   private:
    t_serial m_serial;
    volatile int32_t m_lastSeen = 0;
  };

  t_versionReg();
  ~t_versionReg();
  t_versionReg(const t_versionReg&) = delete;
  t_versionReg& operator=(const t_versionReg&) = delete;

  // Opens the register, once per process: a register that another process
  // made keeps its counters (raised to at least 1); a new one starts at 1.
  static bool Create(t_error& err);
  // Increments the serial's counter and returns the new value.
  static int32_t Notify(t_serial serial);
  static int32_t GetVersion(t_serial serial);
  static bool UpToDate(t_serial serial, int32_t v);
  // Before Create, and for a serial out of range, these work on a private
  // word of the process, so nothing faults.
  static volatile int32_t* pnVersion(t_serial serial);

  static char16_t c_szName[c_nameUnits];
  static t_versionReg s_instance;

 private:
  t_shareMem_t<t_locker> m_block;
  t_mutex m_mutex{9};
  volatile int32_t* m_counters = nullptr;  // the shared block's payload once created
};
