// The deleted-word image and its file. The image is one flat block:
//   36-byte header (below), an index of `capacity` int32 slots (the first
//   `count` in use, each the offset of an entry in the data area, in entry
//   order), then the data area of `dataSize` bytes, entries (lstrings) one
//   after the other from offset 0.
// The file "ruzu_delWord.bin" (version 4.1) is UTF-16 text: "[header]", the
// first seven header words one per line, an empty line, "[data]", then one
// line per entry in index order, each unit as four five-bit symbols. The
// older binary version 4.0 (format 20080918, 8-byte slots) is converted on
// load. Plain functions over caller memory; any thread, no lock.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/t_error.h"
#include "base/t_path.h"

struct t_delWordDictHeader {
  static constexpr int32_t c_format = 20090122;
  static constexpr int32_t c_formatV40 = 20080918;
  static constexpr int32_t c_indexOffset = 36;
  static constexpr int c_initialSlots = 32;
  static constexpr int c_dataPerSlot = 16;
  // The image is full when less than this is free in the data area.
  static constexpr int c_minFree = 512;
  static constexpr int c_maxWordUnits = 512;
  // Larger images are refused when read from a file.
  static constexpr unsigned long c_maxImageSize = 64ul << 20;

  int32_t format;
  int32_t count;
  int32_t capacity;
  int32_t indexOffset;
  int32_t used;
  int32_t dataSize;
  int32_t dataOffset;
  int32_t deletions;  // since the data area was last compacted; not in the file
  uint8_t modified;   // the image differs from the file; not in the file
  uint8_t pad[3];

  bool Verify() const;
  // Full: no free slot, less than c_minFree data bytes free, or (blockSize
  // not 0) a block smaller than the image.
  bool IsFull(unsigned long blockSize) const;
  unsigned long GetTotalSize() const;
  bool IsEmptyInFile() const { return count == 0; }

  int32_t* Slots() { return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(this) + indexOffset); }
  const int32_t* Slots() const {
    return reinterpret_cast<const int32_t*>(reinterpret_cast<const unsigned char*>(this) + indexOffset);
  }
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this) + dataOffset; }
  const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(this) + dataOffset; }
  // The entry of slot i, or null when the slot points outside the used
  // part of the data area.
  const unsigned char* EntryAt(int i) const;
  // Binary search in entry order: true with the slot of key, else false
  // with the slot where it belongs.
  bool FindPos(const unsigned char* key, int& pos) const;

  // An empty image of n slots from malloc: 36 + 20 x n bytes.
  static bool MakeEmptyDataMem(int n, unsigned char*& image, unsigned long& size);

  // Reads the version 4.1 file; a missing file gives the empty image of 32
  // slots. The image is from malloc.
  static bool TxtDictLoad(t_error& err, const t_path& path, unsigned char*& image, unsigned long& size);
  // Writes the image (memSize bytes of memory hold it) when it is modified;
  // an image without entries removes the file instead.
  static bool TxtDictSave(t_error& err, const unsigned char* image, unsigned long memSize, const t_path& path);
  // Reads a version 4.0 file and converts it: twice the slots, entries
  // sorted, duplicates dropped, marked modified.
  static bool LoadAndUpdateFromV40(t_error& err, const t_path& path, unsigned char*& image, unsigned long& size);
};
static_assert(sizeof(t_delWordDictHeader) == 36);
