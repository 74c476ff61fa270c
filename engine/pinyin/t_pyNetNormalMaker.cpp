#include "pinyin/t_pyNetNormalMaker.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <type_traits>
#include <vector>

#include "dict/t_sysCopusPy.h"
#include "pinyin/t_keyMap.h"

namespace {

constexpr char16_t kNormalSeparator = u'\'';
constexpr double kNormalStepDamping = 0.999;

// Key-map answers, from the cache when there is one.
class t_keyLookup {
 public:
  t_keyLookup(const t_keyMap& map, t_keyMapCache* cache) : m_map(map), m_cache(cache) {}

  int MatchPrefix(const t_lockerMemSharable& lock, const char16_t* keys, int count, bool& hasLonger, bool& allCover) {
    if (m_cache != nullptr) return m_cache->MatchPrefix(lock, keys, count, hasLonger, allCover);
    t_keyMapCache::MakeKey(m_key, keys, count);
    return m_map.MatchPrefix(lock, m_key, hasLonger, allCover);
  }
  int GetPy(t_error& err, const t_lockerMemSharable& lock, int index, const int16_t*& ids, const float*& weights,
            const bool*& cover) {
    if (m_cache != nullptr) {
      const t_keyMapCache::t_readings& r = m_cache->GetPy(err, lock, index);
      ids = r.ids;
      weights = r.weights;
      cover = r.cover;
      return r.count;
    }
    ids = m_ids;
    weights = m_weights;
    cover = m_cover;
    return m_map.GetPy(err, lock, index, m_ids, m_weights, m_cover, t_pyNetNormalMaker::c_maxReadings);
  }
  // Whether the record has full readings (covered false) or abbreviations
  // (true), and the largest weight among them.
  bool Strongest(t_error& err, const t_lockerMemSharable& lock, int index, bool covered, float& weight) {
    if (m_cache != nullptr) {
      const t_keyMapCache::t_readings& r = m_cache->GetPy(err, lock, index);
      weight = r.top[covered ? 1 : 0];
      return r.any[covered ? 1 : 0];
    }
    const int16_t* ids = nullptr;
    const float* weights = nullptr;
    const bool* cover = nullptr;
    const int count = GetPy(err, lock, index, ids, weights, cover);
    bool any = false;
    for (int r = 0; r < count; ++r) {
      if (cover[r] != covered) continue;
      weight = any ? std::max(weight, weights[r]) : weights[r];
      any = true;
    }
    return any;
  }

 private:
  const t_keyMap& m_map;
  t_keyMapCache* m_cache;
  unsigned char m_key[2 + 2 * t_pyNetNormalMaker::c_maxKeyLen];
  int16_t m_ids[t_pyNetNormalMaker::c_maxReadings];
  float m_weights[t_pyNetNormalMaker::c_maxReadings];
  bool m_cover[t_pyNetNormalMaker::c_maxReadings];
};

// The forward probabilities and the arcs of a network, without the network.
struct t_flatNet {
  using t_arc = t_pyNetNormalMaker::t_flatArc;

  explicit t_flatNet(int n) : count(n), fore(static_cast<size_t>(n) + 1, 0.0) { fore[0] = 1.0; }
  double GetPrFore(int i) const { return fore[static_cast<size_t>(i)]; }
  void SetPrFore(int i, double pr) { fore[static_cast<size_t>(i)] = pr; }
  // Takes what t_pyNetwork::AddArc takes. Of the readings between the same
  // two nodes the measure needs only the best weight (the backward pass
  // keeps the largest step, the shortest path only that a step exists), and
  // the pass hands them over one after another: they make one arc.
  void AddArc(int start, int end, int, int, float weight, bool) {
    if (start < 0 || end <= start || end > count) return;
    if (!arcs.empty() && arcs.back().start == start && arcs.back().end == end) {
      arcs.back().weight = std::max(arcs.back().weight, weight);
      return;
    }
    arcs.push_back({start, end, weight});
  }

