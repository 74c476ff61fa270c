#include "t_lmTrie.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The file starts with this text and its terminating zero, padded to 56 bytes.
constexpr char kMagic[] = "mmap lm http://kheafield.com/code format version 5\n";
constexpr size_t kMagicField = 56;
// After the magic: zero, one and minus one half as floats, the word indices
// 1 and 0xffffffff, four bytes of padding and the 64-bit one. They tell that
// the file was written with this machine's byte order and type sizes.
constexpr size_t kSanityEnd = 88;
// Then the fixed-width parameters: order (one byte and three of padding),
// probing multiplier (float), model type (int), has-vocabulary (one byte and
// three of padding), search version (unsigned); then one 64-bit count per
// order, and padding to a multiple of eight.
constexpr size_t kOrderAt = 88;
constexpr size_t kModelTypeAt = 96;
constexpr size_t kSearchVersionAt = 104;
constexpr size_t kCountsAt = 108;

constexpr int32_t kQuantArrayTrie = 5;  // quantised values, compressed next-pointers
constexpr uint32_t kTrieSearchVersion = 1;
constexpr unsigned char kQuantVersion = 2;
constexpr unsigned char kPointerArrayVersion = 0;
constexpr unsigned kMaxOrder = 6;
// No count of a real model comes near this; it keeps every size below in
// 64-bit range.
constexpr uint64_t kMaxCount = uint64_t{1} << 40;

template <typename T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint64_t AlignTo8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// `bits` (at most 57) bits from bit `bit` on of the bytes at `at`, low bit
// first. The caller has checked that eight bytes from the first one exist.
uint64_t ReadBits(const unsigned char* at, uint64_t bit, unsigned bits) {
  return (Load<uint64_t>(at + bit / 8) >> (bit % 8)) & ((uint64_t{1} << bits) - 1);
}

// Bits needed to hold every value up to `max`.
unsigned BitsFor(uint64_t max) {
  unsigned bits = 0;
  for (; max != 0; max >>= 1) {
    ++bits;
  }
  return bits;
}

// The bigrams' next-pointers (positions among the trigrams) keep only their
// low bits inline; the high `chop` bits are implied by a sorted table with
// one row per value of them. KenLM picks the `chop` (at most the file's
// configured bits) that makes table plus inline bits smallest; the reader
// must pick the same to find where the entries start.
unsigned ChoppedBits(uint64_t entries, uint64_t maxNext, unsigned configured) {
  const unsigned required = BitsFor(maxNext);
  unsigned best = 0;
  int64_t lowest = INT64_MAX;
  for (unsigned chop = 0; chop <= std::min(required, configured); ++chop) {
    const int64_t cost = static_cast<int64_t>(maxNext >> (required - chop)) * 64 - static_cast<int64_t>(entries * chop);
    if (cost < lowest) {
      lowest = cost;
      best = chop;
    }
  }
  return best;
}

bool Fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

}  // namespace

