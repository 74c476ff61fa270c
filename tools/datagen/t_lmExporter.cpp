#include "t_lmExporter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

// A pair whose score differs from back-off + unigram by more than this is an
// explicit bigram of the model. The model's values are quantised far more
// coarsely, while float rounding of the sum stays far below it.
constexpr float kExplicitTolerance = 1e-3f;

// Heads tried against every word to confirm the walk of the stored pairs.
constexpr size_t kCheckedHeads = 16;

}  // namespace

t_lmExporter::t_lmExporter(const std::string& lmPath)
    : m_lmPath(lmPath), m_lm(lmPath.c_str()), m_unknown("", m_lm.unknown()) {
  libime::State out;
  m_unknownScore = m_lm.score(m_lm.nullState(), m_unknown, out);
}

void t_lmExporter::PrepareTails(const std::vector<std::string>& words) {
  m_nodes.clear();
  m_unigram.clear();
  m_known.clear();
  m_nodes.reserve(words.size());
  libime::State out;
  for (const std::string& w : words) {
    const libime::WordIndex idx = m_lm.index(w);
    m_nodes.emplace_back(w, idx);
    m_known.push_back(idx != m_lm.unknown());
    m_unigram.push_back(m_lm.score(m_lm.nullState(), m_nodes.back(), out));
  }
}

void t_lmExporter::WriteUnigrams(const std::vector<std::string>& words, std::FILE* out) const {
  libime::State state;
  for (const std::string& w : words) {
    const libime::WordIndex idx = m_lm.index(w);
    const libime::WordNode node(w, idx);
    const float score = m_lm.score(m_lm.nullState(), node, state);
    std::fprintf(out, "%s\t%.5f\t%d\n", w.c_str(), static_cast<double>(score), idx != m_lm.unknown() ? 1 : 0);
  }
}

