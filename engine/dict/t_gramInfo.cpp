/*
 * Maps the core dictionary file and reads the bigram model stored after the system dictionary's
 * share of it, then answers unigram, bigram, half-bigram and pattern queries by word id. A failed
 * Attach, like Detach, leaves m_count at 0, so the id checks in GetUnigram, GetBigram,
 * getHalfBigram and GetPattern return their neutral values. GetBigram caches whole answers in
 * t_gramMemo, keyed by model generation, both ids and the two options.
 */
#include "dict/t_gramInfo.h"

#include <algorithm>

#include "base/n_crossProcessNames.h"
#include "base/t_path.h"
#include "base/t_singleton.h"
#include "dict/t_lookupMemo.h"
#include "dict/t_sysDict.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

constexpr const char16_t* kGramMappingName = n_crossProcessNames::c_coreDictMap;
// Used only when the size query fails and sizeFallback is set; the limit still cannot pass the
// mapping length.
constexpr unsigned long kGramFallbackSize = 104857600;
constexpr int kMinModelBytes = 64;

// Whole answers of GetBigram searched from the start of a's pairs: with the
// half-gram fallback and the back-off cap they take up to three pair
// lookups and a record read. The entry's bits: 1 the flag, 2 the half-gram
// mark for extra.
struct t_gramTag;
using t_gramMemo = t_lookupMemo<t_gramTag, 14>;  // 16,384 entries, 256 KiB per thread

}  // namespace

t_gramInfo& t_gramInfo::Instance() {
  return t_singleton<t_gramInfo, e_singletonLife::untilDestroy>::Get([] { return new t_gramInfo(); });
}

void t_gramInfo::Detach() {
  m_mapping.Destroy();
  m_bigram.Reset();
  m_format = 0;
  m_count = 0;
}

bool t_gramInfo::Fail(t_error& err, const char16_t* message) {
  Detach();
  return err << message;
}

bool t_gramInfo::Attach(t_error& err, t_lockerMemSharable& lock, const char16_t* path, bool sizeFallback) {
  // Detaching first means a failed attach never leaves part of an old model in place.
  Detach();
  if (!m_mapping.OpenFile(err, lock, path, kGramMappingName)) return false;
  unsigned long fileSize = 0;
  if (!t_path(path).GetFileSize(err, fileSize)) {
    if (!sizeFallback) return Fail(err, u"二元文件获取文件长度失败");
    err.Reset();
    fileSize = kGramFallbackSize;
  }
  // Example: with the fallback size of 100 MiB and a 30 MiB mapping, the limit is 30 MiB.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(fileSize), m_mapping.GetLength());
  const int64_t start = t_sysDict::Instance().GetSize();
  // The model starts where the system dictionary's size ends, and at least kMinModelBytes must
  // remain after that point.
  if (start <= 0 || limit - start < kMinModelBytes) return Fail(err, u"二元文件越界");

  const auto* base = static_cast<const unsigned char*>(m_mapping.GetBasePtr());
  const unsigned char* p = base + start;
  const unsigned char* end = base + limit;
  const int format = GetS32(p);
  if (format == 0) return Fail(err, u"二元文件越界或格式错误");
  if (t_multiBigram::VerifyFormat(format) == 0) return Fail(err, u"二元信息格式未知\n");
  if (!m_bigram.ReadHeader(p, end)) return Fail(err, u"二元库读库错误：头信息错误");
  if (!m_bigram.AttachInfo(p, end)) return Fail(err, u"二元库读库错误：索引错误");
  // p is checked between the calls, which move it past each section; the body must begin before
  // end.
  if (p >= end) return Fail(err, u"二元文件越界");
  if (!m_bigram.AttachBody(p, end)) return Fail(err, u"二元库读库错误：主体错误");
  // After the body, p may equal end but must not pass it.
  if (p > end) return Fail(err, u"二元文件未对齐");
  // Format and count are set only once every step has passed.
  m_format = format;
  m_count = m_bigram.GetCount();
  return t_error::SUCCEED();
}

int t_gramInfo::GetUnigram(int id) const {
  // Id 0 and every id from m_count up lie outside the model.
  if (id <= 0 || id >= m_count) return kUnknownUnigram;
  return m_bigram.GetUnigram(id);
}

int t_gramInfo::GetBigram(int a, int b, bool useHalf, bool& found, bool& flag, int& extra, int& position, int limit,
                          bool useBackoff) const {
  found = false;
  if (a <= 0 || b <= 0 || a >= m_count || b >= m_count) return kNeutralBigram;
  t_gramMemo::t_entry* memo = nullptr;
  uint64_t key = 0;
  // The memo is used only when the search starts from the beginning of a's pairs; a caller-given
  // position bypasses both the memo read and the memo write.
  if (position < 0) {
    key = t_gramMemo::Key(m_bigram.GetGeneration(), a, b, (useHalf ? 1u : 0u) | (useBackoff ? 2u : 0u));
    memo = t_gramMemo::Slot(key);
    if (memo != nullptr && memo->key == key) {
      position = memo->position;
      found = memo->found != 0;
      if (found) flag = (memo->bits & 1) != 0;
      // A hit replays the uncached path: flag changes only when found, and the half-gram mark sets
      // bit 8 of extra again.
      if ((memo->bits & 2) != 0) extra |= 8;
      return memo->cost;
    }
  }
  bool pairFlag = false;
  int cost = m_bigram.GetBigram(a, b, pairFlag, position, limit);
  found = cost != kNeutralBigram;
  if (found) flag = pairFlag;
  bool half = false;
  // The half-gram is tried only when no stored pair exists.
  if (useHalf && cost == kNeutralBigram) {
    cost = getHalfBigram(a, b);
    half = cost < kNeutralBigram;
    if (half) extra |= 8;
  }
  // Back-off caps the cost at a's back-off value, even for a stored pair.
  if (useBackoff) cost = std::min(cost, m_bigram.GetBackoff(a));
  if (memo != nullptr) {
    memo->key = key;
    memo->position = position;
    memo->cost = static_cast<int16_t>(cost);
    memo->found = found ? 1 : 0;
    memo->bits = static_cast<uint8_t>((pairFlag ? 1 : 0) | (half ? 2 : 0));
  }
  return cost;
}

int t_gramInfo::GetPureBigram(int a, int b) const {
  bool flag = false;
  int position = -1;
  return m_bigram.GetBigram(a, b, flag, position, 0);
}

int t_gramInfo::getHalfBigram(int a, int b) const {
  if (a <= 0 || b <= 0 || a >= m_count || b >= m_count) return kNeutralBigram;
  // A half of 0 means that word has none, and its side stays neutral.
  const int rightOfA = m_bigram.GetHalf(a, 1);
  const int leftOfB = m_bigram.GetHalf(b, 0);
  int first = kNeutralBigram, second = kNeutralBigram;
  if (rightOfA != 0) first = GetPureBigram(rightOfA, b);
  if (leftOfB != 0) second = GetPureBigram(a, leftOfB);
  // The better half-pair is averaged with the neutral cost. When neither side exists the result is
  // exactly kNeutralBigram, so GetBigram does not mark it as a half-gram.
  return (std::min(first, second) + kNeutralBigram) / 2;
}

// Ids outside the model give pattern 0.
int t_gramInfo::GetPattern(int id) const { return id > 0 && id < m_count ? m_bigram.GetPattern(id) : 0; }
