// The in-memory records of an extension-dictionary build: the words, deleted
// words and attached records that the cell-dictionary parser hands to the
// merger and the builder. Every string and record lives in the arena of the
// build that made it; plain data, used by the one thread running the build.
#pragma once

#include <cstdint>
#include <cstring>

// The 14-byte word extension, stored alike in memory and in ruzu_ext.bin.
#pragma pack(push, 1)
struct ExtDictMem_WordExt_ng {
  int16_t fixedPos;  // fixed candidate position, 0 for none
  int32_t priority;  // priority of the source dictionary
  int32_t freq;
  float scoreAdjust;  // 0 for none
};
#pragma pack(pop)
static_assert(sizeof(ExtDictMem_WordExt_ng) == 14);

// One node of a word's label list (the tags of its source dictionaries).
struct ExtDictMem_Label_ng {
  ExtDictMem_Label_ng* next;
  int32_t label;
};

struct ExtDictMem_WordRaw_ng {
  unsigned char* pinyin;  // lstring of int16 pinyin ids
  unsigned char* word;    // lstring of UTF-16 text
  ExtDictMem_WordExt_ng* ext;
  ExtDictMem_Label_ng* labels;
  // Index of the dictionary the word came from among those of one build.
  int32_t source;
};

struct ExtDictMem_DelWord_ng {
  unsigned char* word;  // lstring
};

// An attached record exactly as in the zcel file, its 6 head bytes included:
// int16 total length T, int16 T - 4, uint8 nA, uint8 nB, the key lstring,
// then nA, nA, nB and nB lstrings (lists A1, A2, B1, B2).
struct ExtDictMem_AttachedRaw_ng {
  unsigned char* record;
};
