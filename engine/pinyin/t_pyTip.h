// t_pyTip: the table of mistaken readings, as a renewable block built from
// "ruzu_pytip.bin" and rebuilt when the pinyin-tip serial moves. FindLstrTip
// answers whether a (reading, word) pair has a display tip; a small cache
// makes each reading yield its tip at most once per run of lookups. One
// process-wide instance (Instance); conversion thread only, lookups under
// the caller's shared-memory lock.
#pragma once

#include <cstdint>

#include "base/n_crossProcessNames.h"
#include "base/t_renewableMemory.h"
#include "pinyin/t_pyTipHeader.h"
#include "pinyin/t_pyTipItem.h"

class t_pyTip : public t_renewableMemory {
 public:
  static constexpr const char16_t* c_blockName = n_crossProcessNames::c_pinyinTipBlock;
  // Longest reading looked up, in bytes (7 pinyin ids).
  static constexpr int c_maxReadingBytes = 14;

  static t_pyTip* Instance();
  static void DestroyInstance();

  // Over a loader of the caller's (the process-wide one by Instance).
  explicit t_pyTip(i_renewable* renewer);
  ~t_pyTip() override = default;

  // The tip of (reading, word), or null; see the class comment for the cache.
  const uint8_t* FindLstrTip(t_lockerMemSharable& lock, const uint8_t* reading, const uint8_t* word);
  void ClearCache();
  // The block is mapped and a header was seen (IsValid tells only the block).
  bool IsTableValid() const;
  const t_pyTipHeader* GetHeader() const { return m_header; }
  const t_pyTipItem* GetItems() const;
  int GetItemCount() const { return m_header != nullptr ? m_header->itemCount : 0; }
  bool GetVersionContent(int& version);

 private:
  const uint8_t* GetTipBase() const;
  // The item whose reading equals reading, or null.
  const t_pyTipItem* FindByReading(const uint8_t* reading) const;

  const t_pyTipHeader* m_header = nullptr;
  // A copy of the reading last asked for, so that a caller reusing its
  // buffer for another reading is not answered from the cache.
  uint8_t m_lastReading[2 + c_maxReadingBytes] = {};
  bool m_hasLastReading = false;
  const uint8_t* m_cachedWord = nullptr;
  const t_pyTipItem* m_cachedItem = nullptr;
  bool m_bEverFailLoad = false;
};
