// The language-model structure reader over well-formed and damaged files.
// That it reads KenLM's own files right is checked against libime's scores
// in data/tests/test_lmexport.py.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "t_lmTrieFixture.h"
#include "tools/datagen/t_lmTrie.h"

namespace {

using t_pairs = std::vector<std::pair<uint32_t, uint32_t>>;
using t_triples = std::vector<std::array<uint32_t, 3>>;

const t_pairs kPairs = {{3, 1}, {1, 2}, {2, 1}, {4, 2}, {5, 5}, {0, 6}, {6, 4}, {2, 4}};
// Each one's last two words are a pair above.
const t_triples kTriples = {{5, 6, 4}, {4, 3, 1}, {1, 2, 4}, {0, 3, 1}};

std::vector<unsigned char> Fixture() { return JXLmTrieFixture(7, kPairs, kTriples); }

TEST(LmTrie, ReadsEveryStoredPairAndTriple) {
  const std::vector<unsigned char> file = Fixture();
  t_lmTrie trie;
  std::string error;
  ASSERT_TRUE(trie.Parse(file.data(), file.size(), true, error)) << error;
  EXPECT_EQ(trie.VocabularySize(), 7u);
  EXPECT_EQ(trie.PairCount(), kPairs.size());
  ASSERT_TRUE(trie.HasTriples());
  EXPECT_EQ(trie.TripleCount(), kTriples.size());

  t_pairs pairs;
  trie.ForEachPair([&](uint32_t first, uint32_t second) { pairs.emplace_back(first, second); });
  const t_pairs bySecond = {{2, 1}, {3, 1}, {1, 2}, {4, 2}, {2, 4}, {6, 4}, {5, 5}, {0, 6}};
  EXPECT_EQ(pairs, bySecond);
  t_triples triples;
  trie.ForEachTriple([&](uint32_t x, uint32_t y, uint32_t z) { triples.push_back({x, y, z}); });
  const t_triples byLast = {{0, 3, 1}, {4, 3, 1}, {1, 2, 4}, {5, 6, 4}};
  EXPECT_EQ(triples, byLast);

  // Without the sequences, the pairs alone.
  t_lmTrie pairsOnly;
  ASSERT_TRUE(pairsOnly.Parse(file.data(), file.size(), false, error)) << error;
  EXPECT_FALSE(pairsOnly.HasTriples());
  EXPECT_EQ(pairsOnly.TripleCount(), 0u);
  EXPECT_EQ(pairsOnly.PairCount(), kPairs.size());
}

// Every prefix of a file lacks bytes the reader needs (the fixture ends
// with the last trigram entry's slack); none may be read past or accepted.
TEST(LmTrie, RefusesEveryTruncation) {
  const std::vector<unsigned char> file = Fixture();
  for (size_t size = 0; size < file.size(); ++size) {
    const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    t_lmTrie trie;
    std::string error;
    EXPECT_FALSE(trie.Parse(prefix.data(), prefix.size(), true, error)) << size;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(trie.PairCount(), 0u);
  }
}

// Offsets in the fixture's layout (vocabulary of 7 words).
constexpr size_t kOrder = 88;
constexpr size_t kModelType = 96;
constexpr size_t kCounts = 108;
constexpr size_t kQuant = 136 + 8 + 8 * 7;
constexpr size_t kUnigrams = kQuant + 8 + 24;
constexpr size_t kBigrams = kUnigrams + 16 * 9;
// Bigram entries take a byte each: word (bits 0-2), values (3-4), trigram
// pointer (5-7); there are nine with the end pointer, and eight bytes of
// slack. Trigram entries take four bits: word (0-2), value (3).
constexpr size_t kBigramEntries = kBigrams + 8 + 8 + 7;
constexpr size_t kTrigramEntries = kBigramEntries + 9 + 8;

void Put64(std::vector<unsigned char>& file, size_t at, uint64_t value) { std::memcpy(&file[at], &value, 8); }

TEST(LmTrie, RefusesDamagedFiles) {
  const std::vector<unsigned char> good = Fixture();
  const auto setPointer = [](std::vector<unsigned char>& f, size_t entry, unsigned value) {
    f[kBigramEntries + entry] = static_cast<unsigned char>((f[kBigramEntries + entry] & 0x1f) | value << 5);
  };
  const struct {
    const char* what;
    const char* reason;  // part of the error the damage must be caught by
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"magic", "not a KenLM", [](auto& f) { f[5] = 'X'; }},
      {"byte order", "byte order", [](auto& f) { f[63] ^= 0x80; }},
      {"plain trie", "not a quantised trie", [](auto& f) { f[kModelType] = 2; }},
      {"order 2", "order outside", [](auto& f) { f[kOrder] = 2; }},
      {"order 9", "order outside", [](auto& f) { f[kOrder] = 9; }},
      {"huge unigram count", "count out of range", [](auto& f) { Put64(f, kCounts, uint64_t{1} << 40); }},
      // The unigrams' last pointer agrees, so only the file's size tells.
      {"huge bigram count", "truncated bigrams",
       [](auto& f) {
         Put64(f, kCounts + 8, uint64_t{1} << 39);
         Put64(f, kUnigrams + 7 * 16 + 8, uint64_t{1} << 39);
       }},
      {"huge trigram count", "truncated", [](auto& f) { Put64(f, kCounts + 16, uint64_t{1} << 39); }},
      {"one word", "vocabulary size", [](auto& f) { Put64(f, kCounts, 1); }},
      {"quantiser version", "unknown quantisation", [](auto& f) { f[kQuant] = 1; }},
      {"no probability bits", "unknown quantisation", [](auto& f) { f[kQuant + 1] = 0; }},
      {"26 back-off bits", "unknown quantisation", [](auto& f) { f[kQuant + 2] = 26; }},
      {"first next-pointer", "unigram next-pointers out of order", [](auto& f) { Put64(f, kUnigrams + 8, 1); }},
      {"falling next-pointers", "unigram next-pointers out of order",
       [](auto& f) { Put64(f, kUnigrams + 3 * 16 + 8, 0); }},
      {"next-pointers past the count", "end at the bigram count", [](auto& f) { Put64(f, kUnigrams + 7 * 16 + 8, 9); }},
      {"pointer table version", "unknown pointer compression", [](auto& f) { f[kBigrams] = 1; }},
      // Entry 0 (second word 1, first word 2) becomes 7, past the vocabulary.
      {"first word out of range", "bigram entries out of order", [](auto& f) { f[kBigramEntries] |= 0x07; }},
      // Entry 1 (second word 1, first word 3) becomes 2, equal to entry 0's.
      {"first words out of order", "bigram entries out of order", [](auto& f) { f[kBigramEntries + 1] ^= 0x01; }},
      // The pointers are 0 0 2 2 2 3 4 4 4.
      {"first trigram pointer", "bigram next-pointers out of order", [=](auto& f) { setPointer(f, 0, 1); }},
      {"falling trigram pointers", "bigram next-pointers out of order", [=](auto& f) { setPointer(f, 3, 1); }},
      {"trigram pointers past the count", "end at the trigram count", [=](auto& f) { setPointer(f, 8, 5); }},
      // The trigrams' first words are 0 4 1 5.
      {"trigram word out of range", "trigram entries out of order", [](auto& f) { f[kTrigramEntries + 1] |= 0x07; }},
      {"trigram words out of order", "trigram entries out of order", [](auto& f) { f[kTrigramEntries] &= 0x8f; }},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> file = good;
    c.damage(file);
    t_lmTrie trie;
    std::string error;
    EXPECT_FALSE(trie.Parse(file.data(), file.size(), true, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(trie.PairCount(), 0u) << c.what;
    EXPECT_EQ(trie.VocabularySize(), 0u) << c.what;
  }
}

}  // namespace
