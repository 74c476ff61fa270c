/*
 * Prefix matches are packed into a 128-bit code and kept in a direct-mapped table owned by each
 * thread, tagged with the key map's generation. Readings are fetched once per key record into the
 * cache's own map. MatchPrefix checks its slot first and calls t_keyMap::MatchPrefix only on a
 * miss, a code clash or a generation change, then overwrites the slot.
 */
#include "pinyin/t_keyMapCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "pinyin/t_keyMap.h"

// The lstring is a 16-bit byte length followed by the UTF-16 units: three keys give the length 6
// and then 6 bytes, so out needs 2 + 2 * count bytes.
void t_keyMapCache::MakeKey(unsigned char* out, const char16_t* keys, int count) {
  const auto bytes = static_cast<uint16_t>(2 * count);
  std::memcpy(out, &bytes, sizeof(bytes));
  std::memcpy(out + 2, keys, bytes);
}

int t_keyMapCache::MatchPrefix(const t_lockerMemSharable& lock, const char16_t* keys, int count, bool& hasLonger,
                               bool& allCover) {
  hasLonger = false;
  allCover = false;
  // The map holds no key longer than c_maxKeyLen: such a key matches nothing.
  if (count < 1 || count > c_maxKeyLen) return -1;
  // Four 16-bit keys per word, the count in the top bits of the second.
  t_keyCode code;
  for (int i = 0; i < count; ++i) {
    uint64_t& word = i < 4 ? code.low : code.high;
    word |= static_cast<uint64_t>(keys[i]) << (16 * (i % 4));
  }
  // The count in bits 48 and up tells apart keys that differ only by trailing zero units; for
  // "abc", low is a | b << 16 | c << 32 and high is 3 << 48.
  code.high |= static_cast<uint64_t>(count) << 48;
  const uint32_t generation = m_map.GetGeneration();
  t_match* slot = MatchSlot(code);
  // The table outlives this cache and is shared by every cache on the thread, so the generation
  // test rejects entries of another key map or of a rebuilt table.
  if (slot != nullptr && slot->generation == generation && slot->code == code) {
    hasLonger = slot->hasLonger;
    allCover = slot->allCover;
    return slot->index;
  }
  unsigned char key[2 + 2 * c_maxKeyLen];
  MakeKey(key, keys, count);
  t_match match;
  match.code = code;
  match.generation = generation;
  match.index = m_map.MatchPrefix(lock, key, match.hasLonger, match.allCover);
  // When the table could not be allocated the answer is still returned, just not remembered.
  if (slot != nullptr) *slot = match;
  hasLonger = match.hasLonger;
  allCover = match.allCover;
  return match.index;
}

// Direct-mapped: a key whose entry another key took is looked up again.
t_keyMapCache::t_match* t_keyMapCache::MatchSlot(const t_keyCode& code) {
  // Allocated on first use per thread; if allocation fails, entries stays null and the next call
  // tries again.
  thread_local t_match* entries = nullptr;
  if (entries == nullptr) {
    thread_local std::unique_ptr<t_match[]> owner;
    owner.reset(new (std::nothrow) t_match[size_t{1} << c_matchBits]);
    entries = owner.get();
    if (entries == nullptr) return nullptr;
  }
  // The hash is multiplied and its top c_matchBits bits kept, giving an index in 0..4095.
  return &entries[t_keyHash{}(code)*0x9E3779B97F4A7C15ull >> (64 - c_matchBits)];
}

const t_keyMapCache::t_readings& t_keyMapCache::GetPy(t_error& err, const t_lockerMemSharable& lock, int keyIndex) {
  // try_emplace constructs an entry only for a new record, and fresh says it still needs filling;
  // the entry stays even when the fetch fails.
  auto [it, fresh] = m_readings.try_emplace(keyIndex);
  t_readings& r = it->second;
  if (fresh) {
    r.count = m_map.GetPy(err, lock, keyIndex, r.ids, r.weights, r.cover, c_maxReadings);
    for (int i = 0; i < r.count; ++i) {
      const int kind = r.cover[i] ? 1 : 0;
      // The first weight of a kind seeds top and later ones raise it: full 0.2, abbreviation 0.5,
      // full 0.7 give top[0] = 0.7 and top[1] = 0.5.
      r.top[kind] = r.any[kind] ? std::max(r.top[kind], r.weights[i]) : r.weights[i];
      r.any[kind] = true;
    }
  }
  return r;
}
