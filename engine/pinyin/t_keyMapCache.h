// t_keyMapCache: remembers the key map's answers (prefix matches and the
// readings of a key record) so that the many networks built over nearly the
// same letters during one correction attempt look each key up once. Lives
// for one attempt on the conversion thread, under the caller's shared-memory
// lock, while the key map cannot change. Prefix matches are also kept
// across attempts, per thread, with the key map's generation: the attempts
// of the keys of one composition read the same runs of letters again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "base/t_error.h"
#include "base/t_shareMem.h"

class t_keyMap;

class t_keyMapCache {
 public:
  // Most readings kept for one key record.
  static constexpr int c_maxReadings = 80;
  // Longest key of the key map.
  static constexpr int c_maxKeyLen = 7;

  // The readings of one key record, owned by the cache.
  struct t_readings {
    int count = 0;
    int16_t ids[c_maxReadings];
    float weights[c_maxReadings];
    bool cover[c_maxReadings];
    // Of the full readings (index 0) and the abbreviations (index 1):
    // whether there is any, and the largest weight among them.
    bool any[2] = {false, false};
    float top[2] = {0, 0};
  };

  // Writes the lstring of the count keys at keys (count <= c_maxKeyLen), the
  // form the key map looks keys up in.
  static void MakeKey(unsigned char* out, const char16_t* keys, int count);

  explicit t_keyMapCache(const t_keyMap& map) : m_map(map) {}
  t_keyMapCache(const t_keyMapCache&) = delete;
  t_keyMapCache& operator=(const t_keyMapCache&) = delete;

  // t_keyMap::MatchPrefix over the count keys at keys, with both flags
  // starting false; -1 for a count outside 1..c_maxKeyLen.
  int MatchPrefix(const t_lockerMemSharable& lock, const char16_t* keys, int count, bool& hasLonger, bool& allCover);
  // t_keyMap::GetPy of the record, at most c_maxReadings.
  const t_readings& GetPy(t_error& err, const t_lockerMemSharable& lock, int keyIndex);

 private:
  struct t_keyCode {
    uint64_t low = 0;
    uint64_t high = 0;
    bool operator==(const t_keyCode&) const = default;
  };
  struct t_keyHash {
    size_t operator()(const t_keyCode& k) const { return static_cast<size_t>(k.low * 0x9E3779B97F4A7C15ull ^ k.high); }
  };
  // A remembered prefix match; generation 0 marks an empty entry.
  struct t_match {
    t_keyCode code;
    uint32_t generation = 0;
    int32_t index = -1;
    bool hasLonger = false;
    bool allCover = false;
  };
  static constexpr int c_matchBits = 12;  // 4,096 entries of 32 bytes per thread
  static t_match* MatchSlot(const t_keyCode& code);

  const t_keyMap& m_map;
  std::unordered_map<int, t_readings> m_readings;
};
