#include "t_lmExporter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace {

// A pair whose score differs from back-off + unigram by more than this is an
// explicit bigram of the model. The model's values are quantised far more
// coarsely, while float rounding of the sum stays far below it.
constexpr float kExplicitTolerance = 1e-3f;

// Heads (and phrases) scored against every candidate as well, to confirm
// the walk of the stored n-grams.
constexpr size_t kSpotChecks = 16;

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

bool t_lmExporter::LoadTrie(t_lmTrie& trie, bool withTriples) const {
  // Mapped, not read: libime maps the same file, so its pages are mostly in
  // memory already, and a copy of it costs more than the walk.
  std::string error = "cannot read the file";
  const int fd = ::open(m_lmPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      const bool parsed = trie.Parse(static_cast<const unsigned char*>(map), size, withTriples, error);
      ::munmap(map, size);
      if (parsed) {
        ::close(fd);
        return true;
      }
    }
  }
  if (fd >= 0) {
    ::close(fd);
  }
  std::fprintf(stderr, "jx_lmexport: the model's stored n-grams cannot be read (%s): trying every candidate\n",
               error.c_str());
  return false;
}

std::vector<std::vector<unsigned>> t_lmExporter::PositionsByIndex(const t_lmTrie& trie) const {
  std::vector<std::vector<unsigned>> positions(trie.VocabularySize());
  for (unsigned p = 0; p < m_nodes.size(); ++p) {
    const libime::WordIndex idx = m_nodes[p].idx();
    if (m_known[p] && idx < positions.size()) {
      positions[idx].push_back(p);
    }
  }
  return positions;
}

std::vector<std::vector<unsigned>> t_lmExporter::StoredTails(size_t heads) const {
  t_lmTrie trie;
  if (heads == 0 || !LoadTrie(trie, false)) {
    return {};
  }
  const std::vector<std::vector<unsigned>> positions = PositionsByIndex(trie);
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
  const size_t step = std::max<size_t>(1, count / kSpotChecks);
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
                                                        const std::vector<std::vector<t_pair>>& before,
                                                        const t_phraseTries* tries) const {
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
    const auto tryNext = [&](const t_pair& bc) {
      const float score = m_lm.score(afterAB, m_nodes[bc.second], out);
      if (std::fabs(score - backoffAB - bc.value) > kExplicitTolerance) {
        stats.next.emplace_back(bc.second, score);
      }
    };
    if (tries != nullptr) {
      for (const unsigned k : tries->next) {
        tryNext(after[b][k]);
      }
    } else {
      for (const t_pair& bc : after[b]) {
        tryNext(bc);
      }
    }
  }

  const float unknownAfterA = m_lm.score(afterA, m_unknown, out);
  libime::State afterH;
  libime::State afterHA;
  const auto tryPrev = [&](const t_pair& ha) {
    m_lm.score(m_lm.nullState(), m_nodes[ha.first], afterH);
    const float paGivenH = m_lm.score(afterH, m_nodes[a], afterHA);
    const float backoffHA = m_lm.score(afterHA, m_unknown, out) - unknownAfterA;
    if (backoffHA == 0.0f) {
      return;
    }
    const float score = m_lm.score(afterHA, m_nodes[b], out);
    if (std::fabs(score - backoffHA - pbGivenA) > kExplicitTolerance) {
      stats.prev.emplace_back(ha.first, paGivenH + score);
    }
  };
  if (tries != nullptr) {
    for (const unsigned k : tries->prev) {
      tryPrev(before[a][k]);
    }
  } else {
    for (const t_pair& ha : before[a]) {
      tryPrev(ha);
    }
  }
  return stats;
}

