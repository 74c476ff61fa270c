// The 5,440-byte header of a zcel cell dictionary, laid out exactly as in the
// file (little-endian, no padding), with the names of its counts and texts.
// A plain value: each reader keeps its own copy; any thread.
//
// The file after the header: the pinyin table, the grouped words, the flat
// word records, the deleted words and the attached records, in this order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "zcel headers are read in place as little-endian");

struct SCDFileHeader {
  static constexpr int c_size = 5440;
  static constexpr uint32_t c_magicOld = 0x01534344;
  static constexpr uint32_t c_magic = 0x01534345;  // what this system writes
  static constexpr uint32_t c_magicAlt = 0x01536DD2;
  static constexpr int c_idUnits = 32;
  static constexpr int c_nameUnits = 260;
  static constexpr int c_descUnits = 1024;

  int32_t headSize;        // 0: offset of the pinyin table (readers continue at 5,440)
  uint32_t magic;          // 4
  int32_t formatVersion;   // 8
  unsigned char md5[16];   // 12: digest of every byte after the header
  char16_t id[c_idUnits];  // 28
  int32_t flatCount;       // 92: records of the flat word section
  int32_t reserved96;      // 96
  int32_t reserved100;     // 100
  int32_t attachedCount;   // 104
  int32_t reserved108;     // 108
  int32_t reserved112;     // 112
  int32_t delWordCount;    // 116: 0 or less when there are none
  unsigned char reserved120[164];
  int32_t contentVersion;          // 284
  int32_t groupCount;              // 288: pinyin groups of the grouped section
  int32_t groupWordCount;          // 292: words of the grouped section
  int32_t groupPysSize;            // 296
  int32_t groupWordSize;           // 300
  char16_t name[c_nameUnits];      // 304
  char16_t type[c_nameUnits];      // 824
  char16_t desc[c_descUnits];      // 1344
  char16_t examples[c_descUnits];  // 3392

  static bool IsMagicNumberValid_S(const SCDFileHeader& h) {
    return h.magic == c_magicOld || h.magic == c_magic || h.magic == c_magicAlt;
  }
  // Every count that readers require to be 0 or more is.
  bool CountsValid() const;
  // The counts fit a body (the bytes after the header) of bodyBytes: each
  // announced record takes at least its smallest size there, so no count
  // asks for more records than the file can hold.
  bool CountsFit(uint64_t bodyBytes) const;
  // Stores a zero into the last unit of the name, type, description and
  // example fields, so that each ends within its field.
  void TerminateTexts();
  int64_t GetWordCount() const { return int64_t{groupWordCount} + flatCount; }
};

static_assert(sizeof(SCDFileHeader) == SCDFileHeader::c_size);
static_assert(offsetof(SCDFileHeader, id) == 28);
static_assert(offsetof(SCDFileHeader, flatCount) == 92);
static_assert(offsetof(SCDFileHeader, delWordCount) == 116);
static_assert(offsetof(SCDFileHeader, contentVersion) == 284);
static_assert(offsetof(SCDFileHeader, name) == 304);
static_assert(offsetof(SCDFileHeader, type) == 824);
static_assert(offsetof(SCDFileHeader, desc) == 1344);
static_assert(offsetof(SCDFileHeader, examples) == 3392);
