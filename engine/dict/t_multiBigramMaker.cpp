/*
 * Decodes the packed bigram part in open and writes it out again, expanded, through the dump
 * methods. open reads the header, the gram records, the per-first-gram pair counts of each of the
 * four parts, the part totals, the delta-coded second-gram keys, the 4-bit value codes and the
 * flag bits. It checks each length against the bytes still left before reading. It then rebuilds
 * every pair as three bytes, with an index of running ends. The dump methods only copy out what
 * open built, so they rely on a successful open first.
 */
#include "dict/t_multiBigramMaker.h"

#include "base/t_file.h"

using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

// A 32-bit count that must not be negative; a negative value fails just as a failed read does.
bool ReadCount(t_error& err, t_fileBufRead& src, int32_t& v) { return src.ReadInt(err, v) && v >= 0; }

// n is checked against the bytes left before the resize, so a bad length never sizes the vector
// beyond the source; n of 0 gives an empty vector without calling Read.
bool ReadBytes(t_error& err, t_fileBufRead& src, std::vector<unsigned char>& bytes, int64_t n) {
  if (n > src.GetRemain()) return false;
  bytes.resize(static_cast<size_t>(n));
  return n == 0 || src.Read(err, bytes.data(), static_cast<unsigned long>(n));
}

}  // namespace

// Total pairs over all four parts, summed in 64 bits and then narrowed to int.
int t_multiBigramMaker::GetSize() const {
  int64_t sum = 0;
  for (int32_t s : m_pairCount) sum += s;
  return static_cast<int>(sum);
}

bool t_multiBigramMaker::open(t_error& err, t_fileBufRead& src) {
  int32_t low = 0, high = 0;
  // The format must equal kBigramFormat before anything else is read.
  if (!src.ReadInt(err, m_format) || m_format != kBigramFormat) return err << u"二元库格式错误";
  if (!src.ReadInt(err, m_second) || !ReadCount(err, src, low) || !ReadCount(err, src, high))
    return err << u"二元库头信息错误";
  // Gram records are indexed by the full id: a high range needs the whole
  // low range before it.
  if (low > kLowRange || high > kLowRange || (high > 0 && low != kLowRange) || low + high > kMaxGramId + 1)
    return err << u"二元库头信息错误";
  // One record of kGramRecordSize bytes per id: low 65,536 and high 1,000 give 66,536 records.
  if (!ReadBytes(err, src, m_grams, int64_t{low + high} * kGramRecordSize)) return false;

  // Parts 0 and 1 have an index entry for each low-range first gram, parts 2 and 3 for each
  // high-range one.
  const int32_t indexCounts[kPartCount] = {low, low, high, high};
  std::vector<int32_t> perFirst[kPartCount];
  for (int part = 0; part < kPartCount; ++part) {
    m_indexCount[part] = indexCounts[part];
    // Each count takes 4 bytes; checking the whole array against the remaining bytes first bounds
    // the resize below.
    if (int64_t{indexCounts[part]} * 4 > src.GetRemain()) return false;
    perFirst[part].resize(static_cast<size_t>(indexCounts[part]));
    for (int32_t& c : perFirst[part]) {
      if (!ReadCount(err, src, c)) return false;
    }
  }
  // Each part's declared total must equal the sum of its per-first-gram counts, so the decoding
  // loop never runs past that part's codes and flags.
  int64_t total = 0;
  for (int part = 0; part < kPartCount; ++part) {
    if (!ReadCount(err, src, m_pairCount[part])) return false;
    int64_t sum = 0;
    for (int32_t c : perFirst[part]) sum += c;
    if (sum != m_pairCount[part]) return err << u"二元库数目不符";
    total += m_pairCount[part];
  }
  std::vector<unsigned char> keyBytes;
  // Two key bytes per pair, all parts in one array in part order.
  if (!ReadBytes(err, src, keyBytes, total * 2)) return false;
  std::vector<unsigned char> codes[kPartCount], flags[kPartCount];
  for (int part = 0; part < kPartCount; ++part) {
    // Codes are 4 bits each, two to a byte, rounded up: 5 pairs take 3 bytes.
    if (!ReadBytes(err, src, codes[part], (int64_t{m_pairCount[part]} + 1) / 2)) return false;
  }
  // Each flag block has its own length, which may be longer than one bit per pair but never
  // shorter: 9 pairs need at least 2 bytes.
  for (int part = 0; part < kPartCount; ++part) {
    int32_t length = 0;
    if (!ReadCount(err, src, length) || length < (int64_t{m_pairCount[part]} + 7) / 8 ||
        !ReadBytes(err, src, flags[part], length))
      return err << u"二元库标志不全";
  }

  // Undo the delta coding within each first gram and the nibble packing of
  // the values; the index becomes the running end of each first gram's pairs.
  size_t keyAt = 0;
  for (int part = 0; part < kPartCount; ++part) {
    std::vector<unsigned char>& pairs = m_pairs[part];
    std::vector<int32_t>& index = m_index[part];
    pairs.clear();
    index.clear();
    // pair restarts in each part because codes and flags are stored per part, while keyAt runs
    // over all parts because the keys are one array.
    int32_t pair = 0;
    for (int32_t c : perFirst[part]) {
      uint16_t key = 0;
      for (int32_t i = 0; i < c; ++i, ++pair, ++keyAt) {
        const uint16_t stored = Get16(keyBytes.data() + 2 * keyAt);
        // The first key of a first gram is stored whole and the rest as differences, wrapping
        // modulo 65,536: stored 100, 3, 5 give keys 100, 103, 108.
        key = i == 0 ? stored : static_cast<uint16_t>(key + stored);
        const unsigned char packed = codes[part][static_cast<size_t>(pair / 2)];
        // The even pair of a byte takes the high nibble and the odd one the low: byte 0x4B gives
        // code 4 to pair 0 and 11 to pair 1.
        const int code = pair % 2 == 0 ? packed >> 4 : packed & 0xF;
        // Flags are packed lowest bit first: pair 10 reads bit 2 of byte 1.
        const int flag = (flags[part][static_cast<size_t>(pair / 8)] >> (pair % 8)) & 1;
        Append16(pairs, key);
        Append8(pairs, kValueMap[code] | flag);
      }
      // The running pair count after this first gram marks the end of its pairs; a first gram
      // without pairs repeats the previous end.
      index.push_back(pair);
    }
  }
  return true;
}