  int count;
  std::vector<double> fore;
  std::vector<t_arc> arcs;
};

// The forward probabilities alone, for a pass whose readings are not kept.
struct t_foreOnly : t_flatNet {
  using t_flatNet::t_flatNet;
  void AddArc(int, int, int, int, float, bool) {}
};

// Backward probabilities from node n over the arcs of a flat record. Arcs
// come in order of their start, so walking them backwards finishes every
// node before it is read.
std::vector<double> BackwardOf(const std::vector<t_pyNetNormalMaker::t_flatArc>& arcs, int n) {
  std::vector<double> back(static_cast<size_t>(n) + 1, 0.0);
  back[static_cast<size_t>(n)] = 1.0;
  for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) {
    const double candidate = back[static_cast<size_t>(it->end)] * static_cast<double>(it->weight) * kNormalStepDamping;
    if (candidate > back[static_cast<size_t>(it->start)]) back[static_cast<size_t>(it->start)] = candidate;
  }
  return back;
}

// Reads every run of keys the key map knows from left to right, from
// position `from` on, raising the forward probabilities (already set up to
// that position) and handing every reading to net.AddArc. TNet is the
// network or a flat record of its arcs; both the builder and the strict
// measure run this one pass, so they agree. mark(pos, state) sees the state
// before each position.
template <typename TNet, typename TMark>
void ForwardPass(t_error& err, const t_lockerMemSharable& lock, t_keyLookup& map, TNet& net, const char16_t* keys,
                 int n, bool bTolerant, bool bSingleKey, bool bHopUnreached, int from,
                 t_pyNetNormalMaker::t_passState state, TMark mark) {
  constexpr int c_maxKeyLen = t_pyNetNormalMaker::c_maxKeyLen;
  constexpr bool c_flat = !std::is_same_v<TNet, t_pyNetwork>;
  const int16_t* ids = nullptr;
  const float* weights = nullptr;
  const bool* cover = nullptr;
  int& reach = state.reach;
  int& fullEnd = state.fullEnd;

  // Raises forward(end) by the step from pos with weight w.
  auto raise = [&](int pos, int end, float w) {
    const double candidate = net.GetPrFore(pos) * static_cast<double>(w) * kNormalStepDamping;
    if (candidate <= net.GetPrFore(end)) return false;
    net.SetPrFore(end, candidate);
    return true;
  };

  for (int pos = from; pos < n; ++pos) {
    // A mark that answers false ends the pass before pos.
    if constexpr (std::is_same_v<std::invoke_result_t<TMark, int, const t_pyNetNormalMaker::t_passState&>, bool>) {
      if (!mark(pos, state)) return;
    } else {
      mark(pos, state);
    }
    if (keys[pos] == kNormalSeparator) continue;
    bool hop = false;
    if (net.GetPrFore(pos) == 0) {
      if (!bTolerant) continue;
      if (pos < reach) {
        if (!bHopUnreached) continue;
        hop = true;
      }
    }

    // prefixIndex[j]: the key record of the j keys from pos, kept only where
    // that prefix reached beyond every full reading so far.
    int prefixIndex[c_maxKeyLen + 2];
    std::fill(std::begin(prefixIndex), std::end(prefixIndex), -1);
    int end = pos + 1;
    int skipped = 0;
    bool separatorSeen = false;
    for (int j = 1; end <= n && j <= c_maxKeyLen; ++j, ++end) {
      while (end < n && keys[end] == kNormalSeparator) {
        separatorSeen = true;
        ++skipped;
        ++end;
      }
      if (j == 1 && keys[pos] >= u'A' && keys[pos] <= u'Z') {
        net.AddArc(pos, end, 1, t_sysCopusPy::IdEng(keys[pos]), 1.0f, false);
        break;
      }
      bool hasLonger = false;
      bool allCover = false;
      const int index = map.MatchPrefix(lock, keys + pos, j, hasLonger, allCover);
      if (index != -1) {
        if (!allCover) {
          float best = 0;
          if constexpr (c_flat) {
            // The flat record keeps one arc of the best weight per pair of
            // nodes: the readings' largest weight makes it at once.
            float top = 0;
            if (map.Strongest(err, lock, index, false, top)) {
              if (!hop && end > fullEnd && (j > 1 || bSingleKey)) fullEnd = end;
              net.AddArc(pos, end, j, 0, top, false);
              best = std::max(best, top);
            }
          } else {
            const int count = map.GetPy(err, lock, index, ids, weights, cover);
            for (int r = 0; r < count; ++r) {
              if (cover[r]) continue;
              if (!hop && end > fullEnd && (j > 1 || bSingleKey)) fullEnd = end;
              net.AddArc(pos, end, j, ids[r], weights[r], false);
              best = std::max(best, weights[r]);
            }
          }
          if (raise(pos, end, best) && end > reach && !hop) reach = end;
        }
        if (end > fullEnd) prefixIndex[j] = index;
      }
      if (!hasLonger || separatorSeen) break;
    }
    end = skipped == 0 ? std::min(end, n) : end - skipped;

    // Abbreviated readings only where no full reading reaches.
    for (int e = std::max(pos, fullEnd) + 1; e <= end; ++e) {
      const int length = e - pos;
      if (length > c_maxKeyLen || prefixIndex[length] == -1) continue;
      int arcEnd = e;
      if (skipped != 0 && e == end) arcEnd = e + skipped;
      float best = 0;
      if constexpr (c_flat) {
        float top = 0;
        if (map.Strongest(err, lock, prefixIndex[length], true, top)) {
          net.AddArc(pos, arcEnd, length, 0, top, true);
          best = std::max(best, top);
        }
      } else {
        const int count = map.GetPy(err, lock, prefixIndex[length], ids, weights, cover);
        for (int r = 0; r < count; ++r) {
          if (!cover[r]) continue;
          net.AddArc(pos, arcEnd, length, ids[r], weights[r], true);
          best = std::max(best, weights[r]);
        }
      }
      if (raise(pos, arcEnd, best) && arcEnd > reach) reach = arcEnd;
      if (arcEnd != e) break;
    }
  }
}

}  // namespace

