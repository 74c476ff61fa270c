// t_keyPressSpeedStat: the running average interval between key presses,
// which the conversion core uses to decide how long to wait for a cloud
// result. The average survives restarts in the setting "PKETMS" (in
// microseconds). One process instance (KeyPressStatInstance), reached from
// the conversion thread only.
#pragma once

#include <cstdint>

class t_env;

class t_keyPressSpeedStat {
 public:
  static constexpr int32_t c_defaultMs = 250;
  static constexpr int32_t c_maxIntervalMs = 1000;
  static constexpr int32_t c_minSaved = 11;

  int32_t GetAvgElapseMS() const { return m_avgMs; }
  // Takes the stored average from "PKETMS" and clears the counts.
  void Init(const t_env& env);
  // Folds the measured intervals into the average; measuring restarts now.
  void StartNew();
  void Press();
  // Writes the blended average to "PKETMS" once at least 11 intervals were
  // counted; the caller saves env.ini.
  void SaveToEnv(t_env& env) const;

  // The same with the tick given, for callers that have one.
  void StartNewAt(uint32_t now);
  void PressAt(uint32_t now);

 private:
  uint32_t m_lastPress = 0;
  int32_t m_count = 0;
  double m_total = 0;
  double m_storedAvg = 0;
  int32_t m_avgMs = c_defaultMs;
};

t_keyPressSpeedStat& KeyPressStatInstance();
