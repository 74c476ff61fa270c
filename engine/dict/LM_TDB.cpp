/*
 * Attaches one bigram part in place through three calls that must run in order: ReadHeader,
 * AttachIndex, AttachBody. Each call advances the shared cursor p. GetPair then binary-searches
 * the body range that the index gives for a first gram.
 */
#include "dict/LM_TDB.h"

#include "dict/coreFileFormat.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace LM {

bool TDB::ReadHeader(const unsigned char*& p, const unsigned char* end) {
  if (end - p < kPartHeaderSize) return false;
  m_format = GetS32(p);
  m_second = GetS32(p + 4);
  m_count = GetS32(p + 8);
  m_size = GetS32(p + 12);
  p += kPartHeaderSize;
  // Only the two counts are checked. Negative values would break the index and body bounds below.
  return m_count >= 0 && m_size >= 0;
}

// Each entry is the end of its first gram's pairs: the entries never go
// down and the last stays within the body, so every range lies in it.
bool TDB::AttachIndex(const unsigned char*& p, const unsigned char* end) {
  // Dividing the remaining bytes avoids overflow when comparing with a large count.
  if ((end - p) / 4 < m_count) return false;
  int32_t previous = 0;
  for (int i = 0; i < m_count; ++i) {
    const int32_t entry = GetS32(p + 4 * i);
    if (entry < previous || entry > m_size) return false;
    previous = entry;
  }
  m_index = p;
  p += int64_t{m_count} * 4;
  return true;
}

bool TDB::AttachBody(const unsigned char*& p, const unsigned char* end) {
  if ((end - p) / kPairSize < m_size) return false;
  m_body = p;
  p += int64_t{m_size} * kPairSize;
  return true;
}

bool TDB::GetPair(int first, int second, int& value, int& position, int limit) const {
  if (first < 0 || first >= m_count) return false;
  // Without a position, the range starts at the end of the previous first gram's range, or at 0
  // for first gram 0.
  const int start = position >= 0 ? position : (first == 0 ? 0 : GetS32(m_index + 4 * (first - 1)));
  int length = GetS32(m_index + 4 * first) - start;
  if (position >= 0 && limit < length) length = limit;
  int low = 0, high = length, mid = high / 2;
  while (low < high) {
    const unsigned char* pair = m_body + int64_t{start + mid} * kPairSize;
    const int key = Get16(pair);
    if (key == second) {
      value = pair[2];
      position = start + mid + 1;
      return true;
    }
    if (second < key)
      high = mid;
    else
      low = mid + 1;
    mid = (high + low) / 2;
  }
  // Example: keys 3, 7, 9 and a search for 8 end with low = high = 2, so position is start + 2,
  // where 8 would go.
  position = start + mid;
  return false;
}

}  // namespace LM
