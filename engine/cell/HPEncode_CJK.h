// The predecessor's Chinese encoding: its pinyin items (the empty item, the
// apostrophe and 415 syllables in alphabetical order) and its character
// table, where a character code is an index to a (character, pinyin item)
// record. Read-only tables compiled in; any thread.
//
// Only the records that are known are held: the first ten of the table
// (the empty record, U+3007 and the readings of U+4E00 to U+4E03). Codes
// beyond them have no character, so real blocks that use them decode only
// as far as these records go.
#pragma once

#include <cstdint>

namespace n_jxDict {

constexpr int c_pinyinItems = 417;

struct t_hanRecord {
  char16_t character;
  uint16_t pinyinItem;
};

// The text of a pinyin item (null for an id at or beyond 417).
const char16_t* HPPinyin_GetString(uint32_t item);
// The pinyin item of a syllable text, 0 when there is none.
uint16_t HPPinyin_Find(const char16_t* syllable);
// The record of a character code, null beyond the table.
const t_hanRecord* HPHan_Get(uint32_t code);
uint32_t HPHan_Count();

}  // namespace n_jxDict
