// Layout of ruzu_ext.bin, the extension dictionary image that merges the
// enabled cell dictionaries (little-endian, packed). Offsets of the input,
// word, label and attached data count from the start of their section; the
// bucket and text offsets of the deleted-word table count from the start of
// the image. Written by t_scdBuilder_ng, read in place by t_extDict_ng;
// constants and plain records only, any thread.
//
//   header (64 bytes) | hash slots | input index | candidate index |
//   attached index | input data | word data | label data | attached data |
//   deleted-word table (bucket array, bucket lists, offset array, texts)
#pragma once

#include <cstdint>
#include <cstring>

#include "dict/ExtDictMem_ng.h"

struct ExtDictFile_Header_ng {
  static constexpr int32_t c_magic = 20111111;

  int32_t magic;
  int32_t slots;  // pinyin ids of the system syllable table at build time
  int32_t inputCount;
  int32_t candCount;
  int32_t attachedCount;
  int32_t delWordCount;
  int32_t hashOffset;  // always 64
  int32_t inputIndexOffset;
  int32_t candIndexOffset;
  int32_t attachedIndexOffset;
  int32_t inputDataOffset;
  int32_t wordDataOffset;
  int32_t labelDataOffset;
  int32_t attachedDataOffset;
  int32_t delTableOffset;
  int32_t delOffsetArrayOffset;
};
static_assert(sizeof(ExtDictFile_Header_ng) == 64);

#pragma pack(push, 1)
// One slot per first pinyin id: the first entry starting with it and the OR
// of getHashFilter over those entries.
struct ExtDictFile_Hash_ng {
  int32_t firstEntry;
  uint64_t filter;
};

struct ExtDictFile_InputIndex_ng {
  int32_t pinyinOffset;
  int32_t firstCand;
  int32_t candCount;
};

struct ExtDictFile_CandIndex_ng {
  int32_t wordOffset;
  int32_t labelOffset;
  ExtDictMem_WordExt_ng ext;
};

struct ExtDictFile_AttachedIndex_ng {
  int32_t offset;
};

// One first unit inside a deleted-word bucket.
struct ExtDictFile_DelWordHash_ng {
  uint16_t firstUnit;
  int32_t firstWord;
  int16_t wordCount;
  uint64_t filter;
};
#pragma pack(pop)

static_assert(sizeof(ExtDictFile_Hash_ng) == 12);
static_assert(sizeof(ExtDictFile_InputIndex_ng) == 12);
static_assert(sizeof(ExtDictFile_CandIndex_ng) == 22);
static_assert(sizeof(ExtDictFile_AttachedIndex_ng) == 4);
static_assert(sizeof(ExtDictFile_DelWordHash_ng) == 16);

namespace n_extDictFile {

constexpr int c_bucketCount = 256;

// Filter bit of a pinyin: bit 0 for 0 or 1 ids, else the second id mod 64.
uint64_t getHashFilter(const unsigned char* pinyin);
// Filter bit of a deleted word: bit 0 for 0 or 1 units, else its second
// unit & 63.
uint64_t getDelTblHashFilter(const unsigned char* word);

// A copy of a packed record at p (no alignment needed).
template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A copy of the i-th of the packed candidate records that start at first
// (as t_extDict_ng::GetWord hands them out).
inline ExtDictFile_CandIndex_ng LoadCand(const ExtDictFile_CandIndex_ng* first, int i) {
  return Load<ExtDictFile_CandIndex_ng>(reinterpret_cast<const unsigned char*>(first) +
                                        sizeof(ExtDictFile_CandIndex_ng) * static_cast<size_t>(i));
}

// The image's header and sections are consistent with its size: every
// offset and count lies within it, every string within its section, every
// index within its table. Queries rely on nothing else.
bool Validate(const unsigned char* image, uint64_t size);

}  // namespace n_extDictFile
