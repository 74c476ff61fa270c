// The major part of a user-dictionary image: the words that were in the
// file when it was loaded, sorted by pinyin. A view over an image through
// its t_UDHeaderMgr; it owns nothing and is built on the stack for one
// operation. Callers hold the global shared-memory lock on a live image and
// the entity's process mutex for loading and saving. The part never grows
// in place: new words go to the minor block area (t_minorUsrDict).
#pragma once

#include <cstdint>

#include "base/t_byteStream.h"
#include "base/t_error.h"
#include "base/t_fileText.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "dict/t_UDHeaderMgr.h"
#include "dict/t_usrFreqer.h"

class t_lockerMemSharable;

// One listed word: pinyin text as "ni'hao'", the word, use count and time.
struct t_usrEntry {
  static constexpr int c_units = 512;
  char16_t pys[c_units];
  char16_t word[c_units];
  int32_t freq;
  uint32_t time;
};

class t_majorUsrDict {
 public:
  explicit t_majorUsrDict(t_UDHeaderMgr* mgr) : m_mgr(mgr) {}

  t_UDMajHeader* GetHeader() const { return m_mgr != nullptr ? m_mgr->GetMajHeader() : nullptr; }
  unsigned char* GetBasePtr() const { return reinterpret_cast<unsigned char*>(GetHeader()); }
  UDMMajPy* GetPyBlockStart() const;
  UDMMajWord* GetWordBlockStart() const;
  unsigned char* GetPyStrStart() const;
  unsigned char* GetWordStrStart() const;
  int32_t GetPysCounter() const { return m_mgr != nullptr ? GetHeader()->pyCount : 0; }
  int32_t GetWordCounter() const { return m_mgr != nullptr ? GetHeader()->wordCount : 0; }
  int32_t GetPyLStrBytes() const { return m_mgr != nullptr ? GetHeader()->pyBytes : 0; }
  // The lstring of a word id (its position in the word strings).
  const unsigned char* GetWordLStr(int32_t id) const { return GetWordStrStart() + id; }

  // Binary search over [first, last] (the whole part when the bounds are
  // not a proper range). A miss sets pos to the insertion point, or -1 past
  // the end; with no part or no entries pos is left alone.
  bool Search(const unsigned char* pys, int32_t& pos, int32_t first, int32_t last) const;
  // The index of the entry of pys when it has records, else -1; longer
  // tells whether an entry below pys (pys a proper prefix) follows.
  int32_t MatchPrefix(int32_t first, int32_t last, const unsigned char* pys, bool& longer) const;
  // Entries whose pinyin has pys as a proper prefix, at most max.
  int GetLongPys(const unsigned char* pys, int32_t* indexes, const unsigned char** pyLstrs, int max) const;
  // Live, unmarked words of entry index with their user frequencies.
  int GetWord(t_usrFreqer& freqer, int32_t index, int32_t* ids, uint16_t* flags, int32_t* freqs, int max,
              const unsigned char* unusedPys = nullptr) const;
  // The same with the value 1 for every word.
  int GetWord_Address(int32_t index, int32_t* ids, uint16_t* flags, int32_t* values, int max) const;
  const unsigned char* GetPysLstr(int32_t index) const;
  bool WordExists(const unsigned char* pys, const unsigned char* word, int32_t& id) const;

  // Counts a word the part holds: 0 when counted (or revived), -1 when the
  // pinyin or word is not here. pyPos receives the entry's index.
  int Add(int32_t& pyPos, const unsigned char* pys, const char16_t* word, uint16_t flags);
  bool Delete(const unsigned char* pys, const unsigned char* word);
  bool DeleteOneAddress(const unsigned char* pys, const unsigned char* word);
  static int UpdateWord(UDMMajWord& rec, uint16_t flags, uint32_t time);

  // Reads a V0 or V1 file (whole content, positioned at 0) into an image
  // just laid out by mgr. Every size comes from this file and every write
  // into the image is bounded first; false on any malformed content.
  static bool ReadUDF_V0V1(t_error& err, t_byteStreamRead& in, t_UDHeaderMgr& mgr, bool& marked);
  // Zeroes the use counts of words with the bad mark and clears all marks
  // of a marked dictionary (its first word carries the mark bit).
  static bool RemoveRubbish(t_error& err, t_UDHeaderMgr* mgr, bool& marked);
  // Writes the part as a V1 file (side file, then moved over path). Meant
  // for an image just rebuilt by combining.
  bool WriteBack(t_error& err, const t_path& path) const;

  // Whole-dictionary operations (t_majorUsrDict_whole.cpp).
  bool RemoveFat(t_error& err, uint32_t triggerSize, uint32_t targetSize, uint32_t keep, bool pruneSingleUse,
                 const t_path* logPath);
  static int CompareUDMMajWordBlock(const void* a, const void* b);
  bool Export(t_error& err, t_fileTextWrite& out, bool withPys, bool withCount, bool withDetails) const;
  bool GetNUsrWords(t_error& err, t_heap& heap, t_usrEntry*& entries, int32_t& count) const;
  // Live words not learned automatically.
  int32_t UserWordNum(t_error& err) const;

  static void MaskBitCopy(uint16_t& flags, uint16_t value, uint16_t mask) {
    flags = static_cast<uint16_t>((flags & ~mask) | (value & mask));
  }
  static void MaskBitAnd(uint16_t& flags, uint16_t value, uint16_t mask) {
    flags = static_cast<uint16_t>(flags & ~(mask & ~value));
  }

 private:
  const UDMMajPy* Entry(int32_t index) const { return GetPyBlockStart() + index; }
  const unsigned char* EntryPys(const UDMMajPy& e) const { return GetPyStrStart() + e.pyPos; }

  t_UDHeaderMgr* m_mgr;
};
