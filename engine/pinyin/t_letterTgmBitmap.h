// t_letterTgmBitmap: the table of letter trigrams that occur in pinyin, used
// by the input adjuster to find a mistyped spot and to screen edits before
// any network is built. Word (first - 'a') * 32 + (last - 'a') holds a bit
// per middle letter. A process-wide constant; any thread may read it.
#pragma once

#include <array>
#include <cstdint>

#include "base/t_path.h"

class t_letterTgmBitmap {
 public:
  static constexpr int c_words = 26 * 32;
  using t_table = std::array<uint32_t, c_words>;

  static const t_table s_bitmap;

  static constexpr int CalcIntPosition(char16_t first, char16_t last) { return (first - u'a') * 32 + (last - u'a'); }
  static constexpr uint32_t CalcBitMask(char16_t mid) { return 1u << ((mid - 97) % 32); }
  static constexpr bool IsLetter(char16_t c) { return c >= u'a' && c <= u'z'; }
  // first mid last is a valid trigram; false when any is not a lower-case
  // letter (the table covers only those).
  static bool IsValidTgm(char16_t first, char16_t mid, char16_t last);

  // Builds a table from a text file of three-letter lines (code page 936
  // unless it has a byte-order mark); false at the first other line or when
  // the file cannot be read.
  static bool MakeBitmapFromFile(const t_path& path, t_table& words);
};
