// The split-character table: records sorted by their part sequences and a
// 512-word bit filter that rules out most misses before the search. Read
// from "ruzu_splitzi.bin" (see data/aux/make_splitzi.py) and constant after
// loading; queries allocate nothing and may run on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "auxdict/t_splitZiItem.h"
#include "base/t_error.h"
#include "base/t_path.h"

class t_splitZiDictData {
 public:
  static constexpr uint32_t c_magic = 20240611;
  static constexpr int c_filterWords = 512;
  static constexpr int c_readingUnits = 8;
  static constexpr uint32_t c_recordSize = 48;

  // Reads and checks the file, sorts its records and builds the filter. A
  // damaged file leaves the table empty and fails.
  bool Load(t_error& err, const t_path& path);
  // The same over the bytes of a file.
  bool LoadImage(t_error& err, const unsigned char* bytes, unsigned long size);

  int GetCount() const { return static_cast<int>(m_Items.size()); }
  const t_splitZiItem& At(int i) const { return m_Items[static_cast<size_t>(i)]; }

  // Order of a query against a record: the first differing id decides
  // (signed), else the shorter sequence comes first.
  static int ComparePys(const int16_t* ids, int count, const t_splitZiItem& item);
  // Filter word index and bit of a sequence (its first three ids).
  static void getFilter(const int16_t* ids, int count, int& index, uint32_t& bit);
  bool isHitFilter(const int16_t* ids, int count) const;
  // Binary search; the equal record or null. Always true.
  bool BisearchQuery(t_error& err, const int16_t* ids, int count, const t_splitZiItem*& item) const;

 private:
  std::vector<t_splitZiItem> m_Items;
  std::vector<char16_t> m_readings;  // c_readingUnits per entry, 0-terminated
  uint32_t m_Filter[c_filterWords] = {};
};
