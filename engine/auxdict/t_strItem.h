// One entry of a string dictionary as it lies in the files and in the user
// block: the offset of its text in the string area, the last use and the use
// count. Packed little-endian 24-byte records; the arrays they form are kept
// in letter order. Plain data; any thread with the owner's lock.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct t_strItem {
  int32_t strOffset;  // byte offset of the text (an lstring) in the string area
  int32_t reserved1;  // carried along unchanged
  int64_t lastUse;    // seconds since 1970-01-01 UTC
  int32_t useCount;
  int32_t reserved2;  // carried along unchanged

  // Binary search in letter order: true with the index of the identical
  // text, else false with the index at which the text would be inserted.
  static bool FindStrPos(const unsigned char* text, const t_strItem* items, int count, const unsigned char* store,
                         int& index);
};
#pragma pack(pop)
static_assert(sizeof(t_strItem) == 24, "string item record is 24 bytes");
