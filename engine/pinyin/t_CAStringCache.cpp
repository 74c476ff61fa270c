/*
 * A direct-mapped cache: each key hashes to one slot, and the first key stored there keeps it. A
 * later, different key only sets the slot's collision bit, which lookups report so that callers
 * know a miss may be false.
 */
#include "pinyin/t_CAStringCache.h"

#include <cstring>

#include "base/lstring.h"
#include "base/t_singleton.h"

t_CAStringCache& t_CAStringCache::Instance() {
  return t_singleton<t_CAStringCache>::Get([] { return new t_CAStringCache(); });
}

bool t_CAStringCache::KeyFits(const unsigned char* key) {
  const int units = n_lstring::GetTcharLen(key);
  return units >= 1 && units <= c_maxKeyUnits;
}

int t_CAStringCache::getHash(const unsigned char* key) {
  const int bytes = 2 * n_lstring::GetTcharLen(key);
  int hash = 0;
  // XOR of every payload byte: bytes 0x12 and 0x34 give 0x26. The mask keeps the index within 0 to
  // 255.
  for (int i = 0; i < bytes; ++i) hash ^= key[2 + i];
  return hash & 0xFF;
}

bool t_CAStringCache::SameKey(const t_slot& slot, const unsigned char* key) {
  return n_lstring::Compare(slot.key, key) == 0;
}

bool t_CAStringCache::GetCAString(const unsigned char* key, int16_t& value, uint8_t& flag) const {
  flag = 0;
  if (!KeyFits(key)) return false;
  const t_slot& slot = m_slots[getHash(key)];
  if (slot.flag == 0) return false;
  if (!SameKey(slot, key)) {
    // A miss in an occupied slot reports only its collision bit. value is left untouched on every
    // miss.
    flag = slot.flag & c_flagCollision;
    return false;
  }
  value = slot.value;
  flag = static_cast<uint8_t>(slot.flag & ~c_flagCollision);
  return true;
}

void t_CAStringCache::AddCAString(const unsigned char* key, int16_t value, uint8_t flag) {
  if (!KeyFits(key) || flag == 0) return;
  t_slot& slot = m_slots[getHash(key)];
  if (slot.flag == 0) {
    std::memcpy(slot.key, key, 2 + static_cast<size_t>(n_lstring::GetLen(key)));
    slot.value = value;
    slot.flag = static_cast<uint8_t>(flag & ~c_flagCollision);
    return;
  }
  if (!SameKey(slot, key)) {
    slot.flag |= c_flagCollision;
    return;
  }
  // The same key is raised only to a larger flag, and the slot keeps its collision bit.
  if (flag > slot.flag) {
    slot.flag = static_cast<uint8_t>((flag & ~c_flagCollision) | (slot.flag & c_flagCollision));
    slot.value = value;
  }
}

// Zero flags mark every slot empty and also clear all collision bits.
void t_CAStringCache::Clear() { std::memset(static_cast<void*>(m_slots), 0, sizeof(m_slots)); }
