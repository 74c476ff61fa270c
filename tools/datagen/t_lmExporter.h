// t_lmExporter: reads libime's language model through libime's public API
// and writes word weights (log10 P(w)), word-pair statistics (explicit
// bigrams log10 P(w2|w1) and the back-off of each first word) and the
// statistics of two-word phrases (their three-word contexts) as text.
// Owned by the jx_lmexport tool; one object per run, called from its main
// thread (the pair export fans out to worker threads itself).
#pragma once

#include <libime/core/languagemodel.h>
#include <libime/core/lattice.h>

#include <cstdio>
#include <string>
#include <vector>

#include "t_lmTrie.h"

class t_lmExporter {
 public:
  // Explicit pairs of one first word, and its back-off (log10).
  struct t_headPairs {
    float backoff = 0.0f;
    std::vector<std::pair<unsigned, float>> pairs;  // tail position, log10 P
  };

  // An explicit pair of the model by word positions, with log10 P(second | first).
  struct t_pair {
    unsigned first = 0;
    unsigned second = 0;
    float value = 0.0f;
  };

  // What the model says of a phrase of two words a b.
  struct t_phraseStats {
    float joint = 0.0f;                            // log10 P(a) P(b | a)
    float backoff = 0.0f;                          // log10 of what a word's own probability is scaled by after a b
    std::vector<std::pair<unsigned, float>> next;  // c, log10 P(c | a b), explicit a b c
    std::vector<std::pair<unsigned, float>> prev;  // h, log10 P(a b | h), explicit h a b
  };

  explicit t_lmExporter(const std::string& lmPath);

  // One line per word: word, log10 P(w), 1 when the word is in the model's
  // vocabulary (else the value is the model's score for an unseen word).
  void WriteUnigrams(const std::vector<std::string>& words, std::FILE* out) const;

  // Writes "w1 TAB backoff" for every word of `words` in the vocabulary to
  // `backoffOut`, and "w1 TAB w2 TAB log10" to `pairsOut` for the explicit
  // pairs whose first word is one of the first `heads` words and whose
  // second word is any of `words`; both in the order of `words`. The
  // result does not depend on the thread count.
  //
  // A pair is explicit when its score differs from the first word's
  // back-off plus the second word's own score. Only a pair the model stores
  // can differ, so the candidates are the model file's stored bigrams
  // (t_lmTrie), a few per head, instead of every word after every head.
  // When `scanAll` is set, or the file's pairs cannot be read, or a sample
  // of heads tried against every word disagrees with them, every word is
  // tried after every head (the same output, some hundred times slower);
  // the last two are reported on stderr.
  void WritePairs(const std::vector<std::string>& words, size_t heads, unsigned threads, bool scanAll,
                  std::FILE* pairsOut, std::FILE* backoffOut);

  // For each phrase (a, b) of word positions, writes "a TAB b TAB joint
  // TAB back-off" to `phrasesOut`, "a TAB b TAB c TAB log10" to `nextOut`
  // for every word c after which the model holds the three words a b c
  // (c among the second words of `pairs` with first word b), and
  // "h TAB a TAB b TAB log10" to `prevOut` for every h for which it holds
  // h a b (h among the first words of `pairs` with second word a). The
  // result does not depend on the thread count.
  //
  // Only a three-word sequence the model stores can be explicit, so, as
  // for the pairs, the candidates are the file's stored sequences, unless
  // `scanAll` is set or they cannot be read or disagree with trying every
  // candidate on a sample of phrases.
  void WritePhrases(const std::vector<std::string>& words, const std::vector<t_pair>& pairs,
                    const std::vector<std::pair<unsigned, unsigned>>& phrases, unsigned threads, bool scanAll,
                    std::FILE* phrasesOut, std::FILE* nextOut, std::FILE* prevOut);

 private:
  // Prepares the word nodes and unigram scores used by PairsOfHead.
  void PrepareTails(const std::vector<std::string>& words);
  // The back-off of the word at position `head` and, when `withPairs`, its
  // explicit pairs among the prepared words at `tails` (ascending
  // positions), or among all of them when `tails` is null.
  t_headPairs PairsOfHead(size_t head, bool withPairs, const std::vector<unsigned>* tails) const;
  // Per head position below `heads`, the ascending positions of the words
  // the model stores a pair with it for; empty when the file's pairs cannot
  // be read (the reason is printed).
  std::vector<std::vector<unsigned>> StoredTails(size_t heads) const;
  // Whether, for a spread sample of the first `heads` heads, the pairs found
  // among `tails` are those found by trying every word.
  bool WalkAgreesWithScan(size_t heads, unsigned threads, const std::vector<std::vector<unsigned>>& tails) const;
  // Of a phrase a b, the indices into after[b] of the pairs b c and into
  // before[a] of the pairs h a that the model extends to a stored a b c or
  // h a b; ascending.
  struct t_phraseTries {
    std::vector<unsigned> next;
    std::vector<unsigned> prev;
  };
  // The statistics of the phrase (a, b); `after` lists the explicit
  // pairs by first word, `before` by second word. With `tries`, only the
  // pairs it names are tried as contexts, else all.
  t_phraseStats StatsOfPhrase(unsigned a, unsigned b, const std::vector<std::vector<t_pair>>& after,
                              const std::vector<std::vector<t_pair>>& before, const t_phraseTries* tries) const;
  // Per phrase, the pairs to try; empty when the file's sequences cannot be
  // read (the reason is printed).
  std::vector<t_phraseTries> StoredContexts(const std::vector<std::vector<t_pair>>& after,
                                            const std::vector<std::vector<t_pair>>& before,
                                            const std::vector<std::pair<unsigned, unsigned>>& phrases) const;
  // Whether, for a spread sample of phrases, the contexts found through
  // `tries` are those found by trying every pair.
  bool ContextsAgreeWithScan(const std::vector<std::vector<t_pair>>& after,
                             const std::vector<std::vector<t_pair>>& before,
                             const std::vector<std::pair<unsigned, unsigned>>& phrases, unsigned threads,
                             const std::vector<t_phraseTries>& tries) const;
  // Reads the model file's structure (with its three-word sequences when
  // `withTriples`); prints why not when it cannot.
  bool LoadTrie(t_lmTrie& trie, bool withTriples) const;
  // Positions of the prepared words by the model's vocabulary index.
  std::vector<std::vector<unsigned>> PositionsByIndex(const t_lmTrie& trie) const;
  // Runs job(i) for i in [0, count) on `threads` threads.
  template <typename Job>
  static void RunParallel(size_t count, unsigned threads, const Job& job);

  std::string m_lmPath;
  libime::LanguageModel m_lm;
  std::vector<libime::WordNode> m_nodes;  // one per word, in input order
  std::vector<float> m_unigram;           // log10 P(w) per word
  std::vector<bool> m_known;              // word is in the vocabulary
  libime::WordNode m_unknown;             // probe for the back-off
  float m_unknownScore = 0.0f;            // its score without context
};
