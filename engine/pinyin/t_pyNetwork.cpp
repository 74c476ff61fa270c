/*
 * Keeps the arcs of one composition's syllable network, each allocated in the conversion heap and
 * linked into the out-list of its start node and the in-list of its end node. Because every arc
 * runs from a lower node to a higher one, the passes below visit nodes in index order, either
 * ascending or descending, and finish a node before any node it reaches. CalcPrBack fills the
 * backward probabilities from forward ones already set by the caller. The other queries read those
 * probabilities and the lists to judge abbreviated endings, shortest readings and syllable costs.
 */
#include "pinyin/t_pyNetwork.h"

#include <climits>

#include "dict/t_pyCommonFunc.h"
#include "dict/t_sysCopusPy.h"

namespace {

// Each step of a path damps the product of its weights.
constexpr double kNetworkStepDamping = 0.999;
// Tolerant seeds decay by this factor per node away from the end.
constexpr double kSeedDecay = 0.98;
// The cost reported when no reading of the whole input can be costed.
constexpr unsigned kNoCost = 80000;

}  // namespace

// Clears the removed mark, so a reused arc object starts live.
void t_pyNetwork::t_arcPy::Init(int start, int end, int keyCount, int pinyinId, float weight, bool covered) {
  m_start = start;
  m_end = end;
  m_keyCount = keyCount;
  m_py = static_cast<int16_t>(pinyinId);
  m_weight = weight;
  m_covered = covered;
  m_removed = false;
}

bool t_pyNetwork::t_arcPy::IsHzPy() const { return t_pyCommonFunc::IsHzPyArc(m_py); }

// Links go in at the head, so a list is walked newest arc first.
bool t_pyNetwork::t_node::Push(t_heap& heap, t_heapLink& list, t_arcPy* arc) {
  void* slot = list.InsertHead(heap, sizeof(t_arcPy*));
  if (slot == nullptr) return false;
  *static_cast<t_arcPy**>(slot) = arc;
  return true;
}

t_pyNetwork::t_pyNetwork(t_heap& heap, const t_lockerMemSharable&, const char16_t*, int keyCount) : m_heap(heap) {
  ResetNodes(keyCount < 0 ? 0 : keyCount);
}

t_pyNetwork::t_pyNetwork(t_heap& heap) : m_heap(heap) {}

void t_pyNetwork::ResetNodes(int keyCount) {
  m_effectNode = -1;
  if (keyCount < 0) {
    m_nodes.reset();
    m_count = 0;
    return;
  }
  m_nodes = std::make_unique<t_node[]>(static_cast<size_t>(keyCount) + 1);
  m_count = keyCount;
}

t_pyNetwork::t_arcPy* t_pyNetwork::AddArc(int start, int end, int keyCount, int pinyinId, float weight, bool covered) {
  if (m_nodes == nullptr || start < 0 || end <= start || end > m_count) return nullptr;
  auto* arc = m_heap.New<t_arcPy>();
  if (arc == nullptr) return nullptr;
  arc->Init(start, end, keyCount, pinyinId, weight, covered);
  m_nodes[start].AddArcOut(m_heap, arc);
  m_nodes[end].AddArcIn(m_heap, arc);
  return arc;
}

// pos addresses the word that points to the current link; the arc pointer is read from the word
// just after that link's own next-link word.
t_pyNetwork::t_arcPy* t_pyNetwork::ArcAt(t_pos pos) {
  if (*pos == nullptr) return nullptr;
  return *reinterpret_cast<t_arcPy* const*>(static_cast<t_pos>(*pos) + 1);
}

void t_pyNetwork::RemoveArcOut(int i, t_pos pos) {
  m_nodes[i].ArcsOut().DeleteData(const_cast<t_heapLink::t_pos>(pos));
}

void t_pyNetwork::RemoveArcIn(int i, t_pos pos) { m_nodes[i].ArcsIn().DeleteData(const_cast<t_heapLink::t_pos>(pos)); }

// Non-tolerant mode scans back from node N past the nodes with no forward probability. It takes
// the first reached node as the effect node with backward probability 1 and starts every other
// node at 0. Tolerant mode instead seeds N with 1 and each earlier node with 0.98 times the one
// after. For example, with N = 3 and only node 3 unreached, the seeds are 1, 0.98, 0.9604 and
// 0.941192, and the effect node is 2.
void t_pyNetwork::CalcPrBack(bool bTolerant) {
  if (m_nodes == nullptr) return;
  int effect = m_count;
  if (bTolerant) {
    double seed = 1.0;
    for (; effect > 0 && GetPrFore(effect) == 0; --effect, seed *= kSeedDecay) SetPrBack(effect, seed);
    for (int k = effect; k >= 0; --k, seed *= kSeedDecay) SetPrBack(k, seed);
  } else {
    for (; effect > 0 && GetPrFore(effect) == 0; --effect) SetPrBack(effect, 0);
    SetPrBack(effect, 1.0);
    for (int k = effect - 1; k >= 0; --k) SetPrBack(k, 0);
  }
  m_effectNode = effect;

  // Descending order completes each node's value before it is used. A node keeps the best of its
  // seed and, over its live out-arcs, the arc weight times the end's value times 0.999. For
  // example, an arc 0->2 of weight 0.5 into a node of value 1 gives node 0 at least 0.4995.
  for (int a = effect; a >= 1; --a) {
    for (t_pos pos = GetHeadArcInPos(a); *pos != nullptr; pos = GetNextArcInPos(a, pos)) {
      const t_arcPy* arc = ArcAt(pos);
      if (arc->IsRemoved()) continue;
      const double candidate = GetPrBack(a) * static_cast<double>(arc->GetPr()) * kNetworkStepDamping;
      if (candidate > GetPrBack(arc->GetNodeStart())) SetPrBack(arc->GetNodeStart(), candidate);
    }
  }
}

