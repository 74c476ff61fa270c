// Fills the word lattice one end node at a time from the syllable-string
// bundles that end there, drawing each bundle's best words through the word
// extractors; also feeds the person-name list. A stack object of one
// conversion pass, under the caller's lock.
#pragma once

#include <cstdint>

#include "pinyin/t_wordList.h"

class t_gramInfo;
class t_heap;
class t_lockerMemSharable;
class t_pysList;
class t_usrFreqer;
struct t_pysBundle;

class t_wordListMaker {
 public:
  t_wordListMaker(t_lockerMemSharable& lock, t_heap& heap, t_wordList& wordList, t_pysList& pysList,
                  t_usrFreqer& freqer);

  void setGramInfo(const t_gramInfo* gramInfo) { m_gramInfo = gramInfo; }
  // Names are made only when the shortest reading of the input has at most
  // four syllables.
  void setBMakeName(bool makeName);
  bool GetBMakeName() const { return m_bMakeName; }

  // Adds the words of every usable bundle ending at end; bLast tells that
  // end is the last node.
  void fillWord(int end, bool bLast);
  // Adds the name-bearing system words of every usable bundle ending at end.
  void fillName(int end, bool bLast);

 private:
  // Whether a bundle lies on a reading at most maxExcess words longer than
  // the shortest, and is no whole-input run at the last node.
  bool usable(const t_pysBundle& bundle, bool bLast, int maxExcess) const;
  t_wordArc* addArc(t_pysArc* arc, int wordId, int gramId, int16_t cost, int end, bool bLast);
  // Adds the surnames of a bundle at the start of the input that are not
  // among the drawn system words (drawn: their drawnCount indexes).
  void addSurnames(const t_pysBundle& bundle, int end, bool bLast, const int* drawn, int drawnCount);

  // Words drawn from a bundle of fewer than four arcs; named words of a
  // bundle read for its surnames; the name class of a surname.
  static constexpr int kMostDrawn = 20;
  static constexpr int kSurnamesDrawn = 60;
  static constexpr uint32_t kSurnameClass = 2;

  t_heap& m_heap;
  t_lockerMemSharable& m_lock;
  t_wordList& m_wordList;
  t_pysList& m_pysList;
  t_usrFreqer& m_freqer;
  const t_gramInfo* m_gramInfo = nullptr;
  bool m_bMakeName = false;
};