std::vector<t_lmExporter::t_phraseTries> t_lmExporter::StoredContexts(
    const std::vector<std::vector<t_pair>>& after, const std::vector<std::vector<t_pair>>& before,
    const std::vector<std::pair<unsigned, unsigned>>& phrases) const {
  t_lmTrie trie;
  if (phrases.empty() || !LoadTrie(trie, true)) {
    return {};
  }
  if (!trie.HasTriples()) {
    std::fprintf(stderr, "jx_lmexport: the model's three-word sequences cannot be read: trying every candidate\n");
    return {};
  }
  const std::vector<std::vector<unsigned>> positions = PositionsByIndex(trie);
  // The stored sequences x y z that extend a phrase, keyed by x y (giving
  // z) and by y z (giving x).
  const auto key = [](uint64_t first, uint64_t second) { return first << 32 | second; };
  std::unordered_set<uint64_t> phraseKeys;
  for (const auto& [a, b] : phrases) {
    if (m_known[a] && m_known[b]) {
      phraseKeys.insert(key(m_nodes[a].idx(), m_nodes[b].idx()));
    }
  }
  std::vector<std::pair<uint64_t, uint32_t>> byFirstTwo;
  std::vector<std::pair<uint64_t, uint32_t>> byLastTwo;
  trie.ForEachTriple([&](uint32_t x, uint32_t y, uint32_t z) {
    if (phraseKeys.count(key(x, y)) != 0) {
      byFirstTwo.emplace_back(key(x, y), z);
    }
    if (phraseKeys.count(key(y, z)) != 0) {
      byLastTwo.emplace_back(key(y, z), x);
    }
  });
  std::sort(byFirstTwo.begin(), byFirstTwo.end());
  std::sort(byLastTwo.begin(), byLastTwo.end());

  // Where the pairs are in `after` and `before`: (key of first and second
  // word, index in after[first]) and (key of second and first word, index in
  // before[second]), sorted, so that a stored sequence finds every copy of
  // its pair.
  std::vector<std::pair<uint64_t, unsigned>> afterIndex;
  std::vector<std::pair<uint64_t, unsigned>> beforeIndex;
  for (unsigned w = 0; w < after.size(); ++w) {
    for (unsigned k = 0; k < after[w].size(); ++k) {
      afterIndex.emplace_back(key(w, after[w][k].second), k);
    }
    for (unsigned k = 0; k < before[w].size(); ++k) {
      beforeIndex.emplace_back(key(w, before[w][k].first), k);
    }
  }
  std::sort(afterIndex.begin(), afterIndex.end());
  std::sort(beforeIndex.begin(), beforeIndex.end());
  // The indices (through `index`) of the pairs of the word at `w` whose
  // other word is at one of the positions of the vocabulary words named by
  // the stored sequences [from, to); ascending.
  const auto indicesOf = [&](const std::vector<std::pair<uint64_t, unsigned>>& index, unsigned w, auto from, auto to) {
    std::vector<unsigned> found;
    for (auto it = from; it != to; ++it) {
      for (const unsigned p : positions[it->second]) {
        const uint64_t k = key(w, p);
        for (auto e = std::lower_bound(index.begin(), index.end(), std::make_pair(k, 0u));
             e != index.end() && e->first == k; ++e) {
          found.push_back(e->second);
        }
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  };

  std::vector<t_phraseTries> tries(phrases.size());
  for (size_t i = 0; i < phrases.size(); ++i) {
    const auto [a, b] = phrases[i];
    if (!m_known[a] || !m_known[b]) {
      continue;
    }
    const uint64_t ab = key(m_nodes[a].idx(), m_nodes[b].idx());
    const auto lessKey = [](const std::pair<uint64_t, uint32_t>& e, uint64_t k) { return e.first < k; };
    const auto nextFrom = std::lower_bound(byFirstTwo.begin(), byFirstTwo.end(), ab, lessKey);
    auto nextTo = nextFrom;
    while (nextTo != byFirstTwo.end() && nextTo->first == ab) {
      ++nextTo;
    }
    const auto prevFrom = std::lower_bound(byLastTwo.begin(), byLastTwo.end(), ab, lessKey);
    auto prevTo = prevFrom;
    while (prevTo != byLastTwo.end() && prevTo->first == ab) {
      ++prevTo;
    }
    if (nextFrom != nextTo) {
      tries[i].next = indicesOf(afterIndex, b, nextFrom, nextTo);
    }
    if (prevFrom != prevTo) {
      tries[i].prev = indicesOf(beforeIndex, a, prevFrom, prevTo);
    }
  }
  return tries;
}

bool t_lmExporter::ContextsAgreeWithScan(const std::vector<std::vector<t_pair>>& after,
                                         const std::vector<std::vector<t_pair>>& before,
                                         const std::vector<std::pair<unsigned, unsigned>>& phrases, unsigned threads,
                                         const std::vector<t_phraseTries>& tries) const {
  const size_t step = std::max<size_t>(1, phrases.size() / kSpotChecks);
  std::vector<size_t> sample;
  for (size_t i = 0; i < phrases.size(); i += step) {
    if (m_known[phrases[i].first] && m_known[phrases[i].second]) {
      sample.push_back(i);
    }
  }
  std::vector<char> agrees(sample.size(), 0);
  RunParallel(sample.size(), threads, [&](size_t k) {
    const auto [a, b] = phrases[sample[k]];
    const t_phraseStats walked = StatsOfPhrase(a, b, after, before, &tries[sample[k]]);
    const t_phraseStats scanned = StatsOfPhrase(a, b, after, before, nullptr);
    agrees[k] = walked.next == scanned.next && walked.prev == scanned.prev ? 1 : 0;
  });
  return std::all_of(agrees.begin(), agrees.end(), [](char a) { return a != 0; });
}

void t_lmExporter::WritePhrases(const std::vector<std::string>& words, const std::vector<t_pair>& pairs,
                                const std::vector<std::pair<unsigned, unsigned>>& phrases, unsigned threads,
                                bool scanAll, std::FILE* phrasesOut, std::FILE* nextOut, std::FILE* prevOut) {
  PrepareTails(words);
  std::vector<std::vector<t_pair>> after(words.size());
  std::vector<std::vector<t_pair>> before(words.size());
  for (const t_pair& p : pairs) {
    after[p.first].push_back(p);
    before[p.second].push_back(p);
  }
  std::vector<t_phraseTries> tries;
  if (!scanAll) {
    tries = StoredContexts(after, before, phrases);
  }
  if (!tries.empty() && !ContextsAgreeWithScan(after, before, phrases, threads, tries)) {
    std::fprintf(stderr,
                 "jx_lmexport: the model's three-word sequences miss explicit contexts: trying every candidate\n");
    tries.clear();
  }
  std::vector<t_phraseStats> stats(phrases.size());
  RunParallel(phrases.size(), threads, [&](size_t i) {
    const auto [a, b] = phrases[i];
    if (m_known[a] && m_known[b]) {
      stats[i] = StatsOfPhrase(a, b, after, before, tries.empty() ? nullptr : &tries[i]);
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
