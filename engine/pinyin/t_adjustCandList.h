// t_adjustCandList: the edits the input adjuster has accepted so far, best
// first, with the rules that decide whether a new edit joins, replaces or is
// rejected, and the final choice among them. Each record owns the network
// built for its letters; a rejected or displaced record is released at once.
// Belongs to one t_inputAdjuster; conversion thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pinyin/n_adjustType.h"
#include "pinyin/t_pyNetNormalMaker.h"

class t_adjustCandList {
 public:
  // One tried edit.
  struct t_candiInfo {
    char16_t* letters = nullptr;  // edited letters, zero-terminated, in the heap
    int count = 0;
    e_adjustType type = adjNone;
    int pos = 0;                                // where the edit was made
    std::unique_ptr<t_pyNetNormalMaker> maker;  // the network of the letters
    int shortPath = 0;                          // arcs of its shortest reading
    double pr = 0;                              // forward probability at its end
  };

  // The typed letters' forward probability and shortest reading.
  t_adjustCandList(double typedPr, int typedShortPath) : m_typedPr(typedPr), m_typedShortPath(typedShortPath) {}

  // Judges the edit against the typed letters and the best edit so far;
  // true when it was kept.
  bool Offer(t_candiInfo&& cand);
  // Whether Offer would keep the edit; only its pr, shortPath and type are
  // read, so the network can be built after a yes.
  bool WouldKeep(const t_candiInfo& cand) const { return Judge(cand) != vReject; }

  // The edit to use, or null: the cheapest by cost (the earlier on a tie);
  // with cautious, only when it saves c_cautiousCostGain on typedCost.
  const t_candiInfo* GetBest(unsigned typedCost, bool cautious,
                             const std::function<unsigned(const t_candiInfo&)>& cost) const;

  // The typed letters' forward probability: an edit must end above it.
  double TypedPr() const { return m_typedPr; }
  int Count() const { return static_cast<int>(m_cands.size()); }
  const t_candiInfo& At(int i) const { return m_cands[static_cast<size_t>(i)]; }
  bool IsHighLevel() const { return m_highLevel; }

  static constexpr double c_prMargin = 0.18;
  static constexpr unsigned c_cautiousCostGain = 18;

 private:
  enum e_verdict { vReject, vInsert, vReplace, vReplaceHigh };
  e_verdict Judge(const t_candiInfo& cand) const;
  void ReplaceAll(t_candiInfo&& cand);

  double m_typedPr;
  int m_typedShortPath;
  bool m_highLevel = false;
  std::vector<t_candiInfo> m_cands;
};