bool t_multiBigramMaker::dumpHeader(t_error&, std::vector<unsigned char>& out) const {
  Append32(out, static_cast<uint32_t>(m_format));
  Append32(out, static_cast<uint32_t>(m_second));
  // GetCount is low + high, the number of gram records that dumpInfo writes.
  Append32(out, static_cast<uint32_t>(GetCount()));
  return true;
}

bool t_multiBigramMaker::dumpInfo(t_error&, std::vector<unsigned char>& out) const {
  out.insert(out.end(), m_grams.begin(), m_grams.end());
  return true;
}

bool t_multiBigramMaker::dumpContent(t_error& err, std::vector<unsigned char>& out) const {
  for (int part = 0; part < kPartCount; ++part) {
    if (!dumpPart(err, out, part)) return false;
  }
  return true;
}

// Each part carries its own header of format, second, index count and pair count, then the running
// ends and the 3-byte pairs: n ids and m pairs take 16 + 4n + 3m bytes.
bool t_multiBigramMaker::dumpPart(t_error&, std::vector<unsigned char>& out, int part) const {
  Append32(out, static_cast<uint32_t>(m_format));
  Append32(out, static_cast<uint32_t>(m_second));
  Append32(out, static_cast<uint32_t>(m_indexCount[part]));
  Append32(out, static_cast<uint32_t>(m_pairCount[part]));
  for (int32_t end : m_index[part]) Append32(out, static_cast<uint32_t>(end));
  out.insert(out.end(), m_pairs[part].begin(), m_pairs[part].end());
  return true;
}
