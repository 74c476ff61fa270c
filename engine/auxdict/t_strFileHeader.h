// The 44-byte header of a string dictionary file (system and user files
// alike), little-endian, followed by count x itemSize item bytes and the
// string area. Plain data; any thread.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct t_strFileHeader {
  static constexpr uint32_t c_headerSize = 44;
  static constexpr uint32_t c_magic = 0x0132420D;
  static constexpr uint32_t c_itemSize = 24;
  // A user file whose sizes add up to more than this is ignored.
  static constexpr int64_t c_maxFileSize = 0x200000;

  uint32_t headerSize;
  uint32_t version;
  uint32_t magic;
  int32_t itemCount;
  uint32_t itemSize;
  uint32_t strBytes;
  uint32_t fileSize;
  uint8_t reserved[16];

  // Header size + count x item size + string bytes, in 64 bits.
  int64_t CalcSizeOfFile() const {
    return static_cast<int64_t>(headerSize) + static_cast<int64_t>(itemCount) * itemSize + strBytes;
  }
  // The file-size field agrees with the sizes (and the count is not negative).
  bool SizeRelationRight() const { return itemCount >= 0 && CalcSizeOfFile() == fileSize; }
  // An empty header: the magic, item size 24, nothing in it.
  void SetEmpty(uint32_t versionWord);
};
#pragma pack(pop)
static_assert(sizeof(t_strFileHeader) == 44, "string file header is 44 bytes");
