// Writer of a zcel cell dictionary from words handed to it one by one (the
// conversion of the predecessor's cell dictionaries): files every word under
// its reading, keeps the readings in pinyin order, and writes the header,
// the pinyin table and the grouped word section with the body's digest. One
// object per converted file, on the caller's thread; the pinyin table must
// be attached.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"
#include "cell/SCDFileHeader.h"

class ScdMkrFrmJX {
 public:
  static constexpr int c_maxPinyinId = 440;

  ScdMkrFrmJX();

  // Sets name, type and description and draws a new id ("L" and digits).
  bool CreateZcel(t_error& err, const char16_t* name, const char16_t* type, t_str& id);
  // Files a word under its reading; a reading with an id outside 0 to 440
  // is skipped (false).
  bool Add(const std::vector<int16_t>& pinyin, const std::u16string& word);
  // The whole file image.
  bool WriteScdData(t_error& err, std::vector<unsigned char>& image);
  // Writes the image to {folder}/{id}.zcel, replacing the file whole.
  bool SaveZcel(t_error& err, const t_path& folder, const std::vector<unsigned char>& image) const;

  const SCDFileHeader& GetHeader() const { return m_header; }

 private:
  struct t_word {
    int32_t ordinal;
    std::u16string text;
  };

  SCDFileHeader m_header{};
  // Readings in pinyin order: ids compared one by one as signed values, a
  // prefix first.
  std::map<std::vector<int16_t>, std::vector<t_word>> m_readings;
  int32_t m_added = 0;
  t_str m_id;
};
