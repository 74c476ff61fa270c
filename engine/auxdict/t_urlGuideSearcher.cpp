/*
 * Reads a URL guide content in place. The 40-byte header holds ten 32-bit values at 4-byte steps:
 * the format version, the update and ad content versions, the counts of tips, inputs and
 * candidates, and the offsets of the input index, the candidate index, the tips and the pool.
 * SetBasePtr checks the header and sets the section pointers. MatchInput and MatchCand
 * binary-search their sorted 8-byte index, comparing against key texts in the pool, and map the
 * entry's tip index to a record. Each pool text is bounds-checked again when it is read.
 */
#include "auxdict/t_urlGuideSearcher.h"

#include <cstring>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"

namespace {

// Each index entry is a 4-byte pool offset of its key followed by a 4-byte tip index.
constexpr uint32_t c_entrySize = 8;
constexpr uint32_t c_tipSize = sizeof(t_urlTipData);

// Binary search over count index entries; compare(entry) is below zero when
// the sought key sorts before the entry's key and 0 on a match. A compare
// that cannot read its entry answers 0 with found false.
template <typename F>
const unsigned char* Search(const unsigned char* index, uint32_t count, F compare) {
  if (index == nullptr) return nullptr;
  // Signed 64-bit bounds let high start at -1 when count is 0, and keep mid * 8 from overflowing.
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    // For count 5 the first probe is entry 2. A result below zero narrows the search to entries
    // 0..1, and one above zero narrows it to 3..4.
    const int64_t mid = (low + high) / 2;
    const unsigned char* entry = index + mid * c_entrySize;
    bool readable = true;
    const int c = compare(entry, readable);
    // An unreadable key stops the search with nothing found, because there is no direction to go
    // on.
    if (!readable) return nullptr;
    if (c == 0) return entry;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

// A section of count records of size bytes at offset fits into the content.
bool Fits(uint32_t offset, uint32_t count, uint32_t size, uint32_t contentSize) {
  // offset is compared first, so contentSize - offset cannot wrap, and the product is 64-bit. For
  // example, size 100, offset 40 and 8 records of 8 bytes need 64 bytes but only 60 remain, so the
  // section is refused.
  return offset <= contentSize && static_cast<uint64_t>(count) * size <= contentSize - offset;
}

}  // namespace

int32_t t_urlGuideSearcher::HeaderInt(uint32_t offset) const {
  return static_cast<int32_t>(n_byteCoding::Get32(m_content + offset));
}

bool t_urlGuideSearcher::SetBasePtr(const unsigned char* content, uint32_t size) {
  *this = t_urlGuideSearcher();
  // The size is checked before any header value is read.
  if (content == nullptr || size < c_headerSize) return false;
  m_content = content;
  const int32_t tips = HeaderInt(12);
  const int32_t inputs = HeaderInt(16);
  const int32_t cands = HeaderInt(20);
  const int32_t offsets[4] = {HeaderInt(24), HeaderInt(28), HeaderInt(32), HeaderInt(36)};
  // The input index must start right after the header, the tips must be 4-aligned and the pool
  // 2-aligned. Neither index count may exceed the tip count. For the pool, a count of 0 means only
  // its offset has to lie within size.
  const bool valid = HeaderInt(0) == c_formatVersion && tips > 0 && inputs >= 0 && cands >= 0 && tips >= inputs &&
                     tips >= cands && offsets[0] == static_cast<int32_t>(c_headerSize) && offsets[1] >= 0 &&
                     offsets[2] >= 0 && offsets[3] >= 0 && offsets[2] % 4 == 0 && offsets[3] % 2 == 0 &&
                     Fits(static_cast<uint32_t>(offsets[0]), static_cast<uint32_t>(inputs), c_entrySize, size) &&
                     Fits(static_cast<uint32_t>(offsets[1]), static_cast<uint32_t>(cands), c_entrySize, size) &&
                     Fits(static_cast<uint32_t>(offsets[2]), static_cast<uint32_t>(tips), c_tipSize, size) &&
                     Fits(static_cast<uint32_t>(offsets[3]), 0, 1, size);
  if (!valid) {
    m_content = nullptr;
    return false;
  }
  m_inputCount = static_cast<uint32_t>(inputs);
  m_candCount = static_cast<uint32_t>(cands);
  m_tipCount = static_cast<uint32_t>(tips);
  m_inputIndex = content + offsets[0];
  m_candIndex = content + offsets[1];
  m_tips = content + offsets[2];
  m_pool = content + offsets[3];
  // The pool runs from its offset to the end of the content.
  m_poolSize = size - static_cast<uint32_t>(offsets[3]);
  return true;
}

const char16_t* t_urlGuideSearcher::PoolSz(uint32_t offset) const {
  // The text counts only if a zero unit ends it inside the pool. For example, with poolSize 6 and
  // offset 2, bytes 2–3 and 4–5 are scanned, and without a zero pair the result is null.
  if (m_pool == nullptr || offset % 2 != 0 || offset >= m_poolSize) return nullptr;
  for (uint32_t at = offset; at + 1 < m_poolSize; at += 2)
    if (m_pool[at] == 0 && m_pool[at + 1] == 0) return reinterpret_cast<const char16_t*>(m_pool + offset);
  return nullptr;
}

const unsigned char* t_urlGuideSearcher::PoolLstr(uint32_t offset) const {
  // The 2-byte length word must fit before it is read. Then the length must be even and fit in
  // what remains: with poolSize 10 and offset 4, at most 4 bytes of units.
  if (m_pool == nullptr || offset % 2 != 0 || offset > m_poolSize || m_poolSize - offset < 2) return nullptr;
  const unsigned char* lstr = m_pool + offset;
  const uint32_t bytes = static_cast<uint32_t>(n_lstring::GetLen(lstr));
  return bytes % 2 == 0 && bytes <= m_poolSize - offset - 2 ? lstr : nullptr;
}

const t_urlTipData* t_urlGuideSearcher::TipOf(const unsigned char* entry) const {
  if (entry == nullptr) return nullptr;
  // The tip index is bounded by the tip count. The whole tip section was already checked to fit
  // when the content was set.
  const uint32_t tip = n_byteCoding::Get32(entry + 4);
  if (tip >= m_tipCount) return nullptr;
  return reinterpret_cast<const t_urlTipData*>(m_tips + tip * c_tipSize);
}

const t_urlTipData* t_urlGuideSearcher::MatchInput(const char16_t* input) const {
  if (input == nullptr || m_inputCount == 0) return nullptr;
  return TipOf(Search(m_inputIndex, m_inputCount, [&](const unsigned char* entry, bool& readable) {
    const char16_t* key = PoolSz(n_byteCoding::Get32(entry));
    readable = key != nullptr;
    // The result is below zero when the input sorts before the key, so the input index must be
    // sorted in crt_wcscmp order.
    return readable ? crt_wcscmp(input, key) : 0;
  }));
}

const t_urlTipData* t_urlGuideSearcher::MatchCand(const unsigned char* cand) const {
  if (cand == nullptr || m_candCount == 0) return nullptr;
  return TipOf(Search(m_candIndex, m_candCount, [&](const unsigned char* entry, bool& readable) {
    const unsigned char* key = PoolLstr(n_byteCoding::Get32(entry));
    readable = key != nullptr;
    // The candidate index must be sorted in n_lstring::Compare order.
    return readable ? n_lstring::Compare(cand, key) : 0;
  }));
}

const char16_t* t_urlGuideSearcher::GetSzHint(const t_urlTipData* tip) const {
  return tip == nullptr ? nullptr : PoolSz(tip->hintOffset);
}

const char16_t* t_urlGuideSearcher::GetSzUrl(const t_urlTipData* tip) const {
  return tip == nullptr ? nullptr : PoolSz(tip->urlOffset);
}

// Returns -1 when no valid content is set, as GetContentVersionAd does too.
int32_t t_urlGuideSearcher::GetContentVersionUpdate() const { return m_content == nullptr ? -1 : HeaderInt(4); }

int32_t t_urlGuideSearcher::GetContentVersionAd() const { return m_content == nullptr ? -1 : HeaderInt(8); }
