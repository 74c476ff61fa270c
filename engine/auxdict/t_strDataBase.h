// A read view over one sorted item array of a string dictionary and its
// string area, with the searches every query runs: exact position, prefix
// range and the dictionary words a text starts with. The views are owned by
// the storage manager and used under the shared-memory lock.
#pragma once

#include <cstdint>

#include "auxdict/t_strItem.h"

class t_strDataBase {
 public:
  // State of one head-word search (FindWordPrefixNoCase), kept between calls.
  struct t_wordMatchData {
    static constexpr int c_prefixUnits = 127;
    int first = 0;
    int end = 0;
    int prefixLen = 1;
    int textLen = 1;
    unsigned char prefix[2 + 2 * c_prefixUnits] = {};
  };

  t_strDataBase() = default;
  virtual ~t_strDataBase() = default;
  t_strDataBase(const t_strDataBase&) = delete;
  t_strDataBase& operator=(const t_strDataBase&) = delete;

  virtual const t_strItem* GetStrItems() const = 0;
  virtual const unsigned char* GetStrDataStore() const = 0;
  virtual int GetItemCount() const = 0;

  const unsigned char* GetLstrStr(const t_strItem& item) const { return GetStrDataStore() + item.strOffset; }
  bool FindStrPos(const unsigned char* text, int& index) const;
  // Every search covers the whole item array: the range becomes 0..count.
  void AdjustSearchRange(int& first, int& end) const;

  // The number of items whose text starts with key (lower case expected;
  // apostrophes ignored, capitals of the texts folded) and the first of them.
  int FindPrefixRangeNoCase(const unsigned char* key, int& first, int rangeFirst, int rangeEnd) const;
  // Narrows first..end to the items that start with prefix; exact tells
  // whether one equals it. False when none starts with it.
  bool FindWordPrefixRange(const unsigned char* prefix, int& first, int& end, bool& exact) const;
  // Successive calls return the dictionary texts (use count at least
  // minUseCount) that text starts with, shortest first; null at the end.
  const unsigned char* FindWordPrefixNoCase(const unsigned char* text, t_wordMatchData& data, int minUseCount) const;
  void PrintAllStrs() const;
};