t_pyNetNormalMaker::t_pyNetNormalMaker(t_error& err, t_heap& heap, t_lockerMemSharable& lock, const char16_t* keys,
                                       int keyCount, bool bTolerant, bool bHopUnreached, t_keyMapCache* cache)
    : m_net(heap, lock, keys, keyCount), m_bTolerant(bTolerant), m_cache(cache) {
  if (keys == nullptr) return;
  DoParse(err, lock, keys, keyCount == 1, bHopUnreached);
  if (m_bTolerant) m_net.InsertEngPyArc(keys, m_net.CountNode());
}

void t_pyNetNormalMaker::DoParse(t_error& err, t_lockerMemSharable& lock, const char16_t* keys, bool bSingleKey,
                                 bool bHopUnreached) {
  CreatePyNetworkHopCoverable(err, lock, keys, bSingleKey, bHopUnreached);
  m_net.CalcPrBack(m_bTolerant);
  RemoveDeleted();
  if (!m_bTolerant) {
    PurgeUnusedArc();
    RemoveDeleted();
  }
}

void t_pyNetNormalMaker::InitPrFore() {
  const int n = m_net.CountNode();
  if (n < 1) return;
  m_net.SetPrFore(0, 1.0);
  for (int i = 1; i <= n; ++i) m_net.SetPrFore(i, 0);
}

void t_pyNetNormalMaker::CreatePyNetworkHopCoverable(t_error& err, const t_lockerMemSharable& lock,
                                                     const char16_t* keys, bool bSingleKey, bool bHopUnreached) {
  InitPrFore();
  t_keyLookup map(t_keyMap::GetInstance(), m_cache);
  ForwardPass(err, lock, map, m_net, keys, m_net.CountNode(), m_bTolerant, bSingleKey, bHopUnreached, 0, t_passState{},
              [](int, const t_passState&) {});
}

void t_pyNetNormalMaker::RecordStrict(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                                      t_keyMapCache* cache, t_strictPass& out) {
  out = t_strictPass{};
  if (keys == nullptr || keyCount < 1) return;
  // A separator lets a reading reach past its window: keep it simple and
  // measure such keys from the start.
  for (int i = 0; i < keyCount; ++i)
    if (keys[i] == kNormalSeparator) return;
  t_flatNet net(keyCount);
  t_keyLookup map(t_keyMap::GetInstance(), cache);
  out.marks.reserve(static_cast<size_t>(keyCount));
  ForwardPass(err, lock, map, net, keys, keyCount, false, keyCount == 1, false, 0, t_passState{},
              [&](int pos, const t_passState& state) {
                t_strictPass::t_mark m;
                m.state = state;
                m.arcs = net.arcs.size();
                for (int k = 0; k < c_window; ++k)
                  m.ahead[k] = pos + 1 + k <= keyCount ? net.GetPrFore(pos + 1 + k) : 0.0;
                out.marks.push_back(m);
              });
  out.keys.assign(keys, keys + keyCount);
  out.back = BackwardOf(net.arcs, keyCount);
  out.fore = std::move(net.fore);
  out.arcs = std::move(net.arcs);
}

