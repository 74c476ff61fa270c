/*
 * Computes the filter bits used by the hash slots and the deleted-word buckets, and validates an
 * extension-dictionary image before it is read in place. Validate checks the magic, the fixed hash
 * offset and the counts. It then recomputes each index offset from the counts and requires the
 * data offsets to ascend to the image end. Finally it walks every hash slot, input entry,
 * candidate, attached record and the deleted-word table, so each offset a later query follows lies
 * inside its section.
 */
#include "dict/ExtDictFile_ng.h"

#include "base/lstring.h"

namespace n_extDictFile {

uint64_t getHashFilter(const unsigned char* pinyin) {
  if (n_lstring::GetCBLen(pinyin) < 4) return 1;
  // The cast to uint16 keeps a negative id in range: -1 becomes 65535, and 65535 % 64 = 63 selects
  // bit 63. An id of 70 selects bit 6.
  return uint64_t{1} << (static_cast<uint16_t>(n_lstring::UnitAt(pinyin, 1)) % 64);
}

uint64_t getDelTblHashFilter(const unsigned char* word) {
  if (n_lstring::GetCBLen(word) < 4) return 1;
  // For a uint16, & 63 gives the same bit as % 64.
  return uint64_t{1} << (static_cast<uint16_t>(n_lstring::UnitAt(word, 1)) & 63);
}

namespace {

// An lstring starts at offset `at` of a section of `size` bytes and ends in it.
bool LstrFits(const unsigned char* section, int64_t size, int64_t at) {
  // The two length bytes must lie in the section before GetLen reads them.
  if (at < 0 || at + 2 > size) return false;
  return at + 2 + n_lstring::GetLen(section + at) <= size;
}

bool ValidateDelTable(const unsigned char* image, const ExtDictFile_Header_ng& h, int64_t size) {
  const int64_t d = h.delTableOffset;
  const int64_t arr = h.delOffsetArrayOffset;
  const int64_t texts = arr + 4 * static_cast<int64_t>(h.delWordCount);
  // The 256 bucket offsets must end before the offset array, and the texts start after
  // delWordCount 4-byte offsets, within the image.
  if (d + 4 * c_bucketCount > arr || texts > size) return false;
  for (int b = 0; b < c_bucketCount; ++b) {
    const int64_t list = Load<int32_t>(image + d + 4 * b);
    // A zero bucket offset marks an empty bucket.
    if (list == 0) continue;
    if (list < d + 4 * c_bucketCount || list + 2 > arr) return false;
    const int64_t n = Load<int16_t>(image + list);
    // A bucket list is an int16 count followed by that many 16-byte entries, all before the offset
    // array.
    if (n < 0 || list + 2 + n * static_cast<int64_t>(sizeof(ExtDictFile_DelWordHash_ng)) > arr) return false;
    for (int64_t e = 0; e < n; ++e) {
      const auto el = Load<ExtDictFile_DelWordHash_ng>(image + list + 2 + e * sizeof(ExtDictFile_DelWordHash_ng));
      // Each entry's run of words, firstWord plus wordCount, must stay within the deleted-word
      // count.
      if (el.firstWord < 0 || el.wordCount < 0 || el.firstWord + static_cast<int64_t>(el.wordCount) > h.delWordCount)
        return false;
    }
  }
  for (int32_t i = 0; i < h.delWordCount; ++i) {
    const int64_t text = Load<int32_t>(image + arr + 4 * static_cast<int64_t>(i));
    // Text offsets count from the image start and must not point back into the offset array.
    if (text < texts || !LstrFits(image, size, text)) return false;
  }
  return true;
}

}  // namespace

bool Validate(const unsigned char* image, uint64_t size64) {
  // Capping the size at INT32_MAX keeps every int32 offset and the int64 sums below exact.
  if (image == nullptr || size64 < sizeof(ExtDictFile_Header_ng) || size64 > INT32_MAX) return false;
  const auto size = static_cast<int64_t>(size64);
  const auto h = Load<ExtDictFile_Header_ng>(image);
  if (h.magic != ExtDictFile_Header_ng::c_magic || h.hashOffset != 64) return false;
  if (h.slots < 0 || h.slots > 0x8000 || h.inputCount < 0 || h.candCount < 0 || h.attachedCount < 0 ||
      h.delWordCount < 0)
    return false;
  // The index sections follow each other without gaps; the data sections
  // ascend up to the end of the image.
  const int64_t inputIndex = 64 + 12 * static_cast<int64_t>(h.slots);
  const int64_t candIndex = inputIndex + 12 * static_cast<int64_t>(h.inputCount);
  const int64_t attachedIndex = candIndex + 22 * static_cast<int64_t>(h.candCount);
  const int64_t inputData = attachedIndex + 4 * static_cast<int64_t>(h.attachedCount);
  if (h.inputIndexOffset != inputIndex || h.candIndexOffset != candIndex || h.attachedIndexOffset != attachedIndex ||
      h.inputDataOffset != inputData)
    return false;
  // Each data section starts at or after the one before it, and the deleted-word table starts
  // within the image.
  const int64_t chain[] = {h.inputDataOffset,    h.wordDataOffset, h.labelDataOffset,
                           h.attachedDataOffset, h.delTableOffset, size};
  for (size_t i = 1; i < sizeof chain / sizeof chain[0]; ++i)
    if (chain[i] < chain[i - 1]) return false;
  if (h.delOffsetArrayOffset < h.delTableOffset || h.delOffsetArrayOffset > size) return false;

  for (int32_t s = 0; s < h.slots; ++s) {
    const auto slot = Load<ExtDictFile_Hash_ng>(image + 64 + 12 * static_cast<int64_t>(s));
    // A slot with filter 0 is empty, so its firstEntry is checked only for being nonnegative.
    if (slot.firstEntry < 0 || (slot.filter != 0 && slot.firstEntry >= h.inputCount)) return false;
  }
  const unsigned char* inputSection = image + h.inputDataOffset;
  // The input section ends where word data begins. Pinyin offsets count from its start.
  const int64_t inputSize = h.wordDataOffset - h.inputDataOffset;
  for (int32_t e = 0; e < h.inputCount; ++e) {
    const auto in = Load<ExtDictFile_InputIndex_ng>(image + inputIndex + 12 * static_cast<int64_t>(e));
    if (!LstrFits(inputSection, inputSize, in.pinyinOffset)) return false;
    if (in.firstCand < 0 || in.candCount < 0 || in.firstCand + static_cast<int64_t>(in.candCount) > h.candCount)
      return false;
  }
  const unsigned char* wordSection = image + h.wordDataOffset;
  const unsigned char* labelSection = image + h.labelDataOffset;
  for (int32_t c = 0; c < h.candCount; ++c) {
    const auto cand = Load<ExtDictFile_CandIndex_ng>(image + candIndex + 22 * static_cast<int64_t>(c));
    // The word section ends at the label data and the label section ends at the attached data.
    if (!LstrFits(wordSection, h.labelDataOffset - h.wordDataOffset, cand.wordOffset) ||
        !LstrFits(labelSection, h.attachedDataOffset - h.labelDataOffset, cand.labelOffset))
      return false;
  }
  const unsigned char* attachedSection = image + h.attachedDataOffset;
  const int64_t attachedSize = h.delTableOffset - h.attachedDataOffset;
  for (int32_t a = 0; a < h.attachedCount; ++a) {
    const int64_t at = Load<int32_t>(image + attachedIndex + 4 * static_cast<int64_t>(a));
    // uint16 length of what follows, nA, nB, then the key and the lists A1,
    // A2 (nA strings each), B1 and B2 (nB each), all within the record.
    if (!LstrFits(attachedSection, attachedSize, at) || at + 4 > attachedSize) return false;
    const int64_t end = at + 2 + n_lstring::GetLen(attachedSection + at);
    // The record holds the key plus lists A1 and A2 of nA strings each and B1 and B2 of nB strings
    // each. For example, nA = 1 and nB = 2 give 1 + 2 + 4 = 7 strings.
    const int strings = 1 + 2 * attachedSection[at + 2] + 2 * attachedSection[at + 3];
    int64_t p = at + 4;
    for (int i = 0; i < strings; ++i) {
      // Strings are bounded by the record's own end, not by the section.
      if (!LstrFits(attachedSection, end, p)) return false;
      p += 2 + n_lstring::GetLen(attachedSection + p);
    }
  }
  // The deleted-word table is checked only when it holds words.
  return h.delWordCount == 0 || ValidateDelTable(image, h, size);
}

}  // namespace n_extDictFile
