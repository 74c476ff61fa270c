// A direct-mapped memo of recent bigram lookups, one per thread and per Tag.
// The lattice is built again from scratch at every key, so the pairs of one
// composition are looked up again key after key; the memo answers those
// without the binary search through the pair table, whose probes miss the
// cache. An entry holds the whole answer of one lookup; its key holds the
// model's generation, so an entry of an earlier model never answers. The
// table is allocated on a thread's first lookup; without memory every
// lookup is simply made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// The model generation of an attach: 1 to 2^28 - 1, never 0 (nothing
// attached), so that it fits the keys below.
uint32_t NextBigramGeneration();

template <class Tag, int Bits>
class t_lookupMemo {
 public:
  struct t_entry {
    uint64_t key = 0;  // 0: empty
    int32_t position = 0;
    int16_t cost = 0;
    uint8_t found = 0;
    uint8_t bits = 0;
  };

  // The key of grams a and b (below 2^17) under a generation, with two
  // more bits of what was asked.
  static uint64_t Key(uint32_t generation, int a, int b, unsigned asked = 0) {
    return (uint64_t{generation} << 36) | (uint64_t{asked & 3u} << 34) | (uint64_t{unsigned(a)} << 17) | unsigned(b);
  }
  // The entry the key belongs in (holding it or not); null without memory.
  static t_entry* Slot(uint64_t key) {
    // A plain pointer reads without the guard of a thread-local object;
    // the owner frees the table when the thread ends.
    thread_local t_entry* entries = nullptr;
    if (entries == nullptr) {
      thread_local std::unique_ptr<t_entry[]> owner;
      owner.reset(new (std::nothrow) t_entry[size_t{1} << Bits]);
      entries = owner.get();
      if (entries == nullptr) return nullptr;
    }
    const uint64_t h = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
    return &entries[h >> (64 - Bits)];
  }
};