bool t_pyNetNormalMaker::EndsAtMost(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                                    t_keyMapCache* cache, const t_strictPass& typed, double floor) {
  const int typedCount = static_cast<int>(typed.keys.size());
  if (keys == nullptr || keyCount < 2 || typedCount < 2 || typed.marks.size() != static_cast<size_t>(typedCount) ||
      typed.back.size() != static_cast<size_t>(typedCount) + 1)
    return false;
  const int shift = keyCount - typedCount;
  const int shared = std::min(keyCount, typedCount);
  int head = 0;
  while (head < shared && keys[head] == typed.keys[static_cast<size_t>(head)]) ++head;
  int tail = 0;
  while (tail < shared && keys[keyCount - 1 - tail] == typed.keys[static_cast<size_t>(typedCount - 1 - tail)]) ++tail;
  // From here on the keys are the recorded ones, moved by shift.
  const int same = std::max(head, keyCount - tail);
  // The recorded keys hold no separator; nor may the edited ones.
  for (int i = head; i < same; ++i)
    if (keys[i] == kNormalSeparator) return false;

  t_foreOnly net(keyCount);
  t_keyLookup map(t_keyMap::GetInstance(), cache);
  int from = 0;
  t_passState state;
  if (head - c_window > 0) {
    // The pass reads no node before the one it starts from.
    from = head - c_window;
    const t_strictPass::t_mark& m = typed.marks[static_cast<size_t>(from)];
    net.SetPrFore(from, typed.fore[static_cast<size_t>(from)]);
    for (int k = 0; k < c_window; ++k) net.SetPrFore(from + 1 + k, m.ahead[k]);
    state = m.state;
  }
  bool inStep = false;
  bool exact = false;
  double bound = 0;
  ForwardPass(err, lock, map, net, keys, keyCount, false, false, false, from, state,
              [&](int pos, const t_passState& now) {
                const int at = pos - shift;
                if (pos < same || at < 0 || at >= typedCount) return true;
                const t_strictPass::t_mark& m = typed.marks[static_cast<size_t>(at)];
                // A full reading ending before the position no longer matters.
                if (std::max(now.fullEnd, pos) - pos != std::max(m.state.fullEnd, at) - at) return true;
                if ((net.GetPrFore(pos) > 0) != (typed.fore[static_cast<size_t>(at)] > 0)) return true;
                for (int k = 0; k < c_window; ++k) {
                  const bool reached = pos + 1 + k <= keyCount && net.GetPrFore(pos + 1 + k) > 0;
                  if (reached != (m.ahead[k] > 0)) return true;
                }
                // Every reading from here on is the recorded one. With the
                // same probabilities ahead, the rest of the pass computes
                // what the recorded one computed, to the last bit.
                bool equal = net.GetPrFore(pos) == typed.fore[static_cast<size_t>(at)];
                for (int k = 0; equal && k < c_window; ++k)
                  equal = (pos + 1 + k <= keyCount ? net.GetPrFore(pos + 1 + k) : 0.0) == m.ahead[k];
                if (equal) {
                  exact = true;
                  bound = typed.fore[static_cast<size_t>(typedCount)];
                  inStep = true;
                  return false;
                }
                // Else the best way to the end leaves the keys before pos at
                // some node ahead, and goes on from there as the recorded
                // pass did.
                for (int k = 0; k <= c_window && pos + k <= keyCount; ++k) {
                  const double f = net.GetPrFore(pos + k);
                  const double b = typed.back[static_cast<size_t>(at + k)];
                  if (f > 0 && b > 0 && !(f * b > 0)) return false;  // too small to tell
                  bound = std::max(bound, f * b);
                }
                inStep = true;
                return false;
              });
  if (!inStep) return false;
  if (exact) return bound <= floor;
  // The products are taken in another order than the pass takes them: a
  // margin far above their rounding keeps the answer sure.
  constexpr double c_rounding = 1e-9;
  return bound * (1 + c_rounding) <= floor;
}

