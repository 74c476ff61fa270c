#include "ZVBitmap.h"

#include <algorithm>
#include <cstdio>
#include <string>

ZVBitmap::ZVBitmap(int columns, int rows) {
  bitCols_ = std::max(columns, 0);
  bitRows_ = std::max(rows, 0);
  // Images are bounded far below this; a matrix beyond it stays empty.
  if ((int64_t(bitCols_) / 8 + 1) * bitRows_ > (int64_t(1) << 28)) bitCols_ = bitRows_ = 0;
  byteCols_ = bitCols_ / 8 + 1;
  byteRows_ = bitRows_;
  byteLen_ = byteCols_ * byteRows_;
  bytes_.assign(size_t(byteLen_), 0);
}

bool ZVBitmap::bitAtX(int x, int y) const {
  if (x < 0 || y < 0 || x >= bitCols_ || y >= bitRows_) return false;
  return (bytes_[size_t(x / 8 + y * byteCols_)] >> (x % 8)) & 1;
}

void ZVBitmap::setBit(bool bit, int x, int y) {
  if (x < 0 || y < 0 || x >= bitCols_ || y >= bitRows_) return;
  uint8_t& byte = bytes_[size_t(x / 8 + y * byteCols_)];
  uint8_t mask = uint8_t(1u << (x % 8));
  byte = bit ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

void ZVBitmap::debug() const {
  for (int y = 0; y < bitRows_; ++y) {
    std::string line;
    for (int x = 0; x < bitCols_; ++x) line += bitAtX(x, y) ? '1' : '0';
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}
