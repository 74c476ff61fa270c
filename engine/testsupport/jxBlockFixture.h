// Test helper: lays out a predecessor dictionary block from its format (the
// header, the length-group table, the code area and the index), from words
// given as code lists in index order. Header only; shared by the engine's
// tests and the programs' tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jxblocktest {

using t_bytes = std::vector<unsigned char>;

inline t_bytes Block(const std::vector<std::vector<uint16_t>>& words, bool longHeader = false, uint16_t unitBytes = 2) {
  const uint32_t header = longHeader ? 472 : 424;
  size_t longest = 17;
  for (const auto& w : words) longest = std::max(longest, w.size());
  const auto groupCount = static_cast<uint32_t>(longest + 1);
  std::vector<std::vector<uint16_t>> byLength(groupCount);
  std::vector<uint32_t> index;
  for (const auto& w : words) {
    const auto length = static_cast<uint32_t>(w.size());
    const auto ordinal = static_cast<uint32_t>(byLength[length].size() / (length == 0 ? 1 : length));
    byLength[length].insert(byLength[length].end(), w.begin(), w.end());
    index.push_back(length << 24 | ordinal);
  }
  t_bytes groups(24 * groupCount);
  t_bytes codes;
  for (uint32_t l = 0; l < groupCount; ++l) {
    const auto offset = static_cast<uint32_t>(codes.size());
    std::memcpy(groups.data() + 24 * l + 12, &offset, 4);
    for (uint16_t c : byLength[l])
      for (uint16_t k = 0; k < unitBytes; ++k) codes.push_back(static_cast<unsigned char>(c >> (8 * k)));
  }
  t_bytes b(header);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, 0x0201584A);
  put32(144, longHeader ? 0x01020002 : 0x01020001);
  std::memcpy(b.data() + 150, &unitBytes, 2);
  put32(156, static_cast<uint32_t>(words.size()));
  put32(164, static_cast<uint32_t>(index.size()));
  put32(240, 0);
  put32(248, static_cast<uint32_t>(groups.size()));
  put32(280, static_cast<uint32_t>(groups.size() + codes.size()));
  put32(284, static_cast<uint32_t>(4 * index.size()));
  b.insert(b.end(), groups.begin(), groups.end());
  b.insert(b.end(), codes.begin(), codes.end());
  for (uint32_t e : index) {
    const auto* p = reinterpret_cast<const unsigned char*>(&e);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}

// A block of English words (one-byte units), each letter coded as the
// letter table numbers it (A a B b ... from 43).
inline t_bytes EnglishBlock(const std::vector<std::string>& words) {
  std::vector<std::vector<uint16_t>> codes;
  for (const std::string& w : words) {
    std::vector<uint16_t> word;
    for (char c : w) {
      const bool upper = c >= 'A' && c <= 'Z';
      word.push_back(static_cast<uint16_t>(43 + 2 * (upper ? c - 'A' : c - 'a') + (upper ? 0 : 1)));
    }
    codes.push_back(word);
  }
  return Block(codes, false, 1);
}

}  // namespace jxblocktest
