// Draws the best words of one bundle of the syllable-string list for the
// word lattice, cheapest first: system, jianpin and user words (the
// cheapest of each arc held, an arc's list advanced only when its word was
// taken). A stack object of one conversion, under the caller's lock.
#pragma once

#include "pinyin/t_wordStream.h"

class t_lockerMemSharable;
class t_extDict_ng;
class t_usrDict;
class t_usrFreqer;

class t_wordExtractor final : public t_wordStream {
 public:
  t_wordExtractor(t_lockerMemSharable& lock, int wanted, const t_pysBundle& bundle, t_heap& heap, t_usrFreqer& freqer);

  // Kept for the interface; there is nothing to refill.
  void popNewSysDict() {}

 private:
  void initTopPyss();
  bool buildSys(t_pysArc* arc, t_wordInPys& w);
  bool buildJp(t_pysArc* arc, t_wordInPys& w);
  bool buildUsr(t_pysArc* arc, t_wordInPys& w);
  bool buildExt(t_pysArc* arc, t_wordInPys& w);
  bool Advance(t_wordInPys& top) override;

  const t_sysDict& m_sysDict;
  t_usrDict* m_usrDict;
  const t_extDict_ng& m_extDict;
  t_lockerMemSharable& m_lock;
  t_usrFreqer& m_freqer;
};
