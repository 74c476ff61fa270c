// Stroke keys and stroke lstrings: the typed keys h s p d/n z (or 1..5, and
// ? for any stroke) turned into stroke codes, and the order and prefix
// tests of stroke sequences. A stroke lstring is a 16-bit byte count
// followed by one code per byte. Stateless; any thread.
#pragma once

#include <cstdint>

class t_bhBshCommon {
 public:
  static constexpr uint8_t c_wildcard = 100;
  static constexpr uint8_t c_unknown = 255;
  // Room of a stroke lstring: length word and 38 codes.
  static constexpr int c_lstrBytes = 2 + 38;

  // 1..5 are the strokes horizontal, vertical, left-falling, dot, turning.
  static bool IsBhCode(uint32_t u) { return u >= 1 && u <= 5; }
  // 1 for the digit keys 1..5, 2 for the letter keys d h n p s z, else 0.
  static int IsBhChar(char16_t ch);
  // The code of one key: 1..5, c_wildcard for ?, c_unknown for anything else.
  static uint8_t KeyToBhCode(char16_t ch);
  // Codes of the first 38 keys of s. A key outside the table writes
  // c_unknown when allowUnknown, else the whole call returns 0. The number
  // of codes written.
  static int SzCompToBhCodes_Wildcard(const char16_t* s, uint8_t* codes, bool allowUnknown);
  // The same without unknown keys, as a stroke lstring (room c_lstrBytes);
  // its length, 0 on failure.
  static int SzCompToLstrBh_Wildcard(const char16_t* s, uint8_t* lstr);
  // Byte order over the common length: 2 / -2 when a is greater / smaller
  // there, else 1 when b is a proper prefix of a, -1 when a is one of b, 0.
  static int CompareBh(const uint8_t* a, const uint8_t* b);
  // Over the common length a filter code that is neither the stroke nor the
  // wildcard gives 1; else 0 for equal lengths, 1 when the filter is longer,
  // -1 when it is shorter (the strokes begin with the filter).
  static int MatchBh_Wildcard(const uint8_t* filter, const uint8_t* strokes);
};
