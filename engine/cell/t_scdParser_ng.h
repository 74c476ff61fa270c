// Stream reader of one zcel cell dictionary for the extension-dictionary
// build: after Attach, the words (as merge-ready records), then the deleted
// words, then the attached records, all in one forward pass over a file the
// caller loaded. Records go to the caller's arena. Owned by the merger of one
// build and used on its thread; every read is bounded by the file and by the
// fixed limits below, so a damaged file ends its stream instead.
#pragma once

#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_heap.h"
#include "cell/SCDFileHeader.h"
#include "dict/ExtDictMem_ng.h"

class t_scdParser_ng {
 public:
  static constexpr int c_maxPyTable = 441;
  static constexpr int c_maxPyTableBytes = 14;
  static constexpr int c_maxPyBytes = 512;
  static constexpr int c_maxWordBytes = 512;
  static constexpr int c_extBytes = 10;

  t_scdParser_ng() = default;

  // Reads and checks the header (its counts bounded by the file's body) and
  // the pinyin table; the reader is then at the first word. The reader must
  // outlive the parser.
  bool Attach(t_error& err, t_fileBufferRead* reader, int priority);

  // 1: a word; 0: no more words; -1: a read or allocation failure (every
  // later call fails too). Words of one pinyin group come out sorted by their
  // text, groups in file order, then the flat records in file order.
  int GetNextMinWord(t_heap& heap, ExtDictMem_WordRaw_ng& out);
  // The same records in file order; false at the end or on a failure.
  bool GetNextWord(t_heap& heap, ExtDictMem_WordRaw_ng& out);
  // Only after the word stream ended.
  bool GetNextDelWord(t_heap& heap, ExtDictMem_DelWord_ng& out);
  // Only after the deleted words. A record whose lists overrun its length
  // fails the read.
  bool GetNextAttached(t_heap& heap, ExtDictMem_AttachedRaw_ng& out);
  bool CheckMd5() const { return true; }

  int64_t GetWordCount() const { return m_header.GetWordCount(); }
  int GetTraWordCount() const { return m_header.groupWordCount; }
  int GetAttachedCount() const { return m_header.attachedCount; }
  int GetAttachedDone() const { return m_attachedDone; }
  int GetDelWordCount() const { return m_hasDelWords ? m_delWordCount : 0; }
  bool IsExistDelTable() const { return m_hasDelWords; }
  const char16_t* GetId() const { return m_id; }
  int GetFormatVersion() const { return m_header.formatVersion; }
  int GetContentVersion() const { return m_header.contentVersion; }
  int32_t GetLabel() const { return m_label; }
  // The label of every word of a dictionary with this id and name.
  static int32_t MakeLabel(const char16_t* id, const char16_t* name);

 private:
  int NextRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out, bool sorted);
  bool ReadHead(t_error& err);
  bool LoadPyMap(t_error& err);
  // 1, 0 (the stream ends) or -1 as GetNextMinWord.
  int ReadGroupHead();
  int ReadGroupWord();
  int ReadFlatRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out);
  // A record from the current group's pinyin and the current word.
  bool MakeRecord(t_heap& heap, ExtDictMem_WordRaw_ng& out, const unsigned char* ext14) const;
  bool MakeRecordParts(t_heap& heap, ExtDictMem_WordRaw_ng& out, const int16_t* pys, int pyCount,
                       const unsigned char* word, int wordBytes, const unsigned char* ext14) const;
  bool Read(unsigned char* dst, unsigned long n);

  t_fileBufferRead* m_reader = nullptr;
  int m_priority = 0;
  SCDFileHeader m_header{};
  char16_t m_id[SCDFileHeader::c_idUnits + 1] = {};
  int32_t m_label = -1;
  int m_pyTableCount = 0;
  int16_t m_pyTable[c_maxPyTable] = {};
  bool m_hasDelWords = false;
  int m_delWordCount = 0;

  int m_groupWordsDone = 0;
  int m_flatDone = 0;
  int m_delWordsDone = 0;
  int m_attachedDone = 0;
  bool m_failed = false;
  bool m_broken = false;  // the word stream ended before its counts

  // The current group and word.
  int16_t m_groupPys[c_maxPyBytes / 2] = {};
  int m_groupPyCount = 0;
  bool m_groupHasLetters = false;
  int m_groupWords = 0;
  int m_groupIndex = 0;
  unsigned char m_word[c_maxWordBytes] = {};
  int m_wordBytes = 0;
  unsigned char m_ext[c_extBytes] = {};

  // The records of the current group, handed out in order.
  std::vector<ExtDictMem_WordRaw_ng> m_sorted;
  size_t m_sortedNext = 0;
};
