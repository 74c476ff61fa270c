// Layout of the system word dictionary and bigram model file (ruzu_core.bin,
// also the update file ruzu_coreup.bin) and of its packed source
// (sysmodel.bin): sizes, format numbers, capacities, the fixed-size records
// read in place (their numbers go through n_byteCoding). Header only; no state, any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/n_byteCoding.h"

namespace n_coreFile {

// Word dictionary.
constexpr int32_t kVersionMin = 20060000;
constexpr int32_t kVersionMax = 20160820;
constexpr int32_t kFormatOld = 20090716;
constexpr int32_t kFormatNew = 20111114;

constexpr int kMaxPinyinId = 440;  // ids 0..440 have keys
constexpr int kPyStride = 441;
constexpr int kKeyCount = 194922;  // 441 * 441 two-syllable keys + 441 one-syllable keys
constexpr int kKeyEntrySize = 10;
constexpr int kHeaderSize = 28;
constexpr int64_t kKeyIndexSize = int64_t{kKeyCount} * kKeyEntrySize;
constexpr int kWordRecordSize = 9;
constexpr int kNodeSize = 8;
constexpr int kNameRecordSize = 5;
constexpr int kJpIndexCount = 702;  // 26 one-letter keys, 676 two-letter keys
constexpr int kJpIndexEntrySize = 5;
constexpr int kJpIndexSize = kJpIndexCount * kJpIndexEntrySize;
constexpr int kJpRecordSize = 16;

// A packed text value at or above this marks the last word of its pinyin.
constexpr uint32_t kRunMark = 2000000;
constexpr uint32_t kMaxTextOffset = 1999998;
constexpr uint32_t kTextFieldMask = 0x3FFFFF;  // bits 0..21

// Capacities of the format, kept by the writers and checked by the readers.
constexpr int kMaxNodes = 500000;
constexpr int kMaxTextUnits = 2000000;
constexpr int kMaxNameRecords = 20000;
constexpr int kMaxJpRecords = 14040;
constexpr int kMaxJpPerKey = 255;
constexpr int kMaxSyllables = 11;
constexpr int kMaxFreqCode = 2047;
constexpr int kMaxGramId = 131071;  // 17 bits
// A trie below one key is at most this deep (syllables 3 to 11).
constexpr int kMaxTrieDepth = kMaxSyllables - 2;

// Bigram model.
constexpr int32_t kBigramFormat = 20110307;
constexpr int kModelHeaderSize = 12;
constexpr int kGramRecordSize = 10;
constexpr int kPartHeaderSize = 16;
constexpr int kPairSize = 3;
constexpr int kPartCount = 4;
constexpr int kLowRange = 65536;
constexpr int kNeutralBigram = 350;
constexpr int kUnknownUnigram = 1400;
constexpr int kMaxUnigram = 0x3FFF;  // 14 bits
// The stored 8-bit pair value v stands for the cost v * 3 - 512.
constexpr int PairCost(int v) { return v * 3 - 512; }
// The 16 levels of a pair value in the packed source; the pair's flag is
// or-ed into bit 0.
constexpr unsigned char kValueMap[16] = {0, 18, 36, 54, 72, 90, 108, 118, 128, 138, 148, 158, 168, 178, 188, 206};

// Packed source (sysmodel.bin).
constexpr int kItemRecordSize = 64;
constexpr int kSourceCounts = 12;

}  // namespace n_coreFile

// Keys of the dictionary's direct index: a two-syllable pinyin (a, b) and a
// one-syllable pinyin a. Ids must lie in 0..440.
constexpr int pykey2(int a, int b) { return a + b * n_coreFile::kPyStride; }
constexpr int pykey1(int a) { return a + n_coreFile::kPyStride * n_coreFile::kPyStride; }
// The bit of a third syllable in a two-syllable key's child mask.
constexpr uint16_t pyBit16(int s) { return static_cast<uint16_t>(1u << (s & 15)); }

// Word record, read in place from the file.
struct s_sysPyData {
  unsigned char m_bytes[9];

  uint16_t GramLow() const { return n_byteCoding::Get16(m_bytes); }
  uint32_t Packed() const { return n_byteCoding::Get32(m_bytes + 2); }
  uint8_t Attr() const { return m_bytes[6]; }
  uint16_t FreqWord() const { return n_byteCoding::Get16(m_bytes + 7); }
  int Freq() const { return FreqWord() & 0x7FF; }
  int NameIndex() const { return static_cast<int>(((Packed() >> 22) << 5) | (FreqWord() >> 11)); }
  int getGramIdW() const { return GramLow() + ((Attr() & 0x80) ? 65536 : 0); }
};
static_assert(sizeof(s_sysPyData) == 9);

// Jianpin record: the word and pinyin of a one- or two-letter initial key.
struct s_jpData {
  unsigned char m_bytes[16];

  uint16_t GramLow() const { return n_byteCoding::Get16(m_bytes); }
  bool get_large_index() const { return (n_byteCoding::Get16(m_bytes + 2) & 0x8000) != 0; }
  int get_freq() const { return n_byteCoding::Get16(m_bytes + 2) & 0x7FFF; }
  int GetGramId() const { return GramLow() + (get_large_index() ? 65536 : 0); }
  // Pinyin-id lstring of one or two ids, and the word's lstring.
  const unsigned char* Pys() const { return m_bytes + 4; }
  const unsigned char* Word() const { return m_bytes + 10; }
};
static_assert(sizeof(s_jpData) == 16);

// Gram record of the bigram model.
struct t_uniInfo {
  unsigned char m_bytes[10];

  uint16_t Field(int i) const { return n_byteCoding::Get16(m_bytes + 2 * i); }
  int get_unigram() const { return Field(0) & 0x3FFF; }
  int get_backoff() const { return Field(1); }
  int get_pattern() const { return Field(2); }
  // Position 0: the left half (stands in as the second of a pair); 1: the
  // right half (as the first); 0 for any other position or no half.
  int get_half(int pos) const {
    if (pos == 0) return Field(3) + ((Field(0) & 0x8000) ? 65536 : 0);
    if (pos == 1) return Field(4) + ((Field(0) & 0x4000) ? 65536 : 0);
    return 0;
  }
};
static_assert(sizeof(t_uniInfo) == 10);
