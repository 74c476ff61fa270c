#include "dict/t_multiBigram.h"

#include <atomic>

#include "dict/t_lookupMemo.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

// Pair lookups from the start of a first gram's pairs: cost, flag bit and
// the position the search reached.
struct t_pairTag;
using t_pairMemo = t_lookupMemo<t_pairTag, 15>;  // 32,768 entries, 512 KiB per thread

}  // namespace

uint32_t NextBigramGeneration() {
  static std::atomic<uint32_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) % ((1u << 28) - 1) + 1;
}

bool t_multiBigram::ReadHeader(const unsigned char*& p, const unsigned char* end) {
  if (end - p < kModelHeaderSize) return false;
  m_format = GetS32(p);
  m_second = GetS32(p + 4);
  m_count = GetS32(p + 8);
  m_generation = NextBigramGeneration();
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
      flag = memo->bits != 0;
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
    memo->bits = (value & 1) != 0 ? 1 : 0;
  }
  if (!found) return kNeutralBigram;
  flag = (value & 1) != 0;
  return cost;
}
