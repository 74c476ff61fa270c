// t_cloudJudger: decides, from the candidate list of one conversion, whether
// the local result is weak enough to deserve a cloud second chance, and
// holds the caller's verdict while the conversion runs. A stack object of
// one conversion on the conversion thread.
#pragma once

#include <cstdint>

#include "base/t_heap.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_cloudJudgeResult.h"

class t_cloudJudger {
 public:
  // judgedLen: the conversion length; only candidates covering it count.
  t_cloudJudger(t_heap& heap, const t_arrayWord& list, int judgedLen)
      : m_heap(heap), m_list(list), m_judgedLen(judgedLen) {}

  // A non-null verdict is kept and marks a second chance as possible; null
  // withdraws it.
  void SetSecondChance(t_cloudJudgeResult* verdict) {
    m_verdict = verdict;
    m_bHasVerdict = verdict != nullptr;
  }
  bool HasSecondChance() const { return m_bHasVerdict && m_verdict != nullptr; }
  t_cloudJudgeResult* GetJudgeResultData() const { return m_verdict; }

  // True when every candidate covering the judged length is a two-character
  // word, none is a user, address or fix-first word, and fewer than two are
  // system words or composed sentences.
  bool JudgeSecondChance();

 private:
  t_heap& m_heap;
  const t_arrayWord& m_list;
  int32_t m_judgedLen;
  int32_t m_nPlain = 0;
  int32_t m_nExcluding = 0;
  t_cloudJudgeResult* m_verdict = nullptr;
  bool m_bHasVerdict = false;
};
