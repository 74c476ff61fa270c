// t_entryLoader: turns the dictionary runs of the syllable-string list into
// scored candidates of the candidate list. System, user, address and system
// jianpin runs are looked up word by word, ranked on the list's scales, and
// raised when they continue the previously committed word or form a known
// bigram with it; predicted longer words and name parts are loaded too.
// Made by the conversion driver for one pass, on its stack; every record it
// makes lives in the conversion's arena. Runs under the caller's
// shared-memory lock on the converting thread; not re-entrant.
#pragma once

#include <cstdint>

#include "base/t_heap.h"
#include "dict/coreFileFormat.h"

class i_candidateFilter;
class t_arrayWord;
class t_candEntry;
class t_entryDecorator;
class t_extDict_ng;
class t_gramAdaptor;
class t_lockerMemSharable;
class t_pyNetwork;
class t_pysList;
class t_sysDict;
class t_sysDictIterator;
class t_usrDict;
class t_usrFreqer;
struct t_pysArc;

class t_entryLoader {
 public:
  // Previous word id standing for the start of a sentence.
  static constexpr int32_t c_sentenceStart = 0x20000;
  static constexpr int c_maxUsrWords = 64;
  static constexpr int c_maxLongWords = 17;

  t_entryLoader(t_heap& heap, t_lockerMemSharable& locker, t_usrFreqer& freqer, int32_t prevWordId,
                const t_gramAdaptor& gram, t_arrayWord& list, bool unused, t_entryDecorator* decorator);
  t_entryLoader(const t_entryLoader&) = delete;
  t_entryLoader& operator=(const t_entryLoader&) = delete;

  void SetHanziSet(i_candidateFilter* filter) { m_filter = filter; }
  void setScrip(bool on) { m_script = on; }
  void setbSingle(bool single) { m_single = single; }
  void setHasQuanPin(bool full) { m_hasQuanPin = full; }
  void setNamerank(uint8_t rank) { m_nameRank = rank; }
  void setNametype(uint8_t type) { m_nameType = type; }
  // Reading and text of the previously committed candidate, or null.
  void setPrefix(const unsigned char* pys, const unsigned char* word) {
    m_prefixPys = pys;
    m_prefixWord = word;
  }
  void setGramLastLong(uint32_t id) { m_lastLong = id; }
  void SetPosGate(int32_t gate) { m_posGate = gate; }

  int GetMaxEnd() const { return m_maxEnd; }
  int GetMaxPyNumber() const { return m_maxPyNumber; }
  int GetMaxPosWordAny() const { return m_maxPosWordAny; }
  int GetMaxPosWordWithHz() const { return m_maxPosWordWithHz; }
  bool GetBNameTip() const { return m_nameTip; }

  // Fills the continuation cache from the exact runs at the furthest end at
  // or below `end` that has any. Only meaningful with a prefix set.
  void FillCACache(t_lockerMemSharable& locker, const t_pysList& list, int end);
  // Loads every run, longest spans first, until the list stops taking them.
  void fillWord(const t_pysList& list, const t_pyNetwork& net, bool capitalHead);
  // Loads the name parts among the system runs ending at `end`.
  void fillName(const t_pysList& list, int end, const t_pyNetwork& net, bool& found);
  // Loads the longer words whose reading starts with pys (a walk of the
  // syllable-string maker that reached the end of the input).
  void fillLongWord(int depth, const t_sysDictIterator& it, int cellMatch, bool withUser, const unsigned char* pys,
                    const unsigned char* segs, int end, float readingPr);

  // One per source; true when a candidate was offered and is not a deleted
  // word. pr below 0 marks predicted longer words.
  bool addSysEntry(int firstId, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                   int16_t costAdjust, float readingPr, bool capitalHead, t_candEntry*& best, int& bestCost);
  bool addUsrEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr, float readingPr,
                   t_candEntry*& best, int& bestValue);
  bool addAddressEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                       float readingPr, t_candEntry*& best, int& bestValue);
  // Cell-dictionary words of one extension entry; positions: their wanted
  // candidate positions are honoured.
  bool addExtEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr, float readingPr,
                   bool positions);
  // costAdjust: added to every record's frequency code.
  bool addSysJpEntry(const s_jpData* records, int count, int end, double pr, int16_t costAdjust);
  bool addSysName(int firstId, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                  int16_t costAdjust);

  // 0 for p >= 0.8, 1966 for p <= 0.000001, else ln(p) / ln(0.993).
  static int16_t LogPrKey(float p);
  // 1 for p >= 1, else 0.5 + 0.5 p.
  static double UsrPrKey(float p);
  // A run read as letters only, covering one key per letter.
  static bool isPureEng(const t_pysArc& arc);

 private:
  enum e_offer { e_taken, e_deleted, e_refused };
  t_candEntry* NewEntry();
  e_offer Offer(t_candEntry* entry, double pr);
  void Label(t_candEntry* entry, const char16_t* text);
  // The network counts its keys; its last node is that count.
  bool IsLastNode(int end) const { return end == m_nodeCount; }
  bool ContinuationAllowed(const unsigned char* pys, float readingPr, bool strictOne) const;
  // Shared by user and address words.
  bool addUsrLike(bool address, int index, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                  float readingPr, t_candEntry*& best, int& bestValue);

  t_heap& m_heap;
  const t_sysDict& m_sysDict;
  const t_extDict_ng& m_extDict;
  t_usrDict* m_usrDict;
  t_lockerMemSharable& m_locker;
  t_usrFreqer& m_freqer;
  int32_t m_usrThreshold = 1000;
  int32_t m_prevWordId;
  const t_gramAdaptor& m_gram;
  t_arrayWord& m_list;
  double m_cutPr = 0;
  i_candidateFilter* m_filter = nullptr;
  int32_t m_ids[c_maxUsrWords];
  uint16_t m_attrs[c_maxUsrWords];
  int32_t m_freqs[c_maxUsrWords];
  int32_t m_bigramBudget = 0;
  int32_t m_maxEnd = 0;
  int32_t m_maxPyNumber = 0;
  int32_t m_maxPosWordWithHz = 0;
  int32_t m_maxPosWordAny = 0;
  bool m_script = false;
  uint8_t m_nameType = 0;
  uint8_t m_nameRank = 0;
  bool m_nameTip = false;
  int32_t m_nodeCount = 0;
  const unsigned char* m_prefixPys = nullptr;
  const unsigned char* m_prefixWord = nullptr;
  int32_t m_prefixBudget = 0;
  bool m_single = false;
  bool m_hasQuanPin = false;
  uint32_t m_lastLong = 0;
  t_entryDecorator* m_decorator;
  int32_t m_posGate = 0;
};
