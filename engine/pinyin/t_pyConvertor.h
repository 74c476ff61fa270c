// t_pyConvertor: the conversion driver. One call of convert turns a
// composition into one page of ranked candidates, running every candidate
// source in a fixed order (English fill, custom phrases, fix-first word,
// dictionary words over the syllable network, sentences and names, the
// cloud request, the corrected input, quick input), then adds pinyin tips.
// The driver is itself the conversion heap: everything a conversion makes
// lives there until clearHeap. One process-wide instance (g_pyConvertor),
// used by the engine facade on its converting thread; not re-entrant.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "dict/t_candEntry.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/i_pyPassRunner.h"
#include "pinyin/t_convertPyParams.h"
#include "pinyin/t_entryDecorator.h"
#include "pinyin/t_nameArc.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysBundle.h"
#include "pinyin/t_pysHeap.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_splitZiQueryResult.h"
#include "pinyin/t_wordArc.h"
#include "pinyin/t_wordList.h"

class i_candidateFilter;
class t_arrayWord;
class t_bigramPhrase;
class t_entryLoader;
class t_gramAdaptor;
class t_lockerMemSharable;
class t_nameCandMaker;
class t_pyNetwork;
class t_pysListMaker;
struct t_cloudJudgeResult;
struct t_cloudParams;

class t_pyConvertor : public t_heap, private i_pyPassRunner {
 public:
  // Usable bytes of one heap block (128 KiB with the block header).
  static constexpr unsigned long c_blockBytes = 131064;
  // Longest composition converted; later keys are left as typed.
  static constexpr int c_maxConvert = 100;
  static constexpr int c_maxLongWords = 20;

  t_pyConvertor();
  t_pyConvertor(const t_pyConvertor&) = delete;
  t_pyConvertor& operator=(const t_pyConvertor&) = delete;

  // Writes the candidates at places skip .. skip + max - 1 into out[0..n-1]
  // and returns n. cloud, verdict and split may be null. adjustMask tells
  // which returned candidate came from a corrected composition (0: none).
  int convert(t_error& err, t_convertPyParams& params, t_candEntry** out, int skip, int max, const t_cloudParams* cloud,
              t_cloudJudgeResult* verdict, t_splitZiQueryResult* split, uint16_t& adjustMask);

  // The person-name mode: name candidates only, written like convert's.
  int convertName(t_error& err, t_convertPyParams& params, t_candEntry** out, int skip, int max);

  void setLongWordParam(bool enable, int position, int count, int gate);
  void setScript(bool on) { m_bScript = on; }
  // The filter stays in force for later conversions until set again.
  void setHanziSet(i_candidateFilter* filter) { m_pHanziSet = filter; }
  void reset();
  // Invalidates every entry returned so far.
  void clearHeap() { Clear(); }
  t_heap& getHeap() { return *this; }
  void ClearUserFreq() { m_usrFreqer.Clear(); }
  bool needNameTip() const { return m_bNeedNameTip; }
  bool hasName() const { return m_bHasName; }
  // Corrected-input attempts of the process.
  static int GetTryAdjustNum();

  // The composition-itself entry for the first length characters of text;
  // false when the heap is exhausted.
  bool MakeEntrySameAsComp(t_candEntry*& entry, const char16_t* text, int length);

  // -1 at or below low, 1 at or above high, linear in between.
  static float SvmRegularize(float low, float high, float x);
  // Probability that a primary sentence is wrong, from its six normalised
  // path statistics (hits, words per character, transitions, unigrams,
  // costs, single pairs).
  static float LRGrade(float hits, float wordsPerChar, float transitions, float unigrams, float costs,
                       float singlePairs);

  int16_t GetPrimaryFreq() const { return m_primaryFreq; }

