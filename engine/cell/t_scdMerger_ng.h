// Merges the word streams of several cell dictionaries into one array
// ordered by pinyin and word, collects their deleted words and hands out
// their attached records. The base of the extension-dictionary builder; one
// merger lives for one build, on the build's thread.
//
// A dictionary that cannot be attached, fails a read, or yields another
// number of words than its header announces is marked failed: its records
// stay in what was already produced (each record names its source), and the
// builder leaves every record of a failed source out, so one damaged file
// does not cost the others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_heap.h"
#include "cell/t_scdParser_ng.h"
#include "dict/ExtDictMem_ng.h"

class t_scdMerger_ng {
 public:
  explicit t_scdMerger_ng(int n);
  virtual ~t_scdMerger_ng();
  t_scdMerger_ng(const t_scdMerger_ng&) = delete;
  t_scdMerger_ng& operator=(const t_scdMerger_ng&) = delete;

  // readers: n loaded files, which must stay open until the last attached
  // record is read; priorities: n values or null (all 0). Fails only when
  // no dictionary could be attached while some were given.
  bool Attach(t_error& err, t_fileBufferRead* readers, const int* priorities);
  // Sums of the attached dictionaries' header counts, which each file's
  // size bounds.
  int64_t EstimateWordCount() const { return m_wordEstimate; }
  int64_t EstimateAttachedCount() const { return m_attachedEstimate; }
  // Up to max merged records (strings in heap), or -1 when nothing can be
  // merged. Records with equal pinyin and word come out in the order of
  // their dictionaries.
  int GetAllWord(t_heap& heap, ExtDictMem_WordRaw_ng* out, int max);
  // The same, appended to out as they arrive: the vector grows with the
  // records the files really hold, not with their headers' counts.
  int64_t GetAllWord(t_heap& heap, std::vector<ExtDictMem_WordRaw_ng>& out, int64_t max);
  // The attached records of dictionary 0, then 1, and so on; `source` is
  // the dictionary's index.
  bool GetNextAttached(t_heap& heap, ExtDictMem_AttachedRaw_ng& out, int& source);
  // The deleted words of the dictionaries that finished their words and have
  // not failed; valid until the merger is destroyed.
  std::vector<ExtDictMem_DelWord_ng> GetDelWords() const;
  const char16_t* GetErrorScdIdOfWordCountNoMatch() const { return m_mismatchId; }
  bool IsFailed(int source) const;
  int GetCount() const { return m_count; }

 private:
  struct t_delWord {
    ExtDictMem_DelWord_ng word;
    int source;
  };

  // Ends dictionary i's word stream: checks its count, collects its deleted
  // words, drops it from the active set at position `slot`.
  void Finish(int slot);
  // Reads the next record of active slot; false when it left the set.
  bool Advance(t_heap& heap, int slot);
  // The active slot holding the smallest current record.
  int GetMinElement() const;
  // The merge: hands up to max records to put, in order; -1 when nothing
  // can be merged.
  template <typename TPut>
  int64_t Merge(t_heap& heap, int64_t max, TPut put);

  int m_count;
  std::vector<std::unique_ptr<t_scdParser_ng>> m_parsers;
  std::vector<bool> m_failed;
  std::vector<int64_t> m_delivered;
  std::vector<int> m_active;  // dictionaries still in the merge
  std::vector<ExtDictMem_WordRaw_ng> m_current;
  int64_t m_wordEstimate = 0;
  int64_t m_attachedEstimate = 0;
  int m_attachedParser = 0;
  const char16_t* m_mismatchId = nullptr;
  t_heap m_heap{131064};
  std::vector<t_delWord> m_delWords;
};
