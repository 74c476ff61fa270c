/*
 * Packs one bit per pixel into rows of byteCols bytes each. The constructor sizes the zeroed
 * buffer, and bitAtX and setBit share one address formula.
 */
#include "ZVBitmap.h"

#include <algorithm>
#include <cstdio>
#include <string>

ZVBitmap::ZVBitmap(int columns, int rows) {
  m_bitCols = std::max(columns, 0);
  m_bitRows = std::max(rows, 0);
  // Images are bounded far below this; a matrix beyond it stays empty.
  if ((int64_t(m_bitCols) / 8 + 1) * m_bitRows > (int64_t(1) << 28)) m_bitCols = m_bitRows = 0;
  // A byte per 8 columns plus one: 9 columns give 2 bytes a row, and so do 8.
  m_byteCols = m_bitCols / 8 + 1;
  m_byteRows = m_bitRows;
  m_byteLen = m_byteCols * m_byteRows;
  m_bytes.assign(size_t(m_byteLen), 0);
}

bool ZVBitmap::bitAtX(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_bitCols || y >= m_bitRows) return false;
  // Bit (10, 2) with byteCols 2 is bit 10 % 8 = 2 of byte 10 / 8 + 2 × 2 = 5.
  return (m_bytes[size_t(x / 8 + y * m_byteCols)] >> (x % 8)) & 1;
}

void ZVBitmap::setBit(bool bit, int x, int y) {
  if (x < 0 || y < 0 || x >= m_bitCols || y >= m_bitRows) return;
  uint8_t& byte = m_bytes[size_t(x / 8 + y * m_byteCols)];
  uint8_t mask = uint8_t(1u << (x % 8));
  byte = bit ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

void ZVBitmap::debug() const {
  for (int y = 0; y < m_bitRows; ++y) {
    std::string line;
    for (int x = 0; x < m_bitCols; ++x) line += bitAtX(x, y) ? '1' : '0';
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}
