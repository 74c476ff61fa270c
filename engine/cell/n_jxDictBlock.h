// Reader of the predecessor input method's dictionary block: the container
// of its Chinese user words, English user words and cell dictionaries, whose
// words are sequences of codes into compiled-in encoding tables. Locates the
// sections of a block held in memory and decodes one word at a time: a
// Chinese word into its characters and apostrophe-separated reading, an
// English word into its letters. Every read is
// bounded by the block. Free functions and plain records; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cell/LTEncode_English.h"

namespace n_jxDict {

constexpr uint32_t c_magic = 0x0201584A;  // "JX" 0x01 0x02
constexpr uint32_t c_longHeaderVersion = 0x01020002;
constexpr int c_shortHeader = 424;
constexpr int c_longHeader = 472;
constexpr int c_maxCnCodes = 16;
constexpr int c_maxEnCodes = 32;

// A located block: the buffer and the places of the sections it reads.
struct t_block {
  const unsigned char* data = nullptr;
  uint32_t size = 0;
  uint32_t headerSize = 0;
  uint32_t unitBytes = 0;
  uint32_t itemCount = 0;
  uint32_t indexCount = 0;
  uint64_t groupTable = 0;  // offsets from the start of the buffer
  uint64_t codeArea = 0;
  uint64_t index = 0;
};

// A decoded Chinese word.
struct t_cnWord {
  std::u16string text;
  std::u16string reading;  // syllables joined by "'"
};

bool IMDict_IsValidBlock(const unsigned char* data, uint32_t size);
// Locates the sections; false for an invalid block or sections outside it.
bool IMDict_MakeData(const unsigned char* data, uint32_t size, t_block& out);
inline uint32_t IMDict_GetItemTotal(const t_block& b) { return b.itemCount; }
// The codes of item i (from the end with reverse), at most capacity; false
// for an empty entry, a longer word or codes outside the block.
bool IMDict_GetPhraseItem(const t_block& b, bool reverse, uint32_t i, std::vector<uint32_t>& codes, int capacity);
// Item i decoded through the Chinese tables; false when any code has no
// character or no reading.
bool IMDict_GetItemData(const t_block& b, bool reverse, uint32_t i, t_cnWord& out);
// Item i decoded through the English letter table, each code as coded;
// false when a code names no character.
bool LTDictMgr_GetItemData(const t_block& b, const t_ltEncode& enc, bool reverse, uint32_t i, std::u16string& out);
// Characters and reading of codes (mode 1: whole syllables, separator "'").
bool HPPhrase_GetHanCode(const std::vector<uint32_t>& codes, t_cnWord& out);

// The engine's pinyin ids of an apostrophe-separated reading, -1 for a
// syllable the engine's table does not hold.
std::vector<int16_t> makePys(const std::u16string& reading);

}  // namespace n_jxDict
