// The syllable-string list of one composition: every run of network
// syllables that spells a dictionary entry, grouped in bundles (same start
// and end) listed by end node, plus the distances that steer the word lattice
// and the sentence search. Lives in the conversion driver; records come from
// its pools. Nodes 0..100 only. One conversion thread.
#pragma once

#include <cstdint>

#include "dict/coreFileFormat.h"
#include "pinyin/i_objectBuffer.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysBundle.h"
#include "pinyin/t_pysDist.h"

class t_pysList {
 public:
  static constexpr int c_maxNodes = t_pysDist::c_nodes;

  t_pysList(int keyCount, i_objectBuffer<t_pysBundle>& bundles, i_objectBuffer<t_pysArc>& arcs);
  t_pysList(const t_pysList&) = delete;
  t_pysList& operator=(const t_pysList&) = delete;

  // Starts a composition of N keys (at most 100): empty tables and pools,
  // flags cleared; the minimum syllable count is kept.
  void clear(int keyCount);

  // An arc counted in the bundle start -> end (made when needed); null when
  // a pool is exhausted or the nodes are out of range.
  t_pysArc* newPysArc(int start, int end);
  void addPysArc(int start, int end, int id, const unsigned char* pys, const unsigned char* ends, float weight,
                 e_dictSource source, int syllables);
  void addSysJpArc(int start, int end, const s_jpData* records, int count, float weight);
  // Unlinks extension-dictionary arcs (and source 0), or every arc not from
  // the system dictionary when bSysOnly; empty bundles go too.
  void KeepOnlyPhraseMaterial(int keyCount, bool bSysOnly);
  void computeDistToEnd();

  int GetN() const { return m_n; }
  t_pysBundle* GetFirstBundle(int end) const { return m_first[end]; }
  t_pysBundle* GetLastBundle(int end) const { return m_last[end]; }
  const t_pysDist& GetDist() const { return m_dist; }
  t_pysDist& GetDist() { return m_dist; }
  // A syllable string exists when the bundle pool handed out any bundle.
  bool HasPys() const { return m_bundles.Used() > 0; }

  // One single-syllable run spans the whole input.
  bool bSingle() const { return m_bSingle; }
  // A whole-input run reads with a weight above 0.99.
  bool hasQuanPin() const { return m_hasQuanPin; }
  void SetPyLenMin(int syllables) { m_pyLenMin = syllables; }
  int GetPyLenMin() const { return m_pyLenMin; }

  // 0 for weights >= 0.8, 1966 for <= 0.000001, else ln(w) / ln(0.993).
  static int16_t LogPrKey(float weight);

 private:
  // From-begin counts and syllables through start plus this run.
  void UpdateDistances(int start, int end, int pyLength);
  bool InRange(int start, int end) const { return start >= 0 && start < end && end <= m_n; }

  int32_t m_n = 0;
  i_objectBuffer<t_pysBundle>& m_bundles;
  i_objectBuffer<t_pysArc>& m_arcs;
  t_pysBundle* m_first[c_maxNodes];
  t_pysBundle* m_last[c_maxNodes];
  t_pysDist m_dist;
  bool m_bSingle = false;
  bool m_hasQuanPin = false;
  int32_t m_pyLenMin = 0;
};
