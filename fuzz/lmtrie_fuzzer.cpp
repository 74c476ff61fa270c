// The reader of a language-model file's stored word pairs and three-word
// sequences (the system-data tools' jx_lmexport) over outside bytes: the
// first byte says whether the sequences are read too; every pair and
// sequence it yields must name words inside the vocabulary it reports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/datagen/t_lmTrie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  t_lmTrie trie;
  std::string error;
  if (!trie.Parse(data + 1, size - 1, (data[0] & 1) != 0, error)) return 0;
  const uint64_t words = trie.VocabularySize();
  size_t pairs = 0;
  trie.ForEachPair([&](uint32_t first, uint32_t second) {
    if (first >= words || second >= words) __builtin_trap();
    ++pairs;
  });
  if (pairs != trie.PairCount()) __builtin_trap();
  size_t triples = 0;
  trie.ForEachTriple([&](uint32_t x, uint32_t y, uint32_t z) {
    if (x >= words || y >= words || z >= words) __builtin_trap();
    ++triples;
  });
  if (triples != trie.TripleCount()) __builtin_trap();
  return 0;
}
