// One query over a string dictionary: takes the input (a key, optionally
// followed by "*"-separated wildcard segments), counts the user and system
// items that start with the key and walks them as candidates, user items
// first. Made per query by the dictionary's NewMatcher and owned by the
// caller; it holds the global shared-memory lock from InitData until it is
// destroyed, so it must not outlive the call that made it.
#pragma once

#include <cstdint>

#include "auxdict/t_strDataBase.h"
#include "base/t_heap.h"
#include "base/t_shareMem.h"

class t_strMemManager;

class t_strMatcher {
 public:
  static constexpr int c_keyUnits = 256;

  // A candidate of a query, in the caller's heap; its text lives in the
  // dictionary's memory or in the caller's heap.
  struct t_strCandidate {
    const unsigned char* text;
    int32_t weight;  // low 32 bits of the item's last use
    int32_t useCount;
    uint8_t fromUser;

    // -1 when a's weight is greater, +1 when smaller, 0 when equal.
    static int CompareFreq(const t_strCandidate& a, const t_strCandidate& b) {
      return a.weight > b.weight ? -1 : a.weight < b.weight ? 1 : 0;
    }
    static int ComparePCandidate(const t_strCandidate* const* a, const t_strCandidate* const* b) {
      return CompareFreq(**a, **b);
    }
    bool ValueBiggerThan(const t_strCandidate& other) const { return weight > other.weight; }
    int CompareKey(const t_strCandidate& other) const;
    bool NoUpcase() const;
  };

  // The words found by a head-word search, in a heap list (longest first).
  class t_strLinkInHeap {
   public:
    struct t_node {
      unsigned char* text;
      t_node* next;
    };
    explicit t_strLinkInHeap(t_heap& heap) : m_heap(heap) {}
    // Links a heap copy of the text in first and returns the copy.
    unsigned char* DupAddToHead(const unsigned char* lstr);
    t_node* GetHead() const { return m_head; }

   private:
    t_heap& m_heap;
    t_node* m_head = nullptr;
  };

  struct t_pos {
    int first = 0;
    int count = 0;
    int next = 0;
  };

  t_strMatcher(t_strMemManager& manager, int minLength);
  virtual ~t_strMatcher();
  t_strMatcher(const t_strMatcher&) = delete;
  t_strMatcher& operator=(const t_strMatcher&) = delete;

  // Prepares the data and takes the shared-memory lock.
  bool InitData(t_error& err);
  // The number of user and system items in range: -1 without data, 0 for
  // a key above 251 units or when nothing matches.
  int PrefixMatch(t_heap& heap, const char16_t* input);
  // The next candidate or null; buffer (units) holds texts for the wildcard test.
  virtual t_strCandidate* GetNext(t_heap& heap, char16_t* buffer, int units);
  virtual bool SaveLstrPre(t_heap& heap, const char16_t* input);

  void GetSearchResultRange(int& first, int& end) const;
  void SetSearchRange(int first, int end) {
    m_rangeFirst = first;
    m_rangeEnd = end;
  }
  bool IsDataOk() const { return m_user != nullptr || m_sys != nullptr; }
  int PrefixMatchPosUser();
  int PrefixMatchPosSys();
  t_strCandidate* MakeCanditate(const unsigned char* text, bool fromUser, const t_strItem& item, t_heap& heap);
  // The part of text after the key matches the wildcard segments.
  bool WildcardStringMatch(const unsigned char* text, int keyLen, char16_t* buffer, int units) const;
  static void SortCandidates(t_strCandidate** candidates, int count);
  int HeadMatchWordInUser(t_heap& heap, const unsigned char* text, int length, t_strLinkInHeap& list);
  int HeadMatchWordInSys(t_heap& heap, const unsigned char* text, int length, t_strLinkInHeap& list);
  void Destory();

 protected:
  const unsigned char* KeyTyped() const { return m_keyTyped; }
  int KeyLen() const { return m_keyLen; }
  bool HasWildcards() const { return m_segCount > 0; }
  // A heap copy of text whose first units are replaced by the key as typed;
  // with skipApostrophes, apostrophes of the text where the key has none
  // are kept and stepped over.
  const unsigned char* CopyWithTypedKey(t_heap& heap, const unsigned char* text, bool skipApostrophes) const;

 private:
  int HeadMatchWordInData(t_heap& heap, const t_strDataBase* data, int minUseCount, const unsigned char* text,
                          int length, t_strLinkInHeap& list);

  char16_t m_key[c_keyUnits + 1] = {};
  const char16_t** m_segments = nullptr;
  int* m_segLens = nullptr;
  int m_segCount = 0;
  bool m_endsInSegment = false;
  bool m_segHasUpper = false;
  unsigned char m_keyTyped[2 + 2 * 255] = {};
  unsigned char m_keyLower[2 + 2 * 255] = {};
  int m_keyLen = 0;
  int m_rangeFirst = 0;
  int m_rangeEnd = -1;
  t_pos m_sysPos;
  t_pos m_userPos;
  t_strDataBase* m_user = nullptr;
  t_strDataBase* m_sys = nullptr;
  int m_minLength;
  t_strMemManager& m_manager;
  t_lockerMemSharable m_lock;
  bool m_prepared = false;
};