 private:
  // Pure-pinyin pass: syllable strings from every dictionary, their words,
  // the leading-capitals candidate and the long-word predictions.
  void convertPurePy(t_lockerMemSharable& lock, const t_convertPyParams& params, const t_pyNetwork& net,
                     t_pysList& list, t_entryLoader& loader, t_arrayWord& cands, t_splitZiQueryResult* split);
  // Sentence pass over the first `length` keys.
  void makePurePhrase(t_lockerMemSharable& lock, t_pysList& list, t_pysListMaker& maker,
                      const t_convertPyParams& params, int length, bool whole, bool& bigramValid, bool& moreSentences,
                      t_arrayWord& cands, bool* verdictFlag);
  void fillPrimaryEntry(t_arrayWord& cands, int length, t_bigramPhrase& phrase, const t_convertPyParams& params,
                        bool* verdictFlag);
  void fillMorePhrasesEntry(t_arrayWord& cands, int length, t_bigramPhrase& phrase);
  void fillWordSameAsComp(t_arrayWord& cands, const t_convertPyParams& params);
  // The best name of the lattice, when it competes with the primary sentence.
  void fillBestName(t_arrayWord& cands, int length, bool whole, bool bigramValid);
  bool SurnameForFirstCharacter(const t_nameEntry& name) const;
  // The name-candidate builder over this driver's heap, lists and settings.
  t_nameCandMaker NameMaker();

  // The passes the corrected-input pass runs again on a corrected composition.
  void RunPurePy(t_lockerMemSharable& lock, const t_convertPyParams& params, const t_pyNetwork& net, t_pysList& list,
                 t_entryLoader& loader, t_arrayWord& cands) override;
  void RunPhrase(t_lockerMemSharable& lock, t_pysList& list, t_pysListMaker& maker, const t_convertPyParams& params,
                 int length, t_arrayWord& cands) override;

  // The steps of convert that place the English fill and run the sentences.
  void AddCapitalsEntry(const char16_t* input, t_entryLoader& loader, const t_pysList& list, t_arrayWord& cands);
  void AddLongWords(t_arrayWord& longList, t_arrayWord& cands);
  // A sentence entry of the path text; null when the heap is exhausted.
  t_candEntry* MakeSentenceEntry(const unsigned char* pys, const unsigned char* segs, const unsigned char* text,
                                 int cComp, int cost, const t_wordArc* last);
  // Three zero-length lstrings of t_bigramPhrase::c_pathBytes; false when
  // the heap is exhausted.
  bool TakePathBuffers(unsigned char*& pys, unsigned char*& segs, unsigned char*& text);
  // The sentence ending with `last` whose word before it is `prev`.
  bool BuildSentence(t_bigramPhrase& phrase, t_wordArc* last, t_wordArc* prev, unsigned char*& pys,
                     unsigned char*& segs, unsigned char*& text);
  // "prefix" + body as a heap string; null while labels are off.
  const char16_t* Label(const char16_t* prefix, const char* body);
  void AddDecorated(t_arrayWord& cands, t_candEntry* entry);

  bool m_bLongWord = false;
  int32_t m_nLongWordPos = 2;
  int32_t m_nMaxLongWord = 2;
  int32_t m_nLongWordNumGate = 4;
  i_candidateFilter* m_pHanziSet = nullptr;
  t_pysHeap<t_pysBundle> m_bundleHeap;
  t_pysHeap<t_pysArc> m_pysArcHeap;
  t_pysHeap<t_wordArc> m_wordArcHeap;
  t_pysHeap<t_nameArc> m_nameArcHeap;
  t_pysList m_pysList;
  t_wordList m_wordList;
  t_candEntry* m_longWords[c_maxLongWords] = {};
  t_usrFreqer m_usrFreqer;
  t_candEntry m_capsEntry;
  float m_fGradeGate = 0.5f;
  int8_t m_cGradeMaxLen = 12;
  bool m_bScript = false;
  int16_t m_primaryFreq = 2000;
  // The text of the primary sentence of this conversion, or null.
  const unsigned char* m_primaryText = nullptr;
  // The syllables of that sentence's first word (0 while there is none).
  int32_t m_primaryFirstSyllables = 0;
  bool m_bNeedNameTip = false;
  bool m_bHasName = false;
  t_entryDecorator m_decorator;
};

extern t_pyConvertor g_pyConvertor;
