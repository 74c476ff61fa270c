/*
 * Decodes words from a predecessor dictionary block held in memory. IMDict_MakeData checks the
 * block and fills a t_block with section offsets measured from the buffer start.
 * IMDict_GetPhraseItem reads one index entry and its codes. HPPhrase_GetHanCode turns those codes
 * into Chinese characters and a reading, and LTEncode_GetPhraseString turns them into English
 * letters. makePys maps a reading to the engine's pinyin ids through the t_sysCopusPy singleton.
 * Offsets are widened to 64 bits before any check, so sums of 32-bit header fields cannot wrap.
 */
#include "cell/n_jxDictBlock.h"

#include <cstring>

#include "base/n_byteCoding.h"
#include "cell/HPEncode_CJK.h"
#include "dict/t_sysCopusPy.h"

namespace n_jxDict {

namespace {

// Tests offset plus length against the size without adding them. The offset is checked first, so
// size - offset cannot underflow: with size 1000 and offset 990, length 20 fails because 20 > 10.
bool Inside(const t_block& b, uint64_t offset, uint64_t length) {
  return offset <= b.size && length <= b.size - offset;
}

}  // namespace

bool IMDict_IsValidBlock(const unsigned char* data, uint32_t size) {
  // Null data is refused before any read, and the block must be strictly longer than the short
  // header.
  return data != nullptr && size > c_shortHeader && n_byteCoding::Get32(data) == c_magic;
}

bool IMDict_MakeData(const unsigned char* data, uint32_t size, t_block& out) {
  if (!IMDict_IsValidBlock(data, size)) return false;
  t_block b;
  b.data = data;
  b.size = size;
  // The version word picks the header size. The next check is needed because the validity test
  // only guarantees the short header.
  b.headerSize = n_byteCoding::Get32(data + 144) == c_longHeaderVersion ? c_longHeader : c_shortHeader;
  if (size < b.headerSize) return false;
  b.unitBytes = n_byteCoding::Get16(data + 150);
  b.itemCount = n_byteCoding::Get32(data + 156);
  b.indexCount = n_byteCoding::Get32(data + 164);
  // Section offsets in the header count from the end of the header. Adding headerSize turns them
  // into buffer offsets. Only the index is range-checked here; the group table and code area are
  // checked for each item when it is read.
  b.groupTable = uint64_t{b.headerSize} + n_byteCoding::Get32(data + 240);
  b.codeArea = uint64_t{b.headerSize} + n_byteCoding::Get32(data + 248);
  b.index = uint64_t{b.headerSize} + n_byteCoding::Get32(data + 280);
  // Units of 1 to 4 bytes; the index must lie wholly in the block.
  if (b.unitBytes < 1 || b.unitBytes > 4 || !Inside(b, b.index, uint64_t{b.indexCount} * 4)) return false;
  out = b;
  return true;
}

bool IMDict_GetPhraseItem(const t_block& b, bool reverse, uint32_t i, std::vector<uint32_t>& codes, int capacity) {
  codes.clear();
  if (i >= b.indexCount) return false;
  // reverse counts from the last index entry: with indexCount 10, i 0 reads entry 9.
  const uint32_t position = reverse ? b.indexCount - i - 1 : i;
  const uint32_t entry = n_byteCoding::Get32(b.data + b.index + 4 * uint64_t{position});
  // An entry packs the word length in its top 8 bits and the word's ordinal within its length
  // group in the low 24 bits: 0x03000005 is word 5 (zero-based) of the three-code group.
  const uint32_t length = entry >> 24;
  const uint32_t ordinal = entry & 0xFFFFFF;
  if (entry == 0 || length == 0 || static_cast<int>(length) > capacity) return false;
  // The group table holds one 24-byte record per word length, indexed by the length itself. The
  // value at byte 12 of the record is the group's start within the code area.
  const uint64_t group = b.groupTable + 24 * uint64_t{length};
  if (!Inside(b, group, 24)) return false;
  // The words of a group lie back to back, each length*unitBytes long. With length 2, unitBytes 2
  // and ordinal 3, the word starts 12 bytes past the group's start.
  const uint64_t at = b.codeArea + n_byteCoding::Get32(b.data + group + 12) + uint64_t{length} * ordinal * b.unitBytes;
  if (!Inside(b, at, uint64_t{length} * b.unitBytes)) return false;
  for (uint32_t k = 0; k < length; ++k) codes.push_back(n_byteCoding::GetN(b.data + at + k * b.unitBytes, b.unitBytes));
  return true;
}

bool HPPhrase_GetHanCode(const std::vector<uint32_t>& codes, t_cnWord& out) {
  // Starts from an empty word, so an empty code list yields an empty word and true.
  out = t_cnWord{};
  if (codes.size() > c_maxCnCodes) return false;
  for (size_t k = 0; k < codes.size(); ++k) {
    const t_hanRecord* record = HPHan_Get(codes[k]);
    if (record == nullptr || record->character == 0 || record->pinyinItem == 0) return false;
    const char16_t* syllable = HPPinyin_GetString(record->pinyinItem);
    if (syllable == nullptr) return false;
    out.text.push_back(record->character);
    // The apostrophe goes before every syllable except the first, giving readings of the form
    // a'b'c.
    if (k != 0) out.reading.push_back(u'\'');
    out.reading += syllable;
  }
  return true;
}

bool IMDict_GetItemData(const t_block& b, bool reverse, uint32_t i, t_cnWord& out) {
  std::vector<uint32_t> codes;
  // The capacity equals the limit HPPhrase_GetHanCode enforces, so an over-long word fails at the
  // index step before any decoding.
  return IMDict_GetPhraseItem(b, reverse, i, codes, c_maxCnCodes) && HPPhrase_GetHanCode(codes, out);
}

bool LTDictMgr_GetItemData(const t_block& b, const t_ltEncode& enc, bool reverse, uint32_t i, std::u16string& out) {
  std::vector<uint32_t> codes;
  out.clear();
  return IMDict_GetPhraseItem(b, reverse, i, codes, c_maxEnCodes) &&
         LTEncode_GetPhraseString(enc, codes, out, e_ltAsCoded);
}

// Splits at every apostrophe. An empty reading gives no ids, and a leading or doubled apostrophe
// passes an empty syllable to Id.
std::vector<int16_t> makePys(const std::u16string& reading) {
  std::vector<int16_t> ids;
  size_t start = 0;
  while (start < reading.size()) {
    size_t end = reading.find(u'\'', start);
    if (end == std::u16string::npos) end = reading.size();
    const std::u16string syllable = reading.substr(start, end - start);
    ids.push_back(t_sysCopusPy::Instance().Id(syllable.c_str()));
    start = end + 1;
  }
  return ids;
}

}  // namespace n_jxDict
