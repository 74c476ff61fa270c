// Writes a small language-model file in the layout t_lmTrie reads (KenLM's
// quantised trie with compressed pointers, order 3): a header, a vocabulary
// of `words` entries, unigrams whose next-pointers delimit each second
// word's bigrams, the bit-packed bigram entries holding their first words
// and pointers to their trigrams, and the trigram entries holding theirs.
// Every pair "y z" of a trigram "x y z" must be among `pairs`. The pointer
// table is left out (zero configured bits: pointers are all inline). Values
// and hashes are placeholders: the reader ignores them. Used by the reader's
// tests and as the fuzz target's seed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<unsigned char> JXLmTrieFixture(uint32_t words, std::vector<std::pair<uint32_t, uint32_t>> pairs,
                                                  std::vector<std::array<uint32_t, 3>> triples = {}) {
  std::vector<unsigned char> out;
  const auto put = [&out](const auto& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
  };
  const auto pad = [&out](size_t to) { out.resize((out.size() + to - 1) / to * to, 0); };
  const auto bitsFor = [](uint64_t max) {
    unsigned bits = 0;
    for (; max != 0; max >>= 1) ++bits;
    return bits;
  };
  // Writes `bits` bits of `value` from bit `bit` on of the bytes at `base`.
  const auto putBits = [&out](size_t base, uint64_t bit, unsigned bits, uint64_t value) {
    for (unsigned b = 0; b < bits; ++b, ++bit) {
      if ((value >> b) & 1) out[base + bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
    }
  };

  static const char kMagic[] = "mmap lm http://kheafield.com/code format version 5\n";
  out.assign(kMagic, kMagic + sizeof kMagic);
  pad(8);
  put(0.0f), put(1.0f), put(-0.5f), put(uint32_t{1}), put(UINT32_MAX), put(uint32_t{0}), put(uint64_t{1});
  put(uint8_t{3}), put(uint8_t{0}), put(uint16_t{0}), put(1.5f), put(int32_t{5}), put(uint8_t{1}), put(uint8_t{0}),
      put(uint16_t{0}), put(uint32_t{1});
  put(uint64_t{words}), put(uint64_t{pairs.size()}), put(uint64_t{triples.size()});
  pad(8);

  put(uint64_t{words - 1});
  for (uint64_t w = 0; w < words; ++w) put(w * 7919);
  // Quantiser header (version 2, one probability and one back-off bit) and
  // its three two-entry tables.
  put(uint64_t{0x010102});
  for (int i = 0; i < 6; ++i) put(-1.0f);

  // Bigrams by second word, then first word; trigrams by their last pair's
  // entry, then first word.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  const auto entryOf = [&pairs](uint32_t first, uint32_t second) {
    return std::find(pairs.begin(), pairs.end(), std::make_pair(first, second)) - pairs.begin();
  };
  std::sort(triples.begin(), triples.end(), [&](const auto& a, const auto& b) {
    const auto ea = entryOf(a[1], a[2]);
    const auto eb = entryOf(b[1], b[2]);
    return ea != eb ? ea < eb : a[0] < b[0];
  });

  uint64_t next = 0;
  for (uint32_t w = 0; w < words + 2; ++w) {
    put(-2.0f), put(-0.5f), put(next);
    while (next < pairs.size() && pairs[next].second == w) ++next;
  }
  // Pointer table: header (version 0, no configured bits), its one row, slack.
  put(uint64_t{0}), put(uint64_t{0});
  out.resize(out.size() + 7, 0);
  const unsigned wordBits = bitsFor(words);
  const unsigned inlineBits = bitsFor(triples.size());
  const uint64_t entryBits = wordBits + 2 + inlineBits;
  const size_t bigramBase = out.size();
  out.resize(bigramBase + ((pairs.size() + 1) * entryBits + 7) / 8 + 8, 0);
  size_t triple = 0;
  for (size_t i = 0; i <= pairs.size(); ++i) {
    if (i < pairs.size()) putBits(bigramBase, i * entryBits, wordBits, pairs[i].first);
    putBits(bigramBase, i * entryBits + wordBits + 2, inlineBits, triple);
    while (triple < triples.size() && entryOf(triples[triple][1], triples[triple][2]) == static_cast<long>(i)) {
      ++triple;
    }
  }
  const uint64_t tripleBits = wordBits + 1;
  const size_t trigramBase = out.size();
  out.resize(trigramBase + ((triples.size() + 1) * tripleBits + 7) / 8 + 8, 0);
  for (size_t j = 0; j < triples.size(); ++j) putBits(trigramBase, j * tripleBits, wordBits, triples[j][0]);
  return out;
}