bool t_lmTrie::Parse(const unsigned char* data, size_t size, bool withTriples, std::string& error) {
  m_vocabulary = 0;
  m_begin.clear();
  m_firsts.clear();
  m_tripleBegin.clear();
  m_thirds.clear();
  m_hasTriples = false;
  std::vector<uint64_t> begin;
  std::vector<uint32_t> firsts;
  try {
    if (size < kCountsAt || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
      return Fail(error, "not a KenLM binary model of format version 5");
    }
    if (Load<float>(data + kMagicField) != 0.0f || Load<float>(data + kMagicField + 4) != 1.0f ||
        Load<float>(data + kMagicField + 8) != -0.5f || Load<uint32_t>(data + kMagicField + 12) != 1 ||
        Load<uint32_t>(data + kMagicField + 16) != UINT32_MAX || Load<uint64_t>(data + kSanityEnd - 8) != 1) {
      return Fail(error, "written with another byte order or type sizes");
    }
    const unsigned order = data[kOrderAt];
    if (Load<int32_t>(data + kModelTypeAt) != kQuantArrayTrie ||
        Load<uint32_t>(data + kSearchVersionAt) != kTrieSearchVersion) {
      return Fail(error, "not a quantised trie with compressed pointers");
    }
    if (order < 3 || order > kMaxOrder) {
      return Fail(error, "order outside 3 to 6");
    }
    if (size < kCountsAt + 8 * order) {
      return Fail(error, "truncated header");
    }
    std::vector<uint64_t> counts(order);
    for (unsigned i = 0; i < order; ++i) {
      counts[i] = Load<uint64_t>(data + kCountsAt + 8 * i);
      if (counts[i] >= kMaxCount) {
        return Fail(error, "n-gram count out of range");
      }
    }
    const uint64_t words = counts[0];
    const uint64_t bigrams = counts[1];
    if (words < 2 || words > UINT32_MAX) {
      return Fail(error, "vocabulary size out of range");
    }

    // The vocabulary: its entry count, then one 64-bit hash per word.
    const uint64_t vocabAt = AlignTo8(kCountsAt + 8 * order);
    const uint64_t quantAt = vocabAt + 8 + 8 * words;
    // The quantiser: version, probability bits, back-off bits, padding to 8
    // bytes; then per middle order a probability and a back-off table, and a
    // probability table for the longest order.
    if (quantAt + 8 > size) {
      return Fail(error, "truncated vocabulary");
    }
    const unsigned probBits = data[quantAt + 1];
    const unsigned backoffBits = data[quantAt + 2];
    if (data[quantAt] != kQuantVersion || probBits < 1 || probBits > 25 || backoffBits < 1 || backoffBits > 25) {
      return Fail(error, "unknown quantisation");
    }
    const uint64_t probTable = (uint64_t{1} << probBits) * 4;
    const uint64_t middleTable = (uint64_t{1} << backoffBits) * 4 + probTable;
    const uint64_t unigramAt = quantAt + 8 + (order - 2) * middleTable + probTable;
    // Unigrams: probability and back-off (floats) and the position of the
    // word's first bigram (64 bits), with room for two more records (the
    // unknown word and the end position).
    constexpr uint64_t kUnigramRecord = 16;
    const uint64_t bigramAt = unigramAt + kUnigramRecord * (words + 2);
    if (bigramAt + 8 > size) {
      return Fail(error, "truncated unigrams");
    }
    // Vectors are filled in order without zeroing them first: the model's
    // are tens of megabytes.
    begin.reserve(words + 1);
    for (uint64_t w = 0; w <= words; ++w) {
      begin.push_back(Load<uint64_t>(data + unigramAt + kUnigramRecord * w + 8));
      if (w == 0 ? begin[w] != 0 : begin[w] < begin[w - 1]) {
        return Fail(error, "unigram next-pointers out of order");
      }
    }
    if (begin[words] != bigrams) {
      return Fail(error, "unigram next-pointers do not end at the bigram count");
    }

    // Bigrams: the pointer table (a version byte and the configured bits in
    // an 8-byte header, the rows, 7 bytes of alignment slack), then the
    // bit-packed entries: first word, quantised values, low pointer bits.
    // The table is 8-byte aligned in memory; the writer mapped the file from
    // its start, so the offset must be too.
    if (bigramAt % 8 != 0 || data[bigramAt] != kPointerArrayVersion) {
      return Fail(error, "unknown pointer compression");
    }
    const uint64_t maxNext = counts[2];
    const unsigned chop = ChoppedBits(bigrams + 1, maxNext, data[bigramAt + 1]);
    const unsigned inlineBits = BitsFor(maxNext) - chop;
    const uint64_t tableRows = (maxNext >> inlineBits) + 1;
    const uint64_t entriesAt = bigramAt + 8 * (1 + tableRows) + 7;
    const unsigned wordBits = BitsFor(words);
    const uint64_t entryBits = wordBits + probBits + backoffBits + inlineBits;
    const uint64_t entriesEnd = entriesAt + ((bigrams + 1) * entryBits + 7) / 8 + 8;
    if (entriesEnd > size) {
      return Fail(error, "truncated bigrams");
    }

    firsts.reserve(bigrams);
    for (uint64_t second = 0; second < words; ++second) {
      for (uint64_t i = begin[second]; i < begin[second + 1]; ++i) {
        const uint64_t first = ReadBits(data + entriesAt, i * entryBits, wordBits);
        if (first >= words || (i > begin[second] && first <= firsts[i - 1])) {
          return Fail(error, "bigram entries out of order");
        }
        firsts.push_back(static_cast<uint32_t>(first));
      }
    }

    // Trigrams, when they are the longest order: each bigram's next-pointer
    // is the row of the pointer table it falls in (the last row whose first
    // entry is at or before it), shifted above its inline low bits; one more
    // entry after the last gives the end. The trigram entries follow the
    // bigrams' slack: first word and quantised probability.
    std::vector<uint64_t> tripleBegin;
    std::vector<uint32_t> thirds;
    if (withTriples && order == 3) {
      const unsigned char* table = data + bigramAt + 8;
      tripleBegin.reserve(bigrams + 1);
      uint64_t row = 0;
      for (uint64_t i = 0; i <= bigrams; ++i) {
        while (row + 1 < tableRows && Load<uint64_t>(table + 8 * (row + 1)) <= i) {
          ++row;
        }
        tripleBegin.push_back(row << inlineBits |
                              ReadBits(data + entriesAt, i * entryBits + entryBits - inlineBits, inlineBits));
        if (i == 0 ? tripleBegin[i] != 0 : tripleBegin[i] < tripleBegin[i - 1]) {
          return Fail(error, "bigram next-pointers out of order");
        }
      }
      if (tripleBegin[bigrams] != maxNext) {
        return Fail(error, "bigram next-pointers do not end at the trigram count");
      }
      const unsigned tripleBits = wordBits + probBits;
      if (entriesEnd + ((maxNext + 1) * tripleBits + 7) / 8 + 8 > size) {
        return Fail(error, "truncated trigrams");
      }
      thirds.reserve(maxNext);
      for (uint64_t i = 0; i < bigrams; ++i) {
        for (uint64_t j = tripleBegin[i]; j < tripleBegin[i + 1]; ++j) {
          const uint64_t first = ReadBits(data + entriesEnd, j * tripleBits, wordBits);
          if (first >= words || (j > tripleBegin[i] && first <= thirds[j - 1])) {
            return Fail(error, "trigram entries out of order");
          }
          thirds.push_back(static_cast<uint32_t>(first));
        }
      }
    }
    m_vocabulary = words;
    m_begin = std::move(begin);
    m_firsts = std::move(firsts);
    m_tripleBegin = std::move(tripleBegin);
    m_thirds = std::move(thirds);
    m_hasTriples = withTriples && order == 3;
    return true;
  } catch (const std::bad_alloc&) {
    return Fail(error, "out of memory");
  }
}
