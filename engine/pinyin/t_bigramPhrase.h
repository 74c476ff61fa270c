// The bigram sentence search over the word lattice: node by node it links
// every word arc to its cheapest predecessor under the bigram model, keeps a
// second and a third sentence at the last node, and reads a sentence back as
// pinyin, segment ends and text. A stack object of one conversion pass,
// under the caller's lock; it writes into the arcs of the word list.
#pragma once

#include <cstdint>

#include "pinyin/t_wordList.h"

class t_gramInfo;
class t_lockerMemSharable;
class t_pysDist;

class t_bigramPhrase {
 public:
  // Capacity in bytes of each lstring that fillPaths appends to.
  static constexpr int c_pathBytes = 512;

  t_bigramPhrase(t_wordList& wordList, const t_gramInfo& gramInfo, t_lockerMemSharable& lock);

  void setUseSec(bool use) { m_bUseSecond = use; }
  void setUseThi(bool use) {
    m_bUseThird = use;
    m_bUseSecond = m_bUseSecond || use;
  }
  // A two-word reading of the whole input had a bigram in the model.
  bool bigramValid() const { return m_bBigramValid; }
  int GetEvaluations() const { return m_evaluations; }

  // One step of the search: every word arc ending at end gets its best
  // predecessor and path cost. The distances are not used.
  void compute2gram(int end, const t_pysDist& dist);

  // Appends the sentence that ends with arc, first word first, to the three
  // lstrings (c_pathBytes each) and adds up its statistics. Returns 0.
  int fillPaths(const t_wordArc* arc, unsigned char* pys, unsigned char* segs, unsigned char* text, float& hits,
                float& words, float& transitions, float& unigrams, float& costs, float& singlePairs, int& flags);

  // Segment ends of a jianpin word at start covering keys keys.
  const unsigned char* GetLstrSegForJp(int start, int keys, int syllables);

  // The cost of cur following prev: cur's own cost, the pair's change of it
  // (or the back-off) and the pattern adjustment; the parts are stored in
  // cur. mark is the stored pair's flag
  // bit; flags gather the rating's notes.
  static int gramRate(const t_gramInfo& model, const t_wordArc& prev, t_wordArc& cur, bool& mark, bool& found,
                      int& flags, int& position, int limit);

 private:
  t_wordList& m_wordList;
  const t_gramInfo& m_gramInfo;
  t_lockerMemSharable& m_lock;
  int32_t m_evaluations = 0;
  bool m_bUseSecond = false;
  bool m_bUseThird = false;
  bool m_bBigramValid = false;
  // Three segment lstrings for jianpin words: (start+1), (start+2),
  // (start+1, start+2).
  unsigned char m_segOne[4] = {};
  unsigned char m_segTwo[4] = {};
  unsigned char m_segBoth[6] = {};
  int32_t m_cachedStart = -1;
};
