// t_inputAdjuster: corrects a mistyped composition by one letter edit
// (transposition, substitution, insertion or deletion). Edits are screened
// by letter trigrams, then judged by the syllable network of the edited
// letters against that of the typed ones; an edit's network is measured
// first and built only when the candidate list keeps the edit. Lives for one
// AdjustInput call on the conversion thread, under the caller's shared-memory
// lock; its strings come from the conversion heap, its candidate networks
// are released with it.
#pragma once

#include <cstdint>

#include "base/t_heap.h"
#include "pinyin/n_adjustType.h"
#include "pinyin/t_adjustCandList.h"
#include "pinyin/t_keyMapCache.h"
#include "pinyin/t_pyNetByCopy.h"
#include "pinyin/t_pyNetNormalMaker.h"

class t_arrayWord;
class t_candEntry;
class t_lockerMemSharable;

class t_inputAdjuster {
 public:
  // Letters this close to an apostrophe are never edited.
  static constexpr int c_apostropheGuard = 2;

  // Whether the driver should try to correct the first len keys: the network
  // of the typed keys, the candidate list so far and whether the sentence
  // pass found a valid bigram sentence. The first two flags are not used.
  static bool NeedAdjustInput(bool, bool, const t_pyNetwork& net, int len, const t_arrayWord& list, bool wordFlag,
                              bool& cautious);
  // The best correction of letters: the corrected letters (in the heap), a
  // copy of their network, the offset that maps positions back (+pos for a
  // deletion, -pos for an insertion, 0 otherwise) and the kind. False with
  // outOffset 0 when there is none.
  static bool AdjustInput(t_heap& heap, t_lockerMemSharable& lock, const char16_t* letters, int len,
                          const t_pyNetwork& net, bool cautious, char16_t*& outLetters, t_pyNetByCopy& outNet,
                          int& outOffset, e_adjustType& outType);
  // Maps the segment ends of the list's ranked entries back onto the typed
  // letters for a non-zero offset.
  static void AdjustSegsForVirtualKey(t_heap& heap, t_arrayWord& list, int offset);
  // Every segment end at or above pos moves up (down) by one; an entry that
  // changed takes the new ends and covers one key more (fewer).
  static void InsertVirtualToSegs(t_heap& heap, int pos, int count, t_candEntry** entries);
  static void DeleteVirtualInSegs(t_heap& heap, int pos, int count, t_candEntry** entries);

  // 2 when b follows a inside a syllable, 1 when a ends one and b begins
  // one, else 0; letters outside a..z give 0.
  static int NeiLevel(char16_t a, char16_t b);

  t_inputAdjuster(t_heap& heap, t_lockerMemSharable& lock, const char16_t* letters, int len, const t_pyNetwork& net,
                  bool cautious);
  t_inputAdjuster(const t_inputAdjuster&) = delete;
  t_inputAdjuster& operator=(const t_inputAdjuster&) = delete;

  // Marks syllable starts, ends and protected letters; false when the heap
  // or the pinyin table is missing.
  bool PreAnalysis();
  // Tries the edits around the first invalid trigram (everywhere when there
  // is none); true when one was accepted.
  bool MakeBestTgmAdjust();
  // The chosen edit, or null.
  const t_adjustCandList::t_candiInfo* GetBestTgmAdjust() const;
  // Position of the first invalid trigram outside protected letters and
  // apostrophes, 0 when there is none.
  int FindInvalidLetterPosByTgm() const;
  const t_adjustCandList& GetCandList() const { return m_cands; }

 private:
  using t_candiInfo = t_adjustCandList::t_candiInfo;

  // Tries edits at the unprotected positions from..to; returns the number of
  // accepted candidates.
  int MakeAdjustByTgm(int from, int to);
  // The typed letter at i, 0 outside the letters.
  char16_t At(int i) const { return i >= 0 && i < m_len ? m_letters[i] : 0; }
  // A trigram test where a missing letter (0) passes.
  static bool ValidWhereExists(char16_t a, char16_t b, char16_t c);
  bool IsProtected(int i) const { return m_protect[i] >= 1; }
  void Protect(int i) {
    if (i >= 0 && i < m_len) m_protect[i] = 1;
  }
  void TryTra(int j);
  void TrySub(int j, char16_t letter);
  void TryIns(int j, char16_t letter);
  void TryDel(int j);
  // Copies the typed letters with one edit into the heap: count letters,
  // the span at `at` of `drop` typed letters replaced by `put`.
  char16_t* EditedCopy(int at, int drop, const char16_t* put, int putCount, int count);
  void Offer(char16_t* letters, int count, e_adjustType type, int pos);
  static bool BuildNeighbourTable();

  t_heap& m_heap;
  t_lockerMemSharable& m_lock;
  const char16_t* m_letters;
  int m_len;
  const t_pyNetwork& m_net;
  int m_typedShortPath;
  bool* m_starts = nullptr;
  bool* m_ends = nullptr;
  char* m_protect = nullptr;
  int m_maxEnd = 0;
  bool m_cautious;
  t_adjustCandList m_cands;
  // The edits share most of their keys: each is looked up once, and each
  // edit's measure resumes from the typed letters' pass near the edit.
  t_keyMapCache m_keyCache;
  t_pyNetNormalMaker::t_strictPass m_typedPass;
  bool m_typedRecorded = false;

  static bool s_aabLetterNeighbor[27][27];
  static bool s_bEverGetNeighbor;
};
