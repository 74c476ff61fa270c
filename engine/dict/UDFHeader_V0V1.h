// The 44-byte header of a user-dictionary file (V1, and V0 under its own
// magic), little-endian at content offset 0, and the rule that sizes an
// in-memory image for a file. A plain value; any thread.
#pragma once

#include <cstdint>

#include "base/t_byteStream.h"
#include "base/t_error.h"

struct UDFHeader_V0V1 {
  uint32_t magic;
  unsigned char md5[16];  // not filled and not checked
  int32_t pyCount;        // P: pinyin entries of the body
  int32_t wordCount;      // W: word records of the body
  int32_t pyBytes;        // B: each pinyin lstring's byte length + 2
  uint32_t pseudoTime;
  uint32_t freqSum;
  int32_t wordDataSize;  // bytes after each word's text: 8

  UDFHeader_V0V1() { Reset(); }
  // V1 magic, zero counts, word data size 8.
  void Reset();
  // A known magic, non-negative counts, W >= P and B >= P.
  bool Verify() const;
  bool IsKnownMagic() const;
  // Verify, and the counts fit a file of fileSize content bytes (each record
  // takes at least its fixed fields) and, laid out as the reader lays them
  // out, the image that CalcFilemapSize_V0V1 sizes for that file. 64-bit.
  bool Fits(uint64_t fileSize) const;
  // The most bytes a file with these counts can take: the header, the
  // largest syllable-name table, every pinyin entry and word record at its
  // longest with this word data size, and the check block. 0 for a word
  // data size the reader refuses. 64-bit.
  uint64_t MostFileBytes() const;

  // Reads or writes the 44 bytes field by field.
  bool Read(t_error& err, t_byteStreamRead& in);
  bool Write(t_error& err, t_byteStreamWrite& out) const;
};

// The largest image: its total size is a 32-bit signed field. A file
// larger than this can never be loaded.
inline constexpr uint64_t c_maxUserDictImageSize = 0x7FFFFFF8u;

// Image size for a file with this header and size: room for the content
// with slack and the whole minor block area, capped at 10 MiB (twice the
// file for files above 5 MiB, and never past the largest image); rounded up
// to 8 bytes so that every record of the image stays aligned. Computed in 64
// bits: whatever the counts, the result holds at least the headers, 4,096
// spare bytes and the minor block area. Whether the file's content fits is
// Fits's question.
uint32_t CalcFilemapSize_V0V1(const UDFHeader_V0V1& header, uint64_t fileSize);
