// t_lmTrie: the stored word pairs of a KenLM binary language model in the
// quantised, pointer-compressed trie layout that libime's models use
// (KenLM's "mmap lm ... format version 5" files of model type 5, order 3 or
// more). Only the structure is read: which second words each first word has
// an explicit bigram with (blank entries, which KenLM adds for the contexts
// of longer n-grams, included) and, in a model of order 3, which three-word
// sequences it holds; not their values. Word ids are the model's vocabulary
// indices, the same that libime::LanguageModel::index returns.
//
// The reader takes untrusted bytes: every count and offset is checked
// against the buffer, the next-pointers of the unigrams must rise to the
// bigram count, and each word's bigram entries must hold ascending ids below
// the vocabulary size; the same holds for the bigrams' pointers to their
// trigrams and the trigram entries. A file that fails any check is refused
// with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class t_lmTrie {
 public:
  // Reads the structure from `size` bytes at `data` (the whole file), the
  // three-word sequences too when `withTriples`. Returns false, with a
  // reason in `error`, when the bytes are not such a model or are damaged;
  // the object is then empty.
  bool Parse(const unsigned char* data, size_t size, bool withTriples, std::string& error);

  // Words of the vocabulary (index 0 is the unknown word).
  uint64_t VocabularySize() const { return m_vocabulary; }
  // Number of stored bigrams, blanks included.
  size_t PairCount() const { return m_firsts.size(); }
  // Whether the three-word sequences were read (asked for, in a model of
  // order 3).
  bool HasTriples() const { return m_hasTriples; }
  size_t TripleCount() const { return m_thirds.size(); }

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

  // Calls fn(x, y, z) for every stored trigram "x y z" (none when
  // !HasTriples()), by z, then y, then x, each ascending.
  template <typename Fn>
  void ForEachTriple(const Fn& fn) const {
    if (!m_hasTriples) {
      return;
    }
    for (uint64_t z = 0; z + 1 < m_begin.size(); ++z) {
      for (uint64_t i = m_begin[z]; i < m_begin[z + 1]; ++i) {
        for (uint64_t j = m_tripleBegin[i]; j < m_tripleBegin[i + 1]; ++j) {
          fn(m_thirds[j], m_firsts[i], static_cast<uint32_t>(z));
        }
      }
    }
  }

 private:
  uint64_t m_vocabulary = 0;
  std::vector<uint64_t> m_begin;   // per second word, its first entry; one more at the end
  std::vector<uint32_t> m_firsts;  // first word of each entry
  bool m_hasTriples = false;
  std::vector<uint64_t> m_tripleBegin;  // per bigram entry, its first trigram entry; one more at the end
  std::vector<uint32_t> m_thirds;       // first word of each trigram entry
};
