// The minor block area of a user-dictionary image: a pool of 1,024 blocks
// of 192 bytes taking the words learned since the load, a sorted map of the
// pinyins that have blocks and, per pinyin, a list of word blocks. Blocks
// are only ever handed out; a deleted word keeps its block with use count 0.
// A view through the image's t_UDHeaderMgr, owning nothing; callers hold the
// global shared-memory lock. CombineMemDict folds the area into a fresh
// major part for saving.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "dict/t_UDHeaderMgr.h"
#include "dict/t_usrFreqer.h"

class t_minorUsrDict {
 public:
  explicit t_minorUsrDict(t_UDHeaderMgr* mgr) : m_mgr(mgr) {}

  t_UDMinHeader* GetHeader() const { return reinterpret_cast<t_UDMinHeader*>(m_mgr->GetMinHeader()); }
  unsigned char* GetBasePtr() const { return m_mgr->GetMinHeader(); }
  UDMMinBlock* GetRootBlock() const {
    return reinterpret_cast<UDMMinBlock*>(m_mgr->GetMinHeader() + n_usrDict::c_minorHeaderSize);
  }
  int32_t GetPysCounter() const { return GetHeader()->pyBlocks; }
  int32_t GetPyLStrBytes() const { return GetHeader()->pyBytes; }
  int32_t GetWordCounter() const { return GetHeader()->liveWords; }
  int32_t BlockMapId2BlockId(int32_t mapIndex) const { return GetHeader()->map[mapIndex]; }
  const unsigned char* GetWordLstr(int32_t block) const { return GetRootBlock()[block].word.word; }
  const unsigned char* GetPyLstr(int32_t block) const { return GetRootBlock()[block].py.pys; }

  // Binary search of the block map; a miss gives the insertion point, or
  // -1 past the end or in an empty map.
  bool Search(const unsigned char* pys, int32_t& mapPos) const;
  // The pinyin block of pys when it has a live word, else -1.
  int32_t MatchPrefix(const unsigned char* pys, bool& longer) const;
  int GetWord(t_usrFreqer& freqer, int32_t pyBlock, int32_t* ids, uint16_t* flags, int32_t* freqs, int max) const;
  int GetWord_Address(int32_t pyBlock, int32_t* ids, uint16_t* flags, int32_t* values, int max) const;
  // Pinyin blocks below pys (pys a proper prefix) as gateway + block.
  int GetLongPys(const unsigned char* pys, int32_t* ids, const unsigned char** pyLstrs, int max) const;
  bool haveWords(int32_t pyBlock) const;
  bool WordExists(const unsigned char* pys, const unsigned char* word, int32_t& id) const;

  // Callers check Full first and pass a pinyin of 1 to 64 ids and a word
  // of 1 to 64 units.
  int32_t Add(const unsigned char* pys, const char16_t* word, uint16_t flags);
  int AddFromiCloud(const unsigned char* pys, const char16_t* word);
  bool Delete(const unsigned char* pys, const unsigned char* word);
  bool DeleteOneAddress(const unsigned char* pys, const unsigned char* word);
  int32_t CreatePyBlock(const unsigned char* pys);
  int32_t CreateWordBlock(int32_t pyBlock, const char16_t* word);
  static int UpdateWord(UDMMinWordBlock& w, uint16_t flags, uint32_t time);
  static void InitWord(UDMMinWordBlock& w, uint16_t flags, uint32_t time);

  bool Full() const { return GetHeader()->usedBlocks >= n_usrDict::c_minorFullUsed; }
  bool Empty() const { return GetHeader()->usedBlocks == 0; }
  int32_t UserWordNum(t_error& err) const;
  void Clean();
  void reset();

  // Builds in dest a fresh image of source's size whose major part holds
  // every live word of source (major entries first where pinyins meet) and
  // whose minor block area is empty. dest must have source's total size.
  static bool CombineMemDict(const unsigned char* source, unsigned char* dest);

 private:
  // The word block of pys and word (live or not), or -1.
  int32_t FindWord(const unsigned char* pys, const unsigned char* word) const;

  t_UDHeaderMgr* m_mgr;
};
