// i_pyPassRunner: the two passes of the conversion driver that the
// corrected-input pass runs again on a corrected composition: the
// pure-pinyin pass and the sentence pass. The driver implements it; the
// corrected-input pass borrows it for one call. Conversion thread only.
#pragma once

class t_arrayWord;
class t_entryLoader;
class t_lockerMemSharable;
class t_pyNetwork;
class t_pysList;
class t_pysListMaker;
struct t_convertPyParams;

class i_pyPassRunner {
 public:
  // The pure-pinyin pass over net into list and cands, without a
  // split-character result.
  virtual void RunPurePy(t_lockerMemSharable& lock, const t_convertPyParams& params, const t_pyNetwork& net,
                         t_pysList& list, t_entryLoader& loader, t_arrayWord& cands) = 0;
  // The sentence pass over the first length keys, not whole, with the
  // more-sentences flag clear on entry and no verdict.
  virtual void RunPhrase(t_lockerMemSharable& lock, t_pysList& list, t_pysListMaker& maker,
                         const t_convertPyParams& params, int length, t_arrayWord& cands) = 0;

 protected:
  ~i_pyPassRunner() = default;
};
