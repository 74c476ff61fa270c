// The syllable network of one composition: nodes are the positions between
// keys (0 before the first, N after the last), arcs read a run of keys as one
// pinyin id. Arcs and list links live in the conversion heap; the network owns
// only its node array. Built and read by the one conversion thread.
#pragma once

#include <cstdint>
#include <memory>

#include "base/t_heap.h"

class t_lockerMemSharable;

class t_pyNetwork {
 public:
  // One reading of keys start..end as a pinyin id; shared by the out-list of
  // its start node and the in-list of its end node.
  class t_arcPy {
   public:
    void Init(int start, int end, int keyCount, int pinyinId, float weight, bool covered);
    int GetNodeStart() const { return m_start; }
    int GetNodeEnd() const { return m_end; }
    // Keys the reading spans, apostrophes closing it not counted.
    int GetPyLen() const { return m_keyCount; }
    int GetPy() const { return m_py; }
    float GetPr() const { return m_weight; }
    bool IsCovered() const { return m_covered; }
    bool IsRemoved() const { return m_removed; }
    void SetRemove() { m_removed = true; }
    // A hanzi syllable (ids 0..412) rather than a letter.
    bool IsHzPy() const;

   private:
    int32_t m_start = 0;
    int32_t m_end = 0;
    int32_t m_keyCount = 0;
    int16_t m_py = -1;
    float m_weight = 0;
    bool m_covered = false;
    bool m_removed = false;
  };

  // A position between keys: its probabilities and its two arc lists, whose
  // links each carry a pointer to the arc.
  class t_node {
   public:
    int GetStart() const { return m_start; }
    void SetStart(int start) { m_start = start; }
    double GetPrFore() const { return m_prFore; }
    void SetPrFore(double pr) { m_prFore = pr; }
    double GetPrBack() const { return m_prBack; }
    void SetPrBack(double pr) { m_prBack = pr; }
    // Link the arc at the head of the list; false (nothing linked) when the
    // heap cannot supply the link.
    bool AddArcOut(t_heap& heap, t_arcPy* arc) { return Push(heap, m_out, arc); }
    bool AddArcIn(t_heap& heap, t_arcPy* arc) { return Push(heap, m_in, arc); }
    t_heapLink& ArcsOut() { return m_out; }
    t_heapLink& ArcsIn() { return m_in; }
    t_heapLink::t_constPos OutHead() const { return m_out.GetHeadPos(); }
    t_heapLink::t_constPos InHead() const { return m_in.GetHeadPos(); }

   private:
    static bool Push(t_heap& heap, t_heapLink& list, t_arcPy* arc);

    int32_t m_start = -1;
    double m_prFore = 0;
    double m_prBack = 0;
    t_heapLink m_out;
    t_heapLink m_in;
  };

  // A position in an arc list: the address of a link word. The list ends at
  // a position whose link is null.
  using t_pos = t_heapLink::t_constPos;

  // N + 1 fresh nodes; the keys and the lock are not kept.
  t_pyNetwork(t_heap& heap, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount);
  // No nodes, count 0 (filled later by a copy or a reader).
  explicit t_pyNetwork(t_heap& heap);
  ~t_pyNetwork() = default;
  t_pyNetwork(const t_pyNetwork&) = delete;
  t_pyNetwork& operator=(const t_pyNetwork&) = delete;

  t_heap& GetHeap() const { return m_heap; }

  int CountNode() const { return m_count; }
  int CountEffectNode() const { return m_effectNode; }
  int GetStart(int i) const { return m_nodes[i].GetStart(); }
  void SetStart(int i, int start) { m_nodes[i].SetStart(start); }
  double GetPrFore(int i) const { return m_nodes[i].GetPrFore(); }
  void SetPrFore(int i, double pr) { m_nodes[i].SetPrFore(pr); }
  double GetPrBack(int i) const { return m_nodes[i].GetPrBack(); }
  void SetPrBack(int i, double pr) { m_nodes[i].SetPrBack(pr); }
  t_node& GetNode(int i) { return m_nodes[i]; }

  // A new arc start -> end linked into both lists; null when the nodes are
  // not 0 <= start < end <= N or the heap cannot supply it.
  t_arcPy* AddArc(int start, int end, int keyCount, int pinyinId, float weight, bool covered);

  // Traversal of node i's out- and in-lists.
  t_pos GetHeadArcOutPos(int i) const { return m_nodes[i].OutHead(); }
  t_pos GetHeadArcInPos(int i) const { return m_nodes[i].InHead(); }
  t_pos GetNextArcOutPos(int, t_pos pos) const { return static_cast<t_pos>(*pos); }
  t_pos GetNextArcInPos(int, t_pos pos) const { return static_cast<t_pos>(*pos); }
  // The arc at pos, null at the end of the list.
  t_arcPy* GetArcOut(int, t_pos pos) const { return ArcAt(pos); }
  t_arcPy* GetArcIn(int, t_pos pos) const { return ArcAt(pos); }
  // Unlinks the arc at pos; pos then holds the following arc.
  void RemoveArcOut(int i, t_pos pos);
  void RemoveArcIn(int i, t_pos pos);

  static int GetNodeStart(const t_arcPy* arc) { return arc->GetNodeStart(); }
  static int GetNodeEnd(const t_arcPy* arc) { return arc->GetNodeEnd(); }
  static int GetPy(const t_arcPy* arc) { return arc->GetPy(); }
  static float GetPr(const t_arcPy* arc) { return arc->GetPr(); }
  static bool IsCovered(const t_arcPy* arc) { return arc->IsCovered(); }
  static bool IsRemoved(const t_arcPy* arc) { return arc->IsRemoved(); }
  static void SetRemove(t_arcPy* arc) { arc->SetRemove(); }

  // Backward probabilities and the effect node; tolerant mode seeds every
  // node with a decaying value instead of 0.
  void CalcPrBack(bool bTolerant);
  // A letter arc i -> i+1 for every lower-case key.
  void InsertEngPyArc(const char16_t* keys, int keyCount);

  // The input ends in abbreviated syllables: at pos (0 <= N - pos <= 2 and a
  // backward probability strictly between 0 and 1), at node N (no full
  // hanzi reading ends there), or purely (every hanzi reading ending at N is
  // abbreviated and one of them starts at 0 or at a well-reached node).
  bool IsTailJP(int pos) const;
  bool IsTailJP() const;
  bool IsPureTailJp() const;

  // Fewest arcs from node 0 to node N; INT_MAX when none.
  int CalcLenOfShortPathToEnd() const;
  // Cheapest syllable unigram/bigram cost of a reading of the whole input;
  // 80,000 when there is none.
  unsigned CalcFreqToEnd() const;
  // Marks the starts, ends and long spans of solid arcs for the input
  // correction; the arrays hold len + 1 entries.
  void AnalysisNode(bool* starts, bool* ends, char* spans, int& maxEnd, int len) const;

  // Takes over src's count, effect node and node records (the arcs are then
  // shared); false when src has no keys or no nodes.
  bool CopyPointerFrom(const t_pyNetwork& src);

  // Replaces the nodes by N + 1 fresh ones (used by the readers); a
  // negative N leaves the network empty (no nodes, count 0).
  void ResetNodes(int keyCount);

 private:
  static t_arcPy* ArcAt(t_pos pos);

  t_heap& m_heap;
  std::unique_ptr<t_node[]> m_nodes;
  int32_t m_count = 0;
  int32_t m_effectNode = -1;
};
