// The language-model structure reader over well-formed and damaged files.
// That it reads KenLM's own files right is checked against libime's scores
// in data/tests/test_lmexport.py.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "t_lmTrie.h"
#include "t_lmTrieFixture.h"

namespace {

using t_pairs = std::vector<std::pair<uint32_t, uint32_t>>;

const t_pairs kPairs = {{3, 1}, {1, 2}, {2, 1}, {4, 2}, {5, 5}, {0, 6}, {6, 4}, {2, 4}};

t_pairs PairsOf(const t_lmTrie& trie) {
  t_pairs pairs;
  trie.ForEachPair([&](uint32_t first, uint32_t second) { pairs.emplace_back(first, second); });
  return pairs;
}

TEST(LmTrie, ReadsEveryStoredPairBySecondThenFirstWord) {
  const std::vector<unsigned char> file = JXLmTrieFixture(7, kPairs);
  t_lmTrie trie;
  std::string error;
  ASSERT_TRUE(trie.Parse(file.data(), file.size(), error)) << error;
  EXPECT_EQ(trie.VocabularySize(), 7u);
  EXPECT_EQ(trie.PairCount(), kPairs.size());
  const t_pairs expected = {{2, 1}, {3, 1}, {1, 2}, {2, 4}, {6, 4}, {4, 2}, {5, 5}, {0, 6}};
  t_pairs sorted = expected;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  EXPECT_EQ(PairsOf(trie), sorted);
}

// Every prefix of a file lacks bytes the reader needs (the fixture ends
// with the last bigram entry's slack); none may be read past or accepted.
TEST(LmTrie, RefusesEveryTruncation) {
  const std::vector<unsigned char> file = JXLmTrieFixture(7, kPairs);
  for (size_t size = 0; size < file.size(); ++size) {
    const std::vector<unsigned char> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    t_lmTrie trie;
    std::string error;
    EXPECT_FALSE(trie.Parse(prefix.data(), prefix.size(), error)) << size;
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

void Put64(std::vector<unsigned char>& file, size_t at, uint64_t value) { std::memcpy(&file[at], &value, 8); }

TEST(LmTrie, RefusesDamagedFiles) {
  const std::vector<unsigned char> good = JXLmTrieFixture(7, kPairs);
  // Word ids take three bits and the values two: entry i starts at bit 5i.
  const size_t entries = kBigrams + 8 + 8 + 7;
  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"magic", [](auto& f) { f[5] = 'X'; }},
      {"byte order", [](auto& f) { f[63] ^= 0x80; }},
      {"plain trie", [](auto& f) { f[kModelType] = 2; }},
      {"order 2", [](auto& f) { f[kOrder] = 2; }},
      {"order 9", [](auto& f) { f[kOrder] = 9; }},
      {"huge unigram count", [](auto& f) { Put64(f, kCounts, uint64_t{1} << 40); }},
      {"huge bigram count", [](auto& f) { Put64(f, kCounts + 8, uint64_t{1} << 39); }},
      {"one word", [](auto& f) { Put64(f, kCounts, 1); }},
      {"quantiser version", [](auto& f) { f[kQuant] = 1; }},
      {"no probability bits", [](auto& f) { f[kQuant + 1] = 0; }},
      {"26 back-off bits", [](auto& f) { f[kQuant + 2] = 26; }},
      {"first next-pointer", [](auto& f) { Put64(f, kUnigrams + 8, 1); }},
      {"falling next-pointers", [](auto& f) { Put64(f, kUnigrams + 3 * 16 + 8, 0); }},
      {"next-pointers past the count", [](auto& f) { Put64(f, kUnigrams + 7 * 16 + 8, 9); }},
      {"pointer table version", [](auto& f) { f[kBigrams] = 1; }},
      // Entry 0 (second word 1, first word 2) becomes 7, past the vocabulary.
      {"first word out of range", [=](auto& f) { f[entries] |= 0x05; }},
      // Entry 1 (second word 1, first word 3) becomes 2, equal to entry 0's.
      {"first words out of order", [=](auto& f) { f[entries] &= static_cast<unsigned char>(~0x20); }},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> file = good;
    c.damage(file);
    t_lmTrie trie;
    std::string error;
    EXPECT_FALSE(trie.Parse(file.data(), file.size(), error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(trie.PairCount(), 0u) << c.what;
    EXPECT_EQ(trie.VocabularySize(), 0u) << c.what;
  }
}

}  // namespace
