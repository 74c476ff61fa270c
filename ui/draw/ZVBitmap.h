// A matrix of bits, one per pixel of an image: which pixels are opaque
// (ZVDrawingUtils::transparentBitmapForImage). Bit (x, y) is bit x mod 8,
// counted from the least significant bit, of byte x / 8 + y × byteCols;
// rows have one byte more than their bits need when the column count is a
// multiple of 8.
#pragma once

#include <cstdint>
#include <vector>

class ZVBitmap {
 public:
  // Empty: no bits.
  ZVBitmap() = default;
  // A zero-filled matrix of `columns` × `rows` bits (a negative count is 0;
  // a matrix of more than 256 MB is empty).
  ZVBitmap(int columns, int rows);

  // False outside the matrix.
  bool bitAtX(int x, int y) const;
  // Sets or clears bit (x, y); a position outside the matrix changes
  // nothing.
  void setBit(bool bit, int x, int y);
  // Writes the matrix to standard error, one row a line ('1' and '0').
  void debug() const;

  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  int bitCols() const { return m_bitCols; }
  int bitRows() const { return m_bitRows; }
  int byteCols() const { return m_byteCols; }
  int byteRows() const { return m_byteRows; }
  int byteLen() const { return m_byteLen; }

 private:
  std::vector<uint8_t> m_bytes;
  int m_bitCols = 0, m_bitRows = 0, m_byteCols = 0, m_byteRows = 0, m_byteLen = 0;
};
