// t_CAStringCache: the continuation cache. After a commit it holds short
// strings (1 to 4 units) that continue the committed word into a dictionary
// word, each with a value and the source it came from, in 256 fixed slots
// chosen by a byte hash. One process-wide instance (Instance); filled and
// read on the engine's thread during a conversion, under the global
// shared-memory lock.
#pragma once

#include <cstdint>

class t_CAStringCache {
 public:
  static constexpr int c_slots = 256;
  static constexpr int c_maxKeyUnits = 4;
  // Flag values: the source of an entry, and the collision mark.
  static constexpr uint8_t c_flagCollision = 1;
  static constexpr uint8_t c_flagSysWord16 = 16;
  static constexpr uint8_t c_flagSysWord = 32;
  static constexpr uint8_t c_flagUsrWord = 64;
  static constexpr uint8_t c_flagUsrTogether = 128;

  t_CAStringCache() = default;
  t_CAStringCache(const t_CAStringCache&) = delete;
  t_CAStringCache& operator=(const t_CAStringCache&) = delete;

  static t_CAStringCache& Instance();

  // The slot of a key: the exclusive-or of all bytes of its units.
  static int getHash(const unsigned char* key);
  // A hit gives the value and the flag without the collision mark. A miss
  // gives flag 1 when the slot holds another key and has seen a collision,
  // else 0. Keys outside 1..4 units always miss.
  bool GetCAString(const unsigned char* key, int16_t& value, uint8_t& flag) const;
  // Stores a continuation. A free slot takes it; a slot holding another key
  // only gets the collision mark; a slot holding the same key takes the new
  // flag and value when the flag is greater than its own (so a user entry
  // replaces a system one, never the reverse). Keys outside 1..4 units are
  // ignored.
  void AddCAString(const unsigned char* key, int16_t value, uint8_t flag);
  void Clear();
  // Collision statistics are not kept; nothing to report.
  void CollisionReport() const {}

 private:
  struct t_slot {
    unsigned char key[2 + 2 * c_maxKeyUnits];
    int16_t value;
    uint8_t flag;
  };
  static_assert(sizeof(t_slot) <= 16);

  static bool KeyFits(const unsigned char* key);
  static bool SameKey(const t_slot& slot, const unsigned char* key);

  t_slot m_slots[c_slots] = {};
};
