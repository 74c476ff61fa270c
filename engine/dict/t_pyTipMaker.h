// Builds the pinyin-tip table "ruzu_pytip.bin" from rows of a typed
// reading, a word and the text shown for the word when it is typed so:
// the 16-byte header (magic 20081105, content version, item count, tip
// bytes), 36-byte items (the reading's pinyin-id lstring and the word's
// lstring, each of at most 7 units in a 16-byte field, and the offset of
// the item's tip in the tip block), then the tip block of lstrings. Items
// are sorted by reading, then word, in n_lstring::Compare order, the order
// of the engine's binary search. The engine's lookup reaches one item per
// reading, so a reading given twice is refused. Used by the data build on
// one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class t_pyTipMaker {
 public:
  static constexpr uint32_t c_magic = 20081105;
  static constexpr int c_headerBytes = 16;
  static constexpr int c_itemBytes = 36;
  static constexpr int c_maxUnits = 7;  // of a reading or a word

  // False, adding nothing, when the reading or the word is empty or longer
  // than 7 units, or the tip is empty or longer than an lstring holds.
  bool Add(const std::vector<int16_t>& reading, const std::u16string& word, const std::u16string& tip);
  // The whole file; false when two rows share a reading.
  bool Make(int32_t contentVersion, std::vector<unsigned char>& bytes);

  size_t Count() const { return m_rows.size(); }
  const std::string& LastError() const { return m_error; }

 private:
  struct t_row {
    std::vector<unsigned char> reading;  // lstrings
    std::vector<unsigned char> word;
    std::vector<unsigned char> tip;
  };

  std::vector<t_row> m_rows;
  std::string m_error;
};
