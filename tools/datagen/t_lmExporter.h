// t_lmExporter: reads libime's language model through libime's public API
// and writes word weights (log10 P(w)) and word-pair statistics (explicit
// bigrams log10 P(w2|w1) and the back-off of each first word) as text.
// Owned by the jx_lmexport tool; one object per run, called from its main
// thread (the pair export fans out to worker threads itself).
#pragma once

#include <libime/core/languagemodel.h>
#include <libime/core/lattice.h>

#include <cstdio>
#include <string>
#include <vector>

class t_lmExporter {
public:
    // Explicit pairs of one first word, and its back-off (log10).
    struct t_headPairs {
        float backoff = 0.0f;
        std::vector<std::pair<unsigned, float>> pairs; // tail position, log10 P
    };

    explicit t_lmExporter(const std::string &lmPath);

    // One line per word: word, log10 P(w), 1 when the word is in the model's
    // vocabulary (else the value is the model's score for an unseen word).
    void WriteUnigrams(const std::vector<std::string> &words, std::FILE *out) const;

    // Writes "w1 TAB backoff" for every word of `words` in the vocabulary to
    // `backoffOut`, and "w1 TAB w2 TAB log10" to `pairsOut` for the explicit
    // pairs whose first word is one of the first `heads` words and whose
    // second word is any of `words`; both in the order of `words`. The
    // result does not depend on the thread count.
    void WritePairs(const std::vector<std::string> &words, size_t heads, unsigned threads,
                    std::FILE *pairsOut, std::FILE *backoffOut);

private:
    // Prepares the word nodes and unigram scores used by PairsOfHead.
    void PrepareTails(const std::vector<std::string> &words);
    // The back-off of the word at position `head` and, when `withPairs`, its
    // explicit pairs over the prepared words.
    t_headPairs PairsOfHead(size_t head, bool withPairs) const;

    libime::LanguageModel m_lm;
    std::vector<libime::WordNode> m_nodes;   // one per word, in input order
    std::vector<float> m_unigram;            // log10 P(w) per word
    std::vector<bool> m_known;               // word is in the vocabulary
    libime::WordNode m_unknown;              // probe for the back-off
    float m_unknownScore = 0.0f;             // its score without context
};
