// t_pySpellings: the syllable inventory the key map is built from, taken
// from the pinyin table so that both number syllables alike. The spellings
// stand in ascending order of their 16-bit units and a spelling's position is
// its pinyin id (0..count-1). The key map holds one for the life of the
// process; read-only after it is filled, so any thread may query it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/t_error.h"

class t_sysCopusPy;

class t_pySpellings {
 public:
  t_pySpellings() = default;
  // Takes the spellings in any order; duplicates and empty ones are dropped.
  explicit t_pySpellings(std::vector<std::u16string> spellings);

  // Replaces what was held by the syllables of an attached pinyin table
  // (ids 0..412). False, keeping what was held, when the table has no
  // syllables or they do not stand in strictly ascending order.
  bool LoadPyTable(t_error& err, const t_sysCopusPy& table);

  int GetCount() const { return static_cast<int>(m_spellings.size()); }
  // The spelling of a pinyin id, or null for an id out of range.
  const char16_t* GetSpelling(int id) const;
  // The pinyin id of a spelling (exact units), or -1.
  int FindId(std::u16string_view spelling) const;
  bool IsSyllable(std::u16string_view spelling) const { return FindId(spelling) >= 0; }

 private:
  void Normalise();

  std::vector<std::u16string> m_spellings;
};
