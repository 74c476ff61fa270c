// The key map's table: the byte layout shared by the builder that writes it,
// the key map that queries it and the statistics file that copies its keys.
// All integers little-endian; every record is naturally aligned from the
// start of the table, so the structures below are read in place.
//
//   0             header (magic, n keys, m readings)       12
//   12            n key records                            24 each
//   12 + 24n      m reading records, grouped by key        20 each
//   S             441 pinyin use counters                   4 each
//   S + 1764      36 buckets by first character            12 each
//   S + 2196      default-map flag, fuzzy-in-map flag        1 each
//   S + 2198      spare, zero                               64
// with S = 12 + 24n + 20m. Plain data; no thread rules of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the table is read in place as little-endian");

namespace n_keyMapTable {

inline constexpr uint32_t c_magic = 0x01326A35;
inline constexpr int c_keyUnits = 7;                                             // most characters in a key
inline constexpr int c_counterCount = 441;                                       // pinyin use counters, by pinyin id
inline constexpr int c_bucketCount = 36;                                         // 'a'..'z', then '0'..'9'
inline constexpr int c_counterStart = 100;                                       // a counter's value with no hits
inline constexpr uint32_t c_countersSize = 4 * c_counterCount;                   // 1,764
inline constexpr uint32_t c_bucketsSize = 12 * c_bucketCount;                    // 432
inline constexpr uint32_t c_tailSize = c_countersSize + c_bucketsSize + 2 + 64;  // 2,262

// Rule flags of a reading.
enum e_ruleFlag : int32_t {
  e_ruleCommitted = 0x1,  // a committed fuzzy pair
  e_ruleQP = 0x2,         // full pinyin
  e_ruleQPJP = 0x4,       // full-pinyin abbreviation
  e_ruleSP = 0x8,         // double pinyin
  e_ruleSPJP = 0x10,      // double-pinyin abbreviation
  e_ruleCorrect = 0x20,   // typing correction
  e_ruleSo = 0x40,        // the fixed reading of "so" as "sou"
};

struct t_header {
  uint32_t magic;
  int32_t keyCount;
  int32_t pyCount;

  static constexpr uint32_t GetSize(int32_t keys, int32_t pys) {
    return 12 + 24 * static_cast<uint32_t>(keys) + 20 * static_cast<uint32_t>(pys);
  }
};

// The first 16 bytes are an lstring: byte length, then the text; a zero
// unit follows a text shorter than 7 characters.
struct t_key {
  uint16_t cbText;
  char16_t text[c_keyUnits];
  int32_t pyCount;
  int32_t firstPy;

  int Length() const { return cbText / 2; }
};

struct t_py {
  int16_t id;
  uint16_t unused;
  float weight;
  int32_t hit;
  int32_t flags;
  uint8_t cover;
  uint8_t fuzzy;
  uint8_t gray;
  uint8_t unused2;
};

struct t_keyHashItem {
  int32_t first;
  int32_t count;
  uint32_t coverMask;
};

static_assert(sizeof(t_header) == 12);
static_assert(sizeof(t_key) == 24 && offsetof(t_key, pyCount) == 16);
static_assert(sizeof(t_py) == 20 && offsetof(t_py, cover) == 16);
static_assert(sizeof(t_keyHashItem) == 12);

// The bucket of a key's first character, or -1 when it has none.
inline int BucketOf(char16_t c) {
  const int b = c > 96 ? c - 97 : c - 22;
  return b >= 0 && b < c_bucketCount ? b : -1;
}

}  // namespace n_keyMapTable
