// Writes a small language-model file in the layout t_lmTrie reads (KenLM's
// quantised trie with compressed pointers, order 3, no trigrams): a header,
// a vocabulary of `words` entries, unigrams whose next-pointers delimit each
// second word's bigrams, and the bit-packed bigram entries holding their
// first words. Values and hashes are placeholders: the reader ignores them.
// Used by the reader's tests and as the fuzz target's seed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

inline std::vector<unsigned char> JXLmTrieFixture(uint32_t words, std::vector<std::pair<uint32_t, uint32_t>> pairs) {
  std::vector<unsigned char> out;
  const auto put = [&out](const auto& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
  };
  const auto pad = [&out](size_t to) { out.resize((out.size() + to - 1) / to * to, 0); };

  static const char kMagic[] = "mmap lm http://kheafield.com/code format version 5\n";
  out.assign(kMagic, kMagic + sizeof kMagic);
  pad(8);
  put(0.0f), put(1.0f), put(-0.5f), put(uint32_t{1}), put(UINT32_MAX), put(uint32_t{0}), put(uint64_t{1});
  put(uint8_t{3}), put(uint8_t{0}), put(uint16_t{0}), put(1.5f), put(int32_t{5}), put(uint8_t{1}), put(uint8_t{0}),
      put(uint16_t{0}), put(uint32_t{1});
  put(uint64_t{words}), put(uint64_t{pairs.size()}), put(uint64_t{0});
  pad(8);

  put(uint64_t{words - 1});
  for (uint64_t w = 0; w < words; ++w) put(w * 7919);
  // Quantiser header (version 2, one probability and one back-off bit) and
  // its three two-entry tables.
  put(uint64_t{0x010102});
  for (int i = 0; i < 6; ++i) put(-1.0f);

  // By second word, then first word.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  uint64_t next = 0;
  for (uint32_t w = 0; w < words + 2; ++w) {
    put(-2.0f), put(-0.5f), put(next);
    while (next < pairs.size() && pairs[next].second == w) ++next;
  }
  // Pointer table: header (version 0, 22 configured bits), one row, slack.
  put(uint64_t{0x1600}), put(uint64_t{0});
  out.resize(out.size() + 7, 0);
  unsigned wordBits = 0;
  for (uint32_t v = words; v != 0; v >>= 1) ++wordBits;
  const uint64_t entryBits = wordBits + 2;
  const size_t base = out.size();
  out.resize(base + ((pairs.size() + 1) * entryBits + 7) / 8 + 8, 0);
  for (size_t i = 0; i < pairs.size(); ++i) {
    for (unsigned b = 0; b < wordBits; ++b) {
      if ((pairs[i].first >> b) & 1) {
        const uint64_t bit = i * entryBits + b;
        out[base + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
      }
    }
  }
  return out;
}