// A worker's failure (allocation, say) stops the others at their next job
// and is raised again on the calling thread once all have ended.
template <typename Job>
void t_lmExporter::RunParallel(size_t count, unsigned threads, const Job& job) {
  threads = std::max(1u, threads);
  std::vector<std::thread> workers;
  std::mutex failureLock;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  for (unsigned k = 0; k < threads; ++k) {
    workers.emplace_back([&, k] {
      try {
        for (size_t i = k; i < count && !failed.load(std::memory_order_relaxed); i += threads) {
          job(i);
        }
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) {
          failure = std::current_exception();
        }
        failed = true;
      }
    });
  }
  for (std::thread& w : workers) {
    w.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

t_lmExporter::t_headPairs t_lmExporter::PairsOfHead(size_t head, bool withPairs,
                                                    const std::vector<unsigned>* tails) const {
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

  if (!withPairs) {
    return result;
  }
  const auto tryTail = [&](unsigned t) {
    if (!m_known[t]) {
      return;
    }
    const float score = m_lm.score(context, m_nodes[t], out);
    if (std::fabs(score - m_unigram[t] - result.backoff) > kExplicitTolerance) {
      result.pairs.emplace_back(t, score);
    }
  };
  if (tails != nullptr) {
    for (const unsigned t : *tails) {
      tryTail(t);
    }
  } else {
    for (unsigned t = 0; t < m_nodes.size(); ++t) {
      tryTail(t);
    }
  }
  return result;
}

std::vector<std::vector<unsigned>> t_lmExporter::StoredTails(size_t heads) const {
  std::ifstream in(m_lmPath, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t_lmTrie trie;
  std::string error;
  if (!in.good() && !in.eof()) {
    error = "cannot read the file";
  } else if (trie.Parse(bytes.data(), bytes.size(), error)) {
    error.clear();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "jx_lmexport: the model's stored pairs cannot be read (%s): trying every pair\n",
                 error.c_str());
    return {};
  }

  // Positions of the prepared words by vocabulary index.
  std::vector<std::vector<unsigned>> positions(trie.VocabularySize());
  for (unsigned p = 0; p < m_nodes.size(); ++p) {
    const libime::WordIndex idx = m_nodes[p].idx();
    if (m_known[p] && idx < positions.size()) {
      positions[idx].push_back(p);
    }
  }
  std::vector<std::vector<unsigned>> tails(std::min(heads, m_nodes.size()));
  trie.ForEachPair([&](uint32_t first, uint32_t second) {
    for (const unsigned h : positions[first]) {
      if (h < tails.size()) {
        tails[h].insert(tails[h].end(), positions[second].begin(), positions[second].end());
      }
    }
  });
  for (std::vector<unsigned>& list : tails) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return tails;
}

bool t_lmExporter::WalkAgreesWithScan(size_t heads, unsigned threads,
                                      const std::vector<std::vector<unsigned>>& tails) const {
  const size_t count = std::min(heads, m_nodes.size());
  const size_t step = std::max<size_t>(1, count / kCheckedHeads);
  std::vector<size_t> sample;
  for (size_t h = 0; h < count; h += step) {
    sample.push_back(h);
  }
  std::vector<char> agrees(sample.size(), 0);
  RunParallel(sample.size(), threads, [&](size_t i) {
    const t_headPairs walked = PairsOfHead(sample[i], true, &tails[sample[i]]);
    const t_headPairs scanned = PairsOfHead(sample[i], true, nullptr);
    agrees[i] = walked.pairs == scanned.pairs ? 1 : 0;
  });
  return std::all_of(agrees.begin(), agrees.end(), [](char a) { return a != 0; });
}

void t_lmExporter::WritePairs(const std::vector<std::string>& words, size_t heads, unsigned threads, bool scanAll,
                              std::FILE* pairsOut, std::FILE* backoffOut) {
  PrepareTails(words);
  std::vector<std::vector<unsigned>> tails;
  if (!scanAll) {
    tails = StoredTails(heads);
  }
  if (!tails.empty() && !WalkAgreesWithScan(heads, threads, tails)) {
    std::fprintf(stderr, "jx_lmexport: the model's stored pairs miss explicit pairs: trying every pair\n");
    tails.clear();
  }
  // Heads are handed out in blocks and written in order once the block is
  // done, so the output is the same for any number of threads.
  constexpr size_t kBlock = 256;
  std::vector<t_headPairs> block(kBlock);
  for (size_t first = 0; first < words.size(); first += kBlock) {
    const size_t count = std::min(kBlock, words.size() - first);
    RunParallel(count, threads, [&](size_t i) {
      const size_t head = first + i;
      block[i] = PairsOfHead(head, head < heads, head < tails.size() ? &tails[head] : nullptr);
    });
    for (size_t i = 0; i < count; ++i) {
      const std::string& head = words[first + i];
      if (!m_known[first + i]) {
        continue;
      }
      std::fprintf(backoffOut, "%s\t%.5f\n", head.c_str(), static_cast<double>(block[i].backoff));
      for (const auto& [tail, score] : block[i].pairs) {
        std::fprintf(pairsOut, "%s\t%s\t%.5f\n", head.c_str(), words[tail].c_str(), static_cast<double>(score));
      }
    }
  }
}

// A three-word context a b c is explicit when P(c | a b) differs from what
// the model backs off to: back-off(a b) × P(c | b). The back-off of a
// context is read as the score of the unknown word after it, less the score
// of the unknown word after its shorter context. A pair the model never
// extends to three words has no back-off weight of its own (weight 1, log
// exactly 0), so no word after it needs to be tried.
t_lmExporter::t_phraseStats t_lmExporter::StatsOfPhrase(unsigned a, unsigned b,
                                                        const std::vector<std::vector<t_pair>>& after,
                                                        const std::vector<std::vector<t_pair>>& before) const {
  t_phraseStats stats;
  libime::State afterA;
  libime::State afterAB;
  libime::State afterB;
  libime::State out;
  const float pa = m_lm.score(m_lm.nullState(), m_nodes[a], afterA);
  const float pbGivenA = m_lm.score(afterA, m_nodes[b], afterAB);
  m_lm.score(m_lm.nullState(), m_nodes[b], afterB);
  stats.joint = pa + pbGivenA;
  const float unknownAfterAB = m_lm.score(afterAB, m_unknown, out);
  stats.backoff = unknownAfterAB - m_unknownScore;

  const float backoffAB = unknownAfterAB - m_lm.score(afterB, m_unknown, out);
  if (backoffAB != 0.0f) {
    for (const t_pair& bc : after[b]) {
      const float score = m_lm.score(afterAB, m_nodes[bc.second], out);
      if (std::fabs(score - backoffAB - bc.value) > kExplicitTolerance) {
        stats.next.emplace_back(bc.second, score);
      }
    }
  }

  const float unknownAfterA = m_lm.score(afterA, m_unknown, out);
  libime::State afterH;
  libime::State afterHA;
  for (const t_pair& ha : before[a]) {
    m_lm.score(m_lm.nullState(), m_nodes[ha.first], afterH);
    const float paGivenH = m_lm.score(afterH, m_nodes[a], afterHA);
    const float backoffHA = m_lm.score(afterHA, m_unknown, out) - unknownAfterA;
    if (backoffHA == 0.0f) {
      continue;
    }
    const float score = m_lm.score(afterHA, m_nodes[b], out);
    if (std::fabs(score - backoffHA - pbGivenA) > kExplicitTolerance) {
      stats.prev.emplace_back(ha.first, paGivenH + score);
    }
  }
  return stats;
}

void t_lmExporter::WritePhrases(const std::vector<std::string>& words, const std::vector<t_pair>& pairs,
                                const std::vector<std::pair<unsigned, unsigned>>& phrases, unsigned threads,
                                std::FILE* phrasesOut, std::FILE* nextOut, std::FILE* prevOut) {
  PrepareTails(words);
  std::vector<std::vector<t_pair>> after(words.size());
  std::vector<std::vector<t_pair>> before(words.size());
  for (const t_pair& p : pairs) {
    after[p.first].push_back(p);
    before[p.second].push_back(p);
  }
  std::vector<t_phraseStats> stats(phrases.size());
  RunParallel(phrases.size(), threads, [&](size_t i) {
    const auto [a, b] = phrases[i];
    if (m_known[a] && m_known[b]) {
      stats[i] = StatsOfPhrase(a, b, after, before);
    }
  });
  for (size_t i = 0; i < phrases.size(); ++i) {
    const auto [a, b] = phrases[i];
    if (!m_known[a] || !m_known[b]) {
      continue;
    }
    const char* wa = words[a].c_str();
    const char* wb = words[b].c_str();
    std::fprintf(phrasesOut, "%s\t%s\t%.5f\t%.5f\n", wa, wb, static_cast<double>(stats[i].joint),
                 static_cast<double>(stats[i].backoff));
    for (const auto& [c, score] : stats[i].next) {
      std::fprintf(nextOut, "%s\t%s\t%s\t%.5f\n", wa, wb, words[c].c_str(), static_cast<double>(score));
    }
    for (const auto& [h, score] : stats[i].prev) {
      std::fprintf(prevOut, "%s\t%s\t%s\t%.5f\n", words[h].c_str(), wa, wb, static_cast<double>(score));
    }
  }
}
