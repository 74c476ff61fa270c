#include "t_lmExporter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// A pair whose score differs from back-off + unigram by more than this is an
// explicit bigram of the model. The model's values are quantised far more
// coarsely, while float rounding of the sum stays far below it.
constexpr float kExplicitTolerance = 1e-3f;

} // namespace

t_lmExporter::t_lmExporter(const std::string &lmPath)
    : m_lm(lmPath.c_str()), m_unknown("", m_lm.unknown())
{
    libime::State out;
    m_unknownScore = m_lm.score(m_lm.nullState(), m_unknown, out);
}

void t_lmExporter::PrepareTails(const std::vector<std::string> &words)
{
    m_nodes.clear();
    m_unigram.clear();
    m_known.clear();
    m_nodes.reserve(words.size());
    libime::State out;
    for (const std::string &w : words) {
        const libime::WordIndex idx = m_lm.index(w);
        m_nodes.emplace_back(w, idx);
        m_known.push_back(idx != m_lm.unknown());
        m_unigram.push_back(m_lm.score(m_lm.nullState(), m_nodes.back(), out));
    }
}

void t_lmExporter::WriteUnigrams(const std::vector<std::string> &words, std::FILE *out) const
{
    libime::State state;
    for (const std::string &w : words) {
        const libime::WordIndex idx = m_lm.index(w);
        const libime::WordNode node(w, idx);
        const float score = m_lm.score(m_lm.nullState(), node, state);
        std::fprintf(out, "%s\t%.5f\t%d\n", w.c_str(), static_cast<double>(score),
                     idx != m_lm.unknown() ? 1 : 0);
    }
}

t_lmExporter::t_headPairs t_lmExporter::PairsOfHead(size_t head, bool withPairs) const
{
    t_headPairs result;
    if (!m_known[head]) {
        return result;
    }
    libime::State context;
    libime::State out;
    m_lm.score(m_lm.nullState(), m_nodes[head], context);

    // The model has no explicit pair ending in the unknown word, so its
    // score after the head is the head's back-off plus its own score alone.
    result.backoff = m_lm.score(context, m_unknown, out) - m_unknownScore;

    for (unsigned t = 0; withPairs && t < m_nodes.size(); ++t) {
        if (!m_known[t]) {
            continue;
        }
        const float score = m_lm.score(context, m_nodes[t], out);
        if (std::fabs(score - m_unigram[t] - result.backoff) > kExplicitTolerance) {
            result.pairs.emplace_back(t, score);
        }
    }
    return result;
}

void t_lmExporter::WritePairs(const std::vector<std::string> &words, size_t heads, unsigned threads,
                              std::FILE *pairsOut, std::FILE *backoffOut)
{
    PrepareTails(words);
    threads = std::max(1u, threads);
    // Heads are handed out in blocks and written in order once the block is
    // done, so the output is the same for any number of threads.
    constexpr size_t kBlock = 256;
    std::vector<t_headPairs> block(kBlock);
    for (size_t first = 0; first < words.size(); first += kBlock) {
        const size_t count = std::min(kBlock, words.size() - first);
        std::vector<std::thread> workers;
        for (unsigned k = 0; k < threads; ++k) {
            workers.emplace_back([&, k] {
                for (size_t i = k; i < count; i += threads) {
                    block[i] = PairsOfHead(first + i, first + i < heads);
                }
            });
        }
        for (std::thread &w : workers) {
            w.join();
        }
        for (size_t i = 0; i < count; ++i) {
            const std::string &head = words[first + i];
            if (!m_known[first + i]) {
                continue;
            }
            std::fprintf(backoffOut, "%s\t%.5f\n", head.c_str(), static_cast<double>(block[i].backoff));
            for (const auto &[tail, score] : block[i].pairs) {
                std::fprintf(pairsOut, "%s\t%s\t%.5f\n", head.c_str(), words[tail].c_str(),
                             static_cast<double>(score));
            }
        }
    }
}
