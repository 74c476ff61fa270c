/*
 * Builds and prunes the bundle chains. newPysArc groups arcs by (start, end) in per-end chains
 * kept in step by m_first and m_last. The add methods fill an arc and update the from-begin
 * distances. KeepOnlyPhraseMaterial unlinks unwanted arcs, and computeDistToEnd then works
 * backward from the last end.
 */
#include "pinyin/t_pysList.h"

#include <algorithm>
#include <cmath>
#include <iterator>

t_pysList::t_pysList(int keyCount, i_objectBuffer<t_pysBundle>& bundles, i_objectBuffer<t_pysArc>& arcs)
    : m_bundles(bundles), m_arcs(arcs) {
  clear(keyCount);
}

void t_pysList::clear(int keyCount) {
  // Capping at c_maxNodes - 1 keeps node m_n a valid index into the 101-entry tables.
  m_n = std::clamp(keyCount, 0, c_maxNodes - 1);
  std::fill(std::begin(m_first), std::end(m_first), nullptr);
  std::fill(std::begin(m_last), std::end(m_last), nullptr);
  m_bSingle = false;
  m_hasQuanPin = false;
  m_bundles.Clear();
  m_arcs.Clear();
  m_dist.clear();
}

int16_t t_pysList::LogPrKey(float weight) {
  if (weight >= 0.8f) return 0;
  if (weight <= 0.000001f) return 1966;
  // E.g. weight 0.5 gives -0.693 / -0.00702, which truncates to 98.
  return static_cast<int16_t>(std::log(static_cast<double>(weight)) / std::log(0.993));
}

t_pysArc* t_pysList::newPysArc(int start, int end) {
  if (!InRange(start, end)) return nullptr;
  t_pysArc* arc = m_arcs.ConsumeNew();
  if (arc == nullptr) return nullptr;
  *arc = t_pysArc{};
  arc->m_start = start;
  arc->m_end = end;
  t_pysBundle* last = m_last[end];
  // Only the newest bundle of this end is checked. An earlier bundle with the same start is not
  // reused.
  if (last != nullptr && last->m_start == start) {
    ++last->m_count;
    arc->m_next = last->m_arcs;
    last->m_arcs = arc;
    return arc;
  }
  t_pysBundle* bundle = m_bundles.ConsumeNew();
  if (bundle == nullptr) return nullptr;
  *bundle = t_pysBundle{start, end, nullptr, arc, 1};
  if (last != nullptr)
    last->m_next = bundle;
  else
    m_first[end] = bundle;
  m_last[end] = bundle;
  return arc;
}

void t_pysList::UpdateDistances(int start, int end, int pyLength) {
  // E.g. if start is reached in 2 bundles, end gets a candidate of 3. A run from node 0 counts 1.
  m_dist.setFromBegin(end, start == 0 ? 1 : m_dist.m_fromBegin[start] + 1);
  m_dist.setPyLengthFromBegin(end, start == 0 ? pyLength : pyLength + m_dist.m_pyLenFromBegin[start]);
}

void t_pysList::addPysArc(int start, int end, int id, const unsigned char* pys, const unsigned char* ends, float weight,
                          e_dictSource source, int syllables) {
  // Runs shorter than the minimum set by SetPyLenMin are dropped.
  if (syllables < m_pyLenMin) return;
  t_pysArc* arc = newPysArc(start, end);
  if (arc == nullptr) return;
  arc->m_id = id;
  arc->m_pys = pys;
  arc->m_ends = ends;
  arc->m_weight = weight;
  arc->m_source = source;
  arc->m_syllables = syllables;
  if (end == m_n && start == 0) {
    if (syllables == 1) m_bSingle = true;
    if (weight > 0.99f) m_hasQuanPin = true;
  }
  // Only system, extension and user arcs get a log weight and move the distances. Other sources,
  // such as address data, do not.
  if (source == kDictSourceSys || source == kDictSourceExt || source == kDictSourceUsr) {
    arc->m_logWeight = LogPrKey(weight);
    UpdateDistances(start, end, syllables);
  }
}

void t_pysList::addSysJpArc(int start, int end, const s_jpData* records, int count, float weight) {
  t_pysArc* arc = newPysArc(start, end);
  if (arc == nullptr) return;
  arc->m_source = kDictSourceSysJp;
  arc->m_pys = reinterpret_cast<const unsigned char*>(records);
  arc->m_weight = weight;
  arc->m_logWeight = LogPrKey(weight);
  arc->m_syllables = count;
  UpdateDistances(start, end, end - start);
}

void t_pysList::KeepOnlyPhraseMaterial(int keyCount, bool bSysOnly) {
  const int n = std::min(keyCount, m_n);
  auto drop = [bSysOnly](const t_pysArc* arc) {
    if (arc->m_source == kDictSourceNone || arc->m_source == kDictSourceExt) return true;
    return bSysOnly && arc->m_source != kDictSourceSys;
  };
  for (int end = n; end >= 1; --end) {
    t_pysBundle** link = &m_first[end];
    t_pysBundle* kept = nullptr;
    while (*link != nullptr) {
      t_pysBundle* bundle = *link;
      // Unlinking through a pointer to the link removes an arc without needing a previous pointer.
      // The records stay in the pool.
      for (t_pysArc** a = &bundle->m_arcs; *a != nullptr;) {
        if (drop(*a))
          *a = (*a)->m_next;
        else
          a = &(*a)->m_next;
      }
      if (bundle->m_arcs == nullptr) {
        *link = bundle->m_next;
      } else {
        kept = bundle;
        link = &bundle->m_next;
      }
    }
    // The last surviving bundle, or null, becomes m_last, so that later newPysArc calls append to
    // the right bundle.
    m_last[end] = kept;
  }
}

void t_pysList::computeDistToEnd() {
  // Bundles run from lower to higher nodes. Going down from the last end, each node's m_toEnd is
  // therefore final before it is pushed to the starts of the bundles ending there.
  for (int a = m_dist.m_lastEnd; a >= 0; --a) {
    if (m_dist.noWayToEnd(a)) continue;
    for (const t_pysBundle* b = m_first[a]; b != nullptr; b = b->m_next) {
      int32_t& toEnd = m_dist.m_toEnd[b->m_start];
      if (toEnd == 0 || m_dist.m_toEnd[a] + 1 < toEnd) toEnd = m_dist.m_toEnd[a] + 1;
    }
  }
}
