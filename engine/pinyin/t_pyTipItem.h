// t_pyTipItem: one 36-byte record of "ruzu_pytip.bin": a reading (pinyin-id
// lstring of at most 7 ids), a word (lstring of at most 7 units) and the
// offset of its tip lstring in the tip block. Items are sorted by reading,
// then word, in n_lstring::Compare order. A view over read-only bytes.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct t_pyTipItem {
  static constexpr int c_fieldBytes = 16;
  static constexpr int c_maxPayload = 14;

  uint8_t reading[c_fieldBytes];
  uint8_t word[c_fieldBytes];
  int32_t tipOffset;

  const uint8_t* GetTip(const uint8_t* tipBase) const { return tipBase + tipOffset; }

  // 2 / -2 by the readings when they differ, else 1 / 0 / -1 by the words.
  static int ComparePysWordToTipItem(const uint8_t* reading, const uint8_t* word, const t_pyTipItem& item);
  static int Compare(const t_pyTipItem& a, const t_pyTipItem& b);
  // The item with exactly this reading and word, or null.
  static const t_pyTipItem* FindPyTipItem(const t_pyTipItem* items, int count, const uint8_t* reading,
                                          const uint8_t* word);
};
#pragma pack(pop)

static_assert(sizeof(t_pyTipItem) == 36);
