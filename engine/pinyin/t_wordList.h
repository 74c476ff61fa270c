// The word lattice of one composition: for every end node the word arcs that
// end there, the best arc per node once the sentence search has run, the
// second and third sentences, and the person-name list. Lives in the
// conversion driver and is rebuilt by each pass; one conversion thread.
#pragma once

#include <cstdint>

#include "pinyin/i_objectBuffer.h"
#include "pinyin/t_nameList.h"
#include "pinyin/t_wordArc.h"

struct t_pysArc;

class t_wordList {
 public:
  static constexpr int c_maxNodes = 101;

  // A runner-up sentence: its last arc, the arc before it and its cost
  // (-1 when none was recorded).
  struct t_sentence {
    t_wordArc* last = nullptr;
    t_wordArc* prev = nullptr;
    int16_t cost = -1;
  };

  t_wordList(int keyCount, i_objectBuffer<t_wordArc>& wordArcs, i_objectBuffer<t_nameArc>& nameArcs);
  t_wordList(const t_wordList&) = delete;
  t_wordList& operator=(const t_wordList&) = delete;

  // Starts a composition of N keys (at most 100) with only the start
  // sentinel at node 0. The gram id of the last committed word is not used.
  void clearAndInit(int keyCount, int lastGramId);

  // A new arc appended to the end node's list; null when the pool is
  // exhausted or end is out of range.
  t_wordArc* addWordArc(t_pysArc* pysArc, int wordId, int gramId, int16_t cost, int end);
  void addNameArc(int start, int end, int sysIndex, t_wordArc* wordArc, const t_nameInfo& info) {
    m_nameList.AddNameArc(start, end, info, sysIndex, wordArc);
  }

  void SetBLastName(bool lastName) { m_nameList.setBLastName(lastName); }
  bool GenNameMax(t_nameEntry& entry, const unsigned char* sentence = nullptr, int sentenceFrom = 1) {
    return m_nameList.GenNameMax(entry, sentence, sentenceFrom);
  }
  bool GenNameCand(t_nameSet& set) { return m_nameList.GenNameCand(set); }

  int GetN() const { return m_n; }
  t_wordArc* GetFirstArc(int end) const { return InRange(end) ? m_first[end] : nullptr; }
  t_wordArc* GetBestArc(int end) const { return InRange(end) ? m_best[end] : nullptr; }
  void SetBestArc(int end, t_wordArc* arc) {
    if (InRange(end)) m_best[end] = arc;
  }
  t_sentence& GetSecond() { return m_second; }
  t_sentence& GetThird() { return m_third; }
  const t_sentence& GetSecond() const { return m_second; }
  const t_sentence& GetThird() const { return m_third; }
  t_nameList& GetNameList() { return m_nameList; }

 private:
  bool InRange(int node) const { return node >= 0 && node <= m_n; }

  int32_t m_n = 0;
  i_objectBuffer<t_wordArc>& m_pool;
  t_wordArc* m_first[c_maxNodes] = {};
  t_wordArc* m_last[c_maxNodes] = {};
  t_wordArc* m_best[c_maxNodes] = {};
  t_sentence m_second;
  t_sentence m_third;
  t_nameList m_nameList;
};
