/*
 * Tests single characters by code point ranges, and for GB2312 by the two GBK bytes the character
 * converts to under code page 936.
 */
#include "dict/t_hzCommonFunc.h"

#include "base/ZVos.h"

bool t_hzCommonFunc::isGB2312(char16_t ch) {
  unsigned char bytes[4] = {};
  // A character that converts to one byte, or does not convert, is not GB2312.
  if (ZVWideCharToMultiByte(936, 0, &ch, 1, reinterpret_cast<char*>(bytes), sizeof(bytes), nullptr, nullptr) != 2)
    return false;
  return bytes[0] >= 0xB0 && bytes[0] <= 0xF7 && bytes[1] >= 0xA1 && bytes[1] <= 0xFE;
}

bool t_hzCommonFunc::isChinese(char16_t ch) {
  return (ch >= 0x4E00 && ch <= 0x9FA5) || (ch >= 0x3400 && ch <= 0x4DB7) || (ch >= 0xE817 && ch <= 0xE863) ||
         (ch >= 0x2E80 && ch <= 0x2FDF) || ch == 0xF979 || ch == 0x3007;
}
