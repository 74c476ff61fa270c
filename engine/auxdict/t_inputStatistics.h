// Typing statistics of the current engine user: Chinese characters committed
// per second over the last minute, per hour over the last 720 hours and in
// total, with the best speed (characters in one minute) per hour and overall.
// The image lives in a renewable block shared by the user's engine processes
// and is saved to the user's "InputStaticstics.dat". One process-wide object
// (inputStatisticsSingleton), used on the engine's thread.
#pragma once

#include <cstdint>

#include "base/t_dictProcMutex.h"
#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_renewableMemory.h"
#include "base/t_shareMem.h"

class t_env;

class t_inputStatistics {
 public:
  static constexpr uint32_t c_marker = 20080922;  // the file holds the second and hour counts
  static constexpr int c_seconds = 60;
  static constexpr int c_hours = 720;

  // The image of the block, copied as a whole for saving. Packed to four
  // bytes so that its layout is the same wherever it is mapped.
#pragma pack(push, 4)
  struct t_data {
    // Seconds since 1970 kept from the tick count, without a system call at
    // every commit.
    struct t_clock {
      int64_t seconds;
      uint32_t tick;
      void Init();
      int64_t now();
    };
    struct t_item {
      uint32_t local;   // counted on this machine
      uint32_t remote;  // kept from the file
      uint32_t speed;   // most characters within one minute
      uint32_t Counter() const { return local + remote; }
      void SetSpeed(uint32_t v) {
        if (v > speed) speed = v;
      }
    };

    t_clock clock;
    uint32_t uid;
    int64_t start;                // first counted commit, 0 when unknown
    int64_t last;                 // last counted commit
    uint32_t tick;                // tick count of the last counted commit
    uint32_t seconds[c_seconds];  // [0] the second of the last commit
    t_item hours[c_hours];        // [0] the hour of the last commit
    t_item totals;

    // All zero but the user id, the tick count and the clock.
    void Init(uint32_t id);
    void Reset();
    int64_t Now() { return clock.now(); }
    uint32_t GetUid() const { return uid; }

    // Counts k characters committed now.
    void AddWord(uint32_t k);
    // Counts k characters committed at the time now with the tick count.
    void AddWordAt(uint32_t k, int64_t now, uint32_t nowTick);

    // A file that fails to load is moved aside; the counts then keep what
    // was read. False only when it cannot be moved.
    bool Load(t_error& err, const t_path& path);
    bool LoadFromFile(t_error& err, const t_path& path);
    bool Save(t_error& err, const t_path& path) const;
    bool DumpTo(t_error& err, const t_path& path) const;

    uint32_t GetSpeedCurrent() { return GetSpeedCurrent(Now()); }
    uint32_t GetSpeedCurrent(int64_t now) const;
    uint32_t GetSpeedDay(int64_t dayStart) const;
    uint32_t GetCountDay(int64_t dayStart) const;
    int64_t GetIntervalHistory(int64_t& outStart, int64_t& outNow) const;
    // The local midnight n days before today.
    int64_t GetDayBreak(int n) { return DayBreakAt(n, Now()); }
    static int64_t DayBreakAt(int n, int64_t now);

   private:
    // The hour records of the day that starts at dayStart: the sum of their
    // counts and their best speed.
    void ScanDay(int64_t dayStart, uint32_t& count, uint32_t& speed) const;
  };
#pragma pack(pop)
  static_assert(sizeof(t_data) == 8928, "the statistics image is 8,928 bytes");

  // Loads the image for the renewable block; the block never grows.
  class t_renewAble : public i_renewable {
   public:
    t_renewAble();
    bool Load(t_error& err, unsigned char*& data, unsigned long& size) override;
    bool PrepareLoadPath(t_error& err) override;
    bool IsFull(const unsigned char*, unsigned long) override { return false; }
    bool ReLayoutMem(t_error&, const unsigned char*, unsigned long, unsigned char*, unsigned long) override {
      return true;
    }
    t_mutex* GetProcMutex() override { return m_mutex.GetProcMutex(); }

   private:
    t_dictProcMutex m_mutex;
    t_path m_path;
    uint32_t m_uid = 0xFFFFFFFF;
  };

  t_inputStatistics();
  t_inputStatistics(const t_inputStatistics&) = delete;
  t_inputStatistics& operator=(const t_inputStatistics&) = delete;

  // Counts the Chinese characters (U+4E00..U+9FA5) of a committed
  // zero-terminated text. The settings are not read here: the facade asks
  // whether statistics are on.
  bool AddWord(t_error& err, t_env& env, const char16_t* text);
  // Writes the image to the file of the user whose statistics it holds.
  bool Save(t_error& err);
  // Moves the counts kept in the user's settings into the statistics.
  bool MergeEnv(t_error& err);
  bool GetUid(t_error& err, uint32_t& id);
  // With lock held: the image, loaded first when needed; null on failure.
  t_data* GetData(t_error& err, t_lockerMemSharable& lock);

  static uint32_t CountHz(const char16_t* text);
  // The user's statistics file; empty when the user has no folder or the
  // name does not fit.
  static t_path FilePath(uint32_t uid);

 private:
  t_renewAble m_renewer;
  t_renewableMemory m_memory;
};

t_inputStatistics* inputStatisticsSingleton();
