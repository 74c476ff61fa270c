// The cloud-result cache: results of a cloud conversion keyed by the typed
// input, in two fixed-size LRU tables (short keys and values, long ones) in
// one named block of the cross-process folder. The process-wide instance
// (cloudCacheSingleton) is used on the engine's thread; every call but Init
// runs under the caller's global shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_keyValueCacheFixedLen.h"
#include "base/t_shareMem.h"

class t_cloudCache {
 public:
  static constexpr int c_shortKey = 30;    // key bytes below this go to the short table
  static constexpr int c_shortValue = 62;  // with values below this
  static constexpr int c_longKey = 62;
  static constexpr int c_longValue = 254;
  static constexpr uint16_t c_shortCount = 1024;
  static constexpr uint16_t c_longCount = 128;
  static constexpr uint16_t c_hashMask = 1023;
  static constexpr int c_keyUnits = 128;

  t_cloudCache() = default;
  t_cloudCache(const t_cloudCache&) = delete;
  t_cloudCache& operator=(const t_cloudCache&) = delete;

  bool Init(t_error& err, t_lockerMemSharable& lock);
  bool IsInited() const { return m_short.IsInited() && m_long.IsInited(); }
  void Reset(t_lockerMemSharable& lock);
  // Stores value under key; too long a key or value stores nothing.
  void Add(t_lockerMemSharable& lock, const char* key, const unsigned char* value, int valueLen);
  // The value of key (its units narrowed to their low bytes), or null.
  const unsigned char* Get(t_lockerMemSharable& lock, const char16_t* key, int& valueLen);
  const unsigned char* Get(t_lockerMemSharable& lock, const char* key, int& valueLen);

 private:
  t_keyValueCacheFixedLen m_short;
  t_keyValueCacheFixedLen m_long;
  char m_key[c_keyUnits + 1] = {};
  t_shareMem_t<t_lockerMemSharable> m_block;
};

t_cloudCache* cloudCacheSingleton();