void t_pyNetwork::InsertEngPyArc(const char16_t* keys, int keyCount) {
  if (keys == nullptr || m_nodes == nullptr) return;
  for (int i = 0; i < keyCount && i < m_count; ++i) {
    // Only lower-case ASCII letters get a letter arc, with weight 1 over a single key. A negative
    // id from the table adds nothing.
    if (keys[i] < u'a' || keys[i] > u'z') continue;
    const int16_t id = t_sysCopusPy::IdEng(keys[i]);
    if (id >= 0) AddArc(i, i + 1, 1, id, 1.0f, false);
  }
}

// Only the last two positions and node N qualify; a value strictly between 0 and 1 excludes both
// an unreached node and the effect node.
bool t_pyNetwork::IsTailJP(int pos) const {
  if (m_nodes == nullptr || pos < 0 || pos > m_count || m_count - pos > 2) return false;
  const double back = GetPrBack(pos);
  return back > 0 && back < 1;
}

bool t_pyNetwork::IsTailJP() const {
  // A network without nodes answers true here; otherwise any live, uncovered hanzi arc into N
  // means a full reading ends there.
  if (m_nodes == nullptr) return true;
  for (t_pos pos = GetHeadArcInPos(m_count); *pos != nullptr; pos = GetNextArcInPos(m_count, pos)) {
    const t_arcPy* arc = ArcAt(pos);
    if (!arc->IsRemoved() && arc->IsHzPy() && !arc->IsCovered()) return false;
  }
  return true;
}

bool t_pyNetwork::IsPureTailJp() const {
  // Removed arcs and letter arcs are ignored. Without any live hanzi arc into N the answer stays
  // false.
  if (m_nodes == nullptr) return false;
  bool wellStarted = false;
  for (t_pos pos = GetHeadArcInPos(m_count); *pos != nullptr; pos = GetNextArcInPos(m_count, pos)) {
    const t_arcPy* arc = ArcAt(pos);
    if (arc->IsRemoved() || !arc->IsHzPy()) continue;
    if (!arc->IsCovered()) return false;
    const int start = arc->GetNodeStart();
    if (start == 0 || GetPrFore(start) > 0.965) wellStarted = true;
  }
  return wellStarted;
}

// Arcs only go forward, so one ascending pass settles each node's fewest-arc count. The pass costs
// one step per live arc and needs node N to have a positive forward probability, so a NaN also
// yields INT_MAX.
int t_pyNetwork::CalcLenOfShortPathToEnd() const {
  if (m_nodes == nullptr || !(GetPrFore(m_count) > 0)) return INT_MAX;
  auto* dist = static_cast<int*>(m_heap.Alloc(sizeof(int) * (static_cast<unsigned long>(m_count) + 1)));
  if (dist == nullptr) return INT_MAX;
  for (int i = 0; i <= m_count; ++i) dist[i] = INT_MAX;
  dist[0] = 0;
  for (int i = 0; i < m_count; ++i) {
    if (dist[i] == INT_MAX) continue;
    for (t_pos pos = GetHeadArcOutPos(i); *pos != nullptr; pos = GetNextArcOutPos(i, pos)) {
      const t_arcPy* arc = ArcAt(pos);
      if (arc->IsRemoved()) continue;
      int& d = dist[arc->GetNodeEnd()];
      if (dist[i] + 1 < d) d = dist[i] + 1;
    }
  }
  return dist[m_count];
}

