#include "dict/t_multiBigram.h"

#include <atomic>
#include <memory>

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

// The lattice is built again from scratch at every key, so the pairs of one
// composition are looked up again key after key. A direct-mapped memo of
// recent lookups per thread answers those without the binary search through
// the pair table, whose probes miss the cache. An entry holds the full
// answer of a search from the start of a first gram's pairs (cost, flag,
// position reached), keyed by the model's generation and both grams.
class t_pairMemo {
 public:
  static constexpr int kBits = 15;  // 32,768 entries, 512 KiB per thread
  struct t_entry {
    uint64_t key = 0;  // 0: empty
    int32_t position = 0;
    int16_t cost = 0;
    uint8_t found = 0;
    uint8_t flag = 0;
  };

  static uint64_t Key(uint32_t generation, int a, int b) {
    return (uint64_t{generation} << 34) | (uint64_t(unsigned(a)) << 17) | unsigned(b);
  }
  static t_entry* Slot(uint64_t key) {
    thread_local std::unique_ptr<t_entry[]> entries;
    if (!entries) entries.reset(new (std::nothrow) t_entry[size_t{1} << kBits]);
    if (!entries) return nullptr;
    const uint64_t h = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
    return &entries[h >> (64 - kBits)];
  }
};

// Generations stay below 2^30, so that a key keeps all its bits.
uint32_t NextGeneration() {
  static std::atomic<uint32_t> counter{0};
  uint32_t g = counter.fetch_add(1, std::memory_order_relaxed) % ((1u << 30) - 1) + 1;
  return g;
}

}  // namespace

bool t_multiBigram::ReadHeader(const unsigned char*& p, const unsigned char* end) {
  if (end - p < kModelHeaderSize) return false;
  m_format = GetS32(p);
  m_second = GetS32(p + 4);
  m_count = GetS32(p + 8);
  m_generation = NextGeneration();
  p += kModelHeaderSize;
  return m_count >= 0 && m_count <= kMaxGramId + 1;
}

// The half grams of every record must be grams themselves: lookups follow
// them without checking.
bool t_multiBigram::AttachInfo(const unsigned char*& p, const unsigned char* end) {
  if ((end - p) / kGramRecordSize < m_count) return false;
  m_info = p;
  for (int id = 0; id < m_count; ++id) {
    if (GetHalf(id, 0) >= m_count || GetHalf(id, 1) >= m_count) return false;
  }
  p += int64_t{m_count} * kGramRecordSize;
  return true;
}

// Part (high bit of a) * 2 + (high bit of b) is indexed by the low bits of a,
// so parts 0 and 1 need an entry for every low-range gram and parts 2 and 3
// one for every high-range gram.
bool t_multiBigram::AttachBody(const unsigned char*& p, const unsigned char* end) {
  const int lowGrams = m_count < kLowRange ? m_count : kLowRange;
  const int highGrams = m_count - lowGrams;
  for (int part = 0; part < kPartCount; ++part) {
    LM::TDB& db = m_parts[part];
    if (!db.ReadHeader(p, end) || !db.AttachIndex(p, end) || !db.AttachBody(p, end)) return false;
    if (db.GetCount() < (part < 2 ? lowGrams : highGrams)) return false;
  }
  return true;
}

int t_multiBigram::GetBigram(int a, int b, bool& flag, int& position, int limit) const {
  if (a <= 0 || b <= 0 || a >= m_count || b >= m_count) return kNeutralBigram;
  const LM::TDB& db = m_parts[(a >> 16) * 2 + (b >> 16)];
  t_pairMemo::t_entry* memo = nullptr;
  uint64_t key = 0;
  if (position < 0) {
    key = t_pairMemo::Key(m_generation, a, b);
    memo = t_pairMemo::Slot(key);
    if (memo != nullptr && memo->key == key) {
      position = memo->position;
      if (memo->found == 0) return kNeutralBigram;
      flag = memo->flag != 0;
      return memo->cost;
    }
  }
  int value = 254;
  const bool found = db.GetPair(a & 0xFFFF, b & 0xFFFF, value, position, limit);
  const int cost = found ? PairCost(value) : kNeutralBigram;
  if (memo != nullptr) {
    memo->key = key;
    memo->position = position;
    memo->cost = static_cast<int16_t>(cost);
    memo->found = found ? 1 : 0;
    memo->flag = (value & 1) != 0 ? 1 : 0;
  }
  if (!found) return kNeutralBigram;
  flag = (value & 1) != 0;
  return cost;
}
