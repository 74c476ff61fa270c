/*
 * Maps the association file and reads it in place. Attach checks a 44-byte header, locates four
 * record tables, one per word length of one to four units, laid end to end after it, and takes the
 * remaining bytes as the prediction area. FindBigramPredict checks the query, BisearchPredict
 * finds the word's record by binary search over its table ordered by CompareLeft, and the record's
 * offset and count are decoded from the prediction area into the caller's array.
 */
#include "auxdict/t_predictBigram.h"

#include <cstring>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

using n_byteCoding::Get16;
using n_byteCoding::Get32;

t_predictBigram& t_predictBigram::Instance() {
  return t_singleton<t_predictBigram, e_singletonLife::untilDestroy>::Get([] { return new t_predictBigram(); });
}

void t_predictBigram::Reset() {
  m_attached = false;
  m_header = nullptr;
  for (t_table& t : m_tables) t = t_table();
  m_predictions = nullptr;
  m_predictionBytes = 0;
  m_map.Destroy();
}

bool t_predictBigram::Attach(t_error& err, t_lockerMemSharable& lock, const t_path& path, bool) {
  Reset();
  if (!m_map.OpenFile(err, lock, path.sz(), n_crossProcessNames::c_predictBigramMap)) return false;
  const auto* image = static_cast<const unsigned char*>(m_map.GetBasePtr());
  const uint64_t size = m_map.GetLength();
  // The first 16 bits must equal the header size itself and the next 16 bits must be a version
  // that CheckCoreDictVersion accepts.
  if (size < c_headerSize || Get16(image) != c_headerSize || !CheckCoreDictVersion(Get16(image + 2))) {
    Reset();
    return false;
  }
  // The tables must lie inside the file and hold at least their used bytes.
  uint64_t at = c_headerSize;
  for (int k = 0; k < c_maxWordUnits; ++k) {
    // Table k's count and record size sit at bytes 8 + 8k and 12 + 8k, so the four tables use
    // bytes 8 to 39 of the header.
    const uint32_t count = Get32(image + 8 + 8 * k);
    const uint32_t recordSize = Get32(image + 12 + 8 * k);
    const int32_t signedCount = static_cast<int32_t>(count);
    // A record must hold k + 1 units and k + 1 ids of 2 bytes each plus 4 tail bytes, 8 bytes for
    // one-unit words and 20 for four; the product is taken in 64 bits so that a large count cannot
    // wrap below the file size.
    if (signedCount < 0 || (count > 0 && recordSize < 4u * (k + 1) + 4) || at + uint64_t{count} * recordSize > size) {
      Reset();
      return false;
    }
    m_tables[k] = {image + at, count, recordSize};
    at += uint64_t{count} * recordSize;
  }
  m_header = image;
  m_predictions = image + at;
  m_predictionBytes = size - at;
  m_attached = true;
  // Association reads a few records per query, and none until a word is
  // committed: the pages of the header just read are given back.
  m_map.AdviseSparseUse();
  m_map.ReleaseResidentPages();
  return true;
}

int t_predictBigram::CompareLeft(const char16_t* pyA, const char16_t* wordA, const char16_t* pyB, const char16_t* wordB,
                                 int k) {
  for (int i = 0; i < k; ++i) {
    if (pyA[i] != pyB[i]) return pyA[i] < pyB[i] ? 1 : -1;
  }
  for (int i = 0; i < k; ++i) {
    if (wordA[i] != wordB[i]) return wordA[i] < wordB[i] ? 1 : -1;
  }
  return 0;
}

int t_predictBigram::BisearchPredict(const unsigned char* pinyin, const char16_t* word, int k, int64_t& offset) const {
  offset = -1;
  const t_table& table = m_tables[k - 1];
  char16_t py[c_maxWordUnits];
  for (int i = 0; i < k; ++i) py[i] = n_lstring::UnitAt(pinyin, i);
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(table.count) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const unsigned char* rec = table.start + static_cast<uint64_t>(mid) * table.recordSize;
    char16_t recWord[c_maxWordUnits];
    char16_t recPy[c_maxWordUnits];
    for (int i = 0; i < k; ++i) {
      recWord[i] = static_cast<char16_t>(Get16(rec + 2 * i));
      recPy[i] = static_cast<char16_t>(Get16(rec + 2 * k + 2 * i));
    }
    // r > 0 means the query sorts before this record, so each table is ascending by ids first,
    // then units.
    const int r = CompareLeft(py, word, recPy, recWord, k);
    if (r > 0) {
      high = mid - 1;
    } else if (r < 0) {
      low = mid + 1;
    } else {
      // After the k units and the k ids come a 3-byte offset into the prediction area and a 1-byte
      // count.
      const unsigned char* tail = rec + 4 * k;
      offset = n_byteCoding::GetN(tail, 3);
      return tail[3];
    }
  }
  return 0;
}

int t_predictBigram::FindBigramPredict(const unsigned char* pinyin, const char16_t* word, t_preBigInfo* out,
                                       int maximum) const {
  if (!m_attached || pinyin == nullptr || word == nullptr || out == nullptr) return 0;
  const int k = static_cast<int>(crt_wcslen(word));
  // The pinyin lstring must hold one 2-byte id per unit: a two-character word needs a length of 4.
  if (k < 1 || k > c_maxWordUnits || n_lstring::GetLen(pinyin) != 2 * k) return 0;
  int64_t offset = -1;
  const int count = BisearchPredict(pinyin, word, k, offset);
  int written = 0;
  uint64_t at = static_cast<uint64_t>(offset);
  // Without a match the count is 0, so the loop never runs and the offset of -1 is not used.
  for (int i = 0; i < count && written < maximum; ++i) {
    if (at + 2 > m_predictionBytes) break;
    const uint16_t head = Get16(m_predictions + at);
    t_preBigInfo& info = out[written];
    std::memset(&info, 0, sizeof(info));
    // Bit 15 set marks a 4-byte single-character entry; otherwise bits 11 to 14 give n, and n
    // units then n ids follow, 2 + 4n bytes (10 for n = 2). An entry that would run past the area
    // ends the loop with the entries decoded so far.
    info.value = head & 0x3FF;
    if ((head & 0x8000) != 0) {
      if (at + 4 > m_predictionBytes) break;
      info.single = true;
      info.hz = static_cast<char16_t>(Get16(m_predictions + at + 2));
      at += 4;
    } else {
      const int n = (head >> 11) & 0xF;
      if (n > c_maxPredictionUnits || at + 2 + 4ULL * n > m_predictionBytes) break;
      info.single = false;
      for (int u = 0; u < n; ++u) {
        info.word[u] = static_cast<char16_t>(Get16(m_predictions + at + 2 + 2 * u));
        n_byteCoding::Set16(info.py + 2 + 2 * u, Get16(m_predictions + at + 2 + 2 * n + 2 * u));
      }
      n_lstring::SetLen(info.py, 2 * n);
      at += 2 + 4ULL * n;
    }
    ++written;
  }
  return written;
}