t_pyNetNormalMaker::t_strictEnd t_pyNetNormalMaker::MeasureStrict(t_error& err, const t_lockerMemSharable& lock,
                                                                  const char16_t* keys, int keyCount,
                                                                  t_keyMapCache* cache, const t_strictPass* typed) {
  t_strictEnd out;
  if (keys == nullptr || keyCount < 1) return out;
  t_flatNet net(keyCount);
  t_keyLookup map(t_keyMap::GetInstance(), cache);
  // Positions whose readings lie wholly before the first differing key are
  // read as they were in the recorded pass: resume after them.
  int from = 0;
  t_passState state;
  if (typed != nullptr && !typed->marks.empty()) {
    const int shared = std::min(keyCount, static_cast<int>(typed->keys.size()));
    int d = 0;
    while (d < shared && keys[d] == typed->keys[static_cast<size_t>(d)]) ++d;
    if (d - c_window > 0) {
      from = d - c_window;
      const t_strictPass::t_mark& m = typed->marks[static_cast<size_t>(from)];
      for (int i = 1; i <= from; ++i) net.SetPrFore(i, typed->fore[static_cast<size_t>(i)]);
      for (int k = 0; k < c_window; ++k) net.SetPrFore(from + 1 + k, m.ahead[k]);
      net.arcs.assign(typed->arcs.begin(), typed->arcs.begin() + static_cast<std::ptrdiff_t>(m.arcs));
      state = m.state;
    }
  }
  ForwardPass(err, lock, map, net, keys, keyCount, false, keyCount == 1, false, from, state,
              [](int, const t_passState&) {});
  const int n = keyCount;
  out.prFore = net.GetPrFore(n);
  if (!(out.prFore > 0)) return out;

  const std::vector<double> back = BackwardOf(net.arcs, n);
  // Fewest arcs over what the strict pruning keeps: arcs leaving a reached
  // node and entering one that reaches the end.
  std::vector<int> dist(static_cast<size_t>(n) + 1, INT_MAX);
  dist[0] = 0;
  for (const t_flatNet::t_arc& arc : net.arcs) {
    const int steps = dist[static_cast<size_t>(arc.start)];
    if (steps == INT_MAX || !(net.GetPrFore(arc.start) > 0) || !(back[static_cast<size_t>(arc.end)] > 0)) continue;
    int& d = dist[static_cast<size_t>(arc.end)];
    if (steps + 1 < d) d = steps + 1;
  }
  out.shortPath = dist[static_cast<size_t>(n)];
  return out;
}

void t_pyNetNormalMaker::PurgeUnusedArc() {
  const int n = m_net.CountNode();
  const int effect = m_net.CountEffectNode();
  for (int j = 0; j < n; ++j) {
    if (m_net.GetPrFore(j) > 0 || (m_bTolerant && j > effect)) continue;
    for (auto pos = m_net.GetHeadArcOutPos(j); *pos != nullptr; pos = m_net.GetNextArcOutPos(j, pos))
      m_net.GetArcOut(j, pos)->SetRemove();
  }
  for (int i = n; i >= 1; --i) {
    if (m_net.GetPrBack(i) > 0) continue;
    for (auto pos = m_net.GetHeadArcInPos(i); *pos != nullptr; pos = m_net.GetNextArcInPos(i, pos))
      m_net.GetArcIn(i, pos)->SetRemove();
  }
}

void t_pyNetNormalMaker::RemoveDeleted() {
  const int n = m_net.CountNode();
  for (int j = 0; j < n; ++j) {
    for (auto pos = m_net.GetHeadArcOutPos(j); *pos != nullptr;) {
      if (m_net.GetArcOut(j, pos)->IsRemoved())
        m_net.RemoveArcOut(j, pos);
      else
        pos = m_net.GetNextArcOutPos(j, pos);
    }
  }
  for (int i = n; i >= 1; --i) {
    for (auto pos = m_net.GetHeadArcInPos(i); *pos != nullptr;) {
      if (m_net.GetArcIn(i, pos)->IsRemoved())
        m_net.RemoveArcIn(i, pos);
      else
        pos = m_net.GetNextArcInPos(i, pos);
    }
  }
}