// Each node holds one record per hanzi arc ending there, giving the arc's syllable and the
// cheapest cost of reaching it. Costs start at the syllable's unigram cost for arcs leaving node 0
// and add the bigram cost from the previous syllable at each step. For example, a syllable a with
// unigram cost 100 on arc 0->2, followed on arc 2->4 by b with bigram cost 50 from a, records 150
// at node 4. Nodes no record reaches are skipped.
unsigned t_pyNetwork::CalcFreqToEnd() const {
  if (m_nodes == nullptr) return kNoCost;
  struct t_record {
    int16_t id;
    uint32_t cost;
  };
  auto* lists = static_cast<t_heapLink*>(m_heap.Alloc(sizeof(t_heapLink) * (static_cast<unsigned long>(m_count) + 1)));
  if (lists == nullptr) return kNoCost;
  // The heap hands back raw memory, so each list is constructed in place before use.
  for (int i = 0; i <= m_count; ++i) new (&lists[i]) t_heapLink();

  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  auto push = [&](int node, int16_t id, uint32_t cost) {
    auto* r = static_cast<t_record*>(lists[node].InsertHead(m_heap, sizeof(t_record)));
    if (r != nullptr) *r = t_record{id, cost};
  };
  for (t_pos pos = GetHeadArcOutPos(0); *pos != nullptr; pos = GetNextArcOutPos(0, pos)) {
    const t_arcPy* arc = ArcAt(pos);
    if (arc->IsHzPy())
      push(arc->GetNodeEnd(), static_cast<int16_t>(arc->GetPy()), table.GetUgm(static_cast<int16_t>(arc->GetPy())));
  }
  for (int i = 1; i < m_count; ++i) {
    if (*lists[i].GetHeadPos() == nullptr) continue;
    for (t_pos pos = GetHeadArcOutPos(i); *pos != nullptr; pos = GetNextArcOutPos(i, pos)) {
      const t_arcPy* arc = ArcAt(pos);
      if (!arc->IsHzPy()) continue;
      const auto id = static_cast<int16_t>(arc->GetPy());
      uint32_t best = UINT32_MAX;
      for (auto p = lists[i].GetHeadPos(); *p != nullptr; p = lists[i].GetNextPos(p)) {
        const auto* r = static_cast<const t_record*>(lists[i].GetDataPtr(p));
        const uint32_t cost = r->cost + table.GetBgm(r->id, id);
        if (cost < best) best = cost;
      }
      push(arc->GetNodeEnd(), id, best);
    }
  }
  uint32_t best = UINT32_MAX;
  for (auto p = lists[m_count].GetHeadPos(); *p != nullptr; p = lists[m_count].GetNextPos(p)) {
    const auto* r = static_cast<const t_record*>(lists[m_count].GetDataPtr(p));
    if (r->cost < best) best = r->cost;
  }
  // The answer is the cheapest record at node N, or 80,000 when no hanzi reading spans the whole
  // input.
  return best == UINT32_MAX ? kNoCost : best;
}

// The arrays must hold len + 1 entries. A len smaller than the node count leaves them untouched
// and maxEnd at 0.
void t_pyNetwork::AnalysisNode(bool* starts, bool* ends, char* spans, int& maxEnd, int len) const {
  maxEnd = 0;
  if (m_nodes == nullptr || len < m_count) return;
  for (int i = 0; i < len; ++i) starts[i] = ends[i] = false;
  ends[0] = true;
  starts[len] = true;
  for (int i = 0; i <= len; ++i) spans[i] = 0;

  for (int i = 0; i < m_count; ++i) {
    for (t_pos pos = GetHeadArcOutPos(i); *pos != nullptr; pos = GetNextArcOutPos(i, pos)) {
      const t_arcPy* arc = ArcAt(pos);
      const int e = arc->GetNodeEnd();
      // An arc is solid when it is not covered and either spans two or more keys or is a hanzi
      // syllable ending at len.
      const bool solid = !arc->IsCovered() && (e - i >= 2 || (e == len && arc->IsHzPy()));
      if (!solid) continue;
      starts[i] = true;
      ends[e] = true;
      // Nodes are visited in ascending order, so maxEnd becomes the furthest end of a solid arc
      // that starts at 0 or at the end of an earlier solid arc.
      if (ends[i] && e > maxEnd) maxEnd = e;
      // Keys under a solid arc longer than two keys are marked with its length. For example, an
      // arc 0->3 marks keys 0, 1 and 2 with 3.
      if (e - i > 2)
        for (int j = i; j < e; ++j) spans[j] = static_cast<char>(e - i);
    }
  }
  // Clears the span marks of the two keys before a bare solid end that follows a marked key. It
  // also clears the two keys from a bare solid start that follows an unmarked key.
  for (int i = 1; i < len; ++i) {
    if (ends[i] && spans[i] == 0 && spans[i - 1] > 0 && !starts[i]) {
      spans[i - 1] = 0;
      if (i >= 2) spans[i - 2] = 0;
    } else if (starts[i] && spans[i] > 0 && spans[i - 1] == 0 && !ends[i]) {
      spans[i] = 0;
      if (i + 1 < len) spans[i + 1] = 0;
    }
  }
}

// Node records, list heads included, are copied as they are, so the arcs and their links are then
// reached from both networks.
bool t_pyNetwork::CopyPointerFrom(const t_pyNetwork& src) {
  if (src.m_count < 1 || src.m_nodes == nullptr) return false;
  ResetNodes(src.m_count);
  m_effectNode = src.m_effectNode;
  for (int i = 0; i <= m_count; ++i) m_nodes[i] = src.m_nodes[i];
  return true;
}
