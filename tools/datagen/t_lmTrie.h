// t_lmTrie: the stored word pairs of a KenLM binary language model in the
// quantised, pointer-compressed trie layout that libime's models use
// (KenLM's "mmap lm ... format version 5" files of model type 5, order 3 or
// more). Only the structure is read: which second words each first word has
// an explicit bigram with (blank entries, which KenLM adds for the contexts
// of longer n-grams, included), not their values; word ids are the model's
// vocabulary indices, the same that libime::LanguageModel::index returns.
//
// The reader takes untrusted bytes: every count and offset is checked
// against the buffer, the next-pointers of the unigrams must rise to the
// bigram count, and each word's bigram entries must hold ascending ids below
// the vocabulary size. A file that fails any check is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class t_lmTrie {
 public:
  // Reads the structure from `size` bytes at `data` (the whole file).
  // Returns false, with a reason in `error`, when the bytes are not such a
  // model or are damaged; the object is then empty.
  bool Parse(const unsigned char* data, size_t size, std::string& error);

  // Words of the vocabulary (index 0 is the unknown word).
  uint64_t VocabularySize() const { return m_vocabulary; }
  // Number of stored bigrams, blanks included.
  size_t PairCount() const { return m_firsts.size(); }

  // Calls fn(first, second) for every stored bigram, by second word, then by
  // first word, both ascending.
  template <typename Fn>
  void ForEachPair(const Fn& fn) const {
    for (uint64_t second = 0; second + 1 < m_begin.size(); ++second) {
      for (uint64_t i = m_begin[second]; i < m_begin[second + 1]; ++i) {
        fn(m_firsts[i], static_cast<uint32_t>(second));
      }
    }
  }

 private:
  uint64_t m_vocabulary = 0;
  std::vector<uint64_t> m_begin;   // per second word, its first entry; one more at the end
  std::vector<uint32_t> m_firsts;  // first word of each entry
};
