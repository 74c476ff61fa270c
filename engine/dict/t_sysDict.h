// The system word dictionary: the first part of ruzu_core.bin (or of the
// update file ruzu_coreup.bin), mapped read-only and used in place. One
// process-wide instance; Attach and Detach run under the caller's
// shared-memory lock while no lookup runs, lookups are read-only and may run
// on any thread. Attach refuses a file whose sections or indexes do not fit
// what was mapped, so lookups never leave the mapping.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "dict/coreFileFormat.h"

class t_heap;

// A name record as handed to the name judge: bytes 0..3 of the record
// (byte 0, the name attribute, is the low byte) and byte 4.
struct t_nameInfo {
  uint32_t m_info = 0;
  uint8_t m_tail = 0;
};

class t_sysDict {
 public:
  static t_sysDict& Instance();

  t_sysDict() = default;
  t_sysDict(const t_sysDict&) = delete;
  t_sysDict& operator=(const t_sysDict&) = delete;
  ~t_sysDict() = default;

  // Maps and checks the file. With sizeFallback a file whose size cannot be
  // taken from the path is still accepted (the mapping's length bounds it).
  bool Attach(t_error& err, t_lockerMemSharable& lock, const char16_t* path, bool sizeFallback);
  void Detach();
  bool IsAttached() const { return m_pWords != nullptr; }

  static bool GetFormatAndVersionByFile(t_error& err, const char16_t* path, int& version, int& format);

  int GetFormat() const { return GetFormat(m_format); }
  static int GetFormat(int format);
  int GetVersion() const { return m_version; }
  // Where the bigram model begins.
  int GetSize() const { return m_dataSize; }
  int GetWordCount() const { return m_nWords; }

  bool GetWord(int index, int& textOffset, uint16_t& freq, int& gramId, bool& hasNext) const;
  const unsigned char* GetWordLstr(int textOffset) const;
  const unsigned char* GetWordLstrByPys(int index) const;
  uint8_t GetAttr(int index) const;
  bool GetNameInfo(int index, t_nameInfo& info) const;

  // Jianpin: k = a - 'a' for one letter (type 1), 26 + (a - 'a') * 26 +
  // (b - 'a') for two (type 2); -1 otherwise.
  static int GetJpId(char16_t a, char16_t b, int type);
  int GetJpDatas(char16_t a, char16_t b, int type, const s_jpData*& records) const;

  bool FindPysWord(const unsigned char* pys, const unsigned char* word, int& index, int& textOffset, int& gramId) const;
  bool IsSysWord(const unsigned char* pys, const char16_t* text) const;
  int GetSubsByPrePys(const unsigned char* pys, const unsigned char* prefix, int max, int* indexes,
                      uint16_t* freqs) const;
  int GetSingleSuffixSubsByPrePys(const unsigned char* pys, const unsigned char* prefix, int max, int* indexes,
                                  uint16_t* freqs) const;
  bool IsSubPysWord(const unsigned char* pys, const unsigned char* word, int& index, uint16_t& freq) const;
  bool IsSingleSuffixPysWord(const unsigned char* pys, const unsigned char* prefix, const unsigned char* suffix,
                             int& index, uint16_t& freq) const;

  // Whether the word reads as a person's name.
  bool JudgeNamePysWord(const unsigned char* pys, const unsigned char* word) const;
  // The sub-word of payload bytes first..last of both lstrings.
  bool findSubPysWord(const unsigned char* pys, const unsigned char* word, int first, int last, int& index) const;
  // byClass: bits 0..2 of the name attribute equal value; otherwise bits
  // 3..5 share a bit with value.
  bool pwNameInfo(const unsigned char* pys, const unsigned char* word, int first, int last, int value,
                  bool byClass) const;
  bool pwNameMatch(const unsigned char* pys, const unsigned char* word, int first1, int last1, int value1,
                   bool byClass1, int first2, int last2, int value2, bool byClass2) const;

  // Raw sections for the iterator (valid while attached).
  const unsigned char* KeyEntry(int key) const { return m_pKeys + int64_t{key} * n_coreFile::kKeyEntrySize; }
  const unsigned char* Node(int index) const { return m_pNodes + int64_t{index} * n_coreFile::kNodeSize; }
  int GetNodeCount() const { return m_nNodes; }

 private:
  // The first word of an exact pinyin, -1 when none or the walk fails.
  int FirstWordOf(const unsigned char* pys) const;
  const s_sysPyData& Record(int index) const {
    return *reinterpret_cast<const s_sysPyData*>(m_pWords + int64_t{index} * n_coreFile::kWordRecordSize);
  }
  bool ValidateStructure() const;
  bool ValidateTrie() const;

  t_fileMapping_t<t_lockerMemSharable> m_mapping;
  const unsigned char* m_pNodes = nullptr;
  const unsigned char* m_pKeys = nullptr;
  const unsigned char* m_pWords = nullptr;
  const unsigned char* m_pNames = nullptr;
  const unsigned char* m_pText = nullptr;
  int m_version = 0;
  int m_format = 0;
  int m_nNodes = 0;
  int m_nWords = 0;
  int m_nTextUnits = 0;
  int m_nNames = 0;
  int m_dataSize = 0;
  int m_nJp = 0;
  const unsigned char* m_pJpIndex = nullptr;
  const unsigned char* m_pJpRecords = nullptr;
};
