// t_arrayWord: the bounded candidate list of one conversion: merges records of
// the same word, drops deleted and filtered words, and writes one page that
// interleaves ranked and fixed-position candidates. Arrays come from the
// conversion's arena; it owns no record. Converting thread, caller's lock held.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"
#include "dict/i_candSink.h"
#include "dict/t_candEntry.h"
#include "t_posGateEntryLink.h"

class t_abbrMap;

class t_arrayWord : public i_candSink {
 public:
  // skip leading positions belong to earlier pages; pageSize candidates are
  // written to `output`. wordLimit bounds the multi-character candidates
  // (m_bWord) both parts hold together, 0 for none. filterText is the
  // stroke/component filter composition, null or empty for none.
  t_arrayWord(const t_lockerMemSharable& locker, t_candEntry** output, int skip, int pageSize, uint32_t wordLimit,
              const char16_t* filterText, t_heap& heap);
  ~t_arrayWord() override = default;
  t_arrayWord(const t_arrayWord&) = delete;
  t_arrayWord& operator=(const t_arrayWord&) = delete;

  // False when an array could not be allocated; the list is then unusable.
  bool BeReady() const { return m_index != nullptr && m_fixPart.items != nullptr && m_freqPart.items != nullptr; }
  int GetCapacity() const { return m_capacity; }

  // Brings the deleted-word list up to date and filters by it when one is
  // available; false when the check failed (the filter is then off).
  bool EnableDelFilter(t_error& err, t_lockerMemSharable& locker);
  void EnableExtDicDelFilter() { m_extDelFilter = true; }

  // Both answer false only when the part is full and the candidate does not
  // beat its weakest member (the caller may stop loading); true when the
  // candidate was added, merged into a record of the same word, or dropped
  // by a filter or the word limit. `deleted` tells a deleted word.
  bool AddFreqWord(t_candEntry* entry, bool& deleted);
  bool AddFixPosWord(t_candEntry* entry, bool& deleted) override;
  // Turns on the deleted-word filter and adds the custom phrases of the
  // trigger equal to the typed text at their fixed positions; returns how
  // many phrases were handled, 0 when no trigger matches. The caller holds
  // the shared-memory lock.
  int AddPhrases(t_lockerMemSharable& lock, const t_abbrMap& phrases, const char16_t* typed, t_heap& heap);

  // Writes the page to the output array; returns how many were written.
  // Called once, after every source has added its candidates.
  int FillCand();

  int CountWord() const { return m_fixPart.count + m_freqPart.count; }
  // Position of the word (an lstring) in the word index: true when held,
  // else false and the position where it would go.
  bool FindCandAt(const unsigned char* word, int& pos) const;
  // The candidate that comes out first, or null when there is none yet.
  t_candEntry* FirstCand() const;
  // Whether a user word is among the top candidates covering exactly cComp.
  bool HasWholeMatchedUsr(int cComp) const;
  // m_prPos of the held record with the entry's word, 0 when none.
  double getPrPos(const t_candEntry* entry) const;
  // A copy of one part's pointers in rank order, from the heap; the count,
  // 0 when the part is empty or the copy cannot be made.
  int CopyOutFreqEntryPtrArray(t_heap& heap, t_candEntry**& out) const;
  int CopyOutFixEntryPtrArray(t_heap& heap, t_candEntry**& out) const;
  // Takes the candidates of the other list's frequency part that beat this
  // list's top (as fixed candidates at position 2 when asFixed); with
  // onlyBigger, stops at the first one that does not. The flag has no use.
  bool MergeFreqEntryIfBigger(t_arrayWord& other, bool flag, bool asFixed, bool onlyBigger);

  // Orderings; positive when a is greater (ranks above).
  static int WordCompare(const unsigned char* a, const unsigned char* b);
  static int FreqCompare(const t_candEntry* a, const t_candEntry* b);
  static int FixPosCompare(const t_candEntry* a, const t_candEntry* b);
  static int FixPosCompareSameCand(const t_candEntry* a, const t_candEntry* b);

 private:
  // One of the two ranked parts.
  struct t_part {
    t_candEntry** items = nullptr;
    int count = 0;
    int words = 0;      // members with m_bWord (word limit only)
    int lastWord = -1;  // rank of the lowest-ranked m_bWord member
  };

  bool FiltByDelDict(const unsigned char* word, int realType, bool& deleted) const;
  bool PassesWordFilter(const t_candEntry* entry) const;
  // Asks whether the new word `entry` may push out the lowest-ranked held
  // word; on yes that word is removed and its index position returned.
  bool JudgeDeleteLastWord(const t_candEntry* entry, int& indexPos);
  int FindFreqEntry(const t_candEntry* entry) const;
  int FindFixEntry(const t_candEntry* entry) const;
  static int FindEntry(const t_part& part, const t_candEntry* entry,
                       int (*compare)(const t_candEntry*, const t_candEntry*));
  void DeleteCand(int indexPos, bool fixed, int rank);
  // Removes the weakest member of a part; returns its index position.
  int DeleteLast(bool fixed);
  int DeleteLastFreq() { return DeleteLast(false); }
  // Removes a held record from whichever part holds it and from the index.
  void RemoveHeld(int indexPos, const t_candEntry* held);
  // Inserts at `rank` of the part and at `indexPos` of the index.
  void Insert(t_part& part, int rank, int indexPos, t_candEntry* entry);
  static int FindLastWord(const t_part& part, int from);
  bool WordLimitReached(const t_candEntry* entry) const;
  // The next candidate of the merged order at 1-based position `pos`, or
  // null when none is left; `fixed` tells one of the fixed part.
  t_candEntry* NextForPosition(int pos, int& fixCursor, int& freqCursor, t_posGateEntryLink& gated, bool& fixed) const;
  static void CompactSegments(t_candEntry* entry);
  static int CopyEntryPtrArray(t_heap& heap, const t_part& part, t_candEntry**& out);

  const t_lockerMemSharable& m_locker;
  t_candEntry** m_output;
  int m_skip;
  int m_pageSize;
  int m_capacity;
  uint32_t m_wordLimit;
  const char16_t* m_filterText;
  t_candEntry** m_index = nullptr;
  int m_indexCount = 0;
  t_part m_fixPart;
  t_part m_freqPart;
  bool m_delFilter = false;
  bool m_extDelFilter = false;
};
