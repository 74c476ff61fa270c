// Split characters: which characters are made of the parts whose readings
// were typed. The conversion core asks for runs of up to four syllables
// while it builds the syllable paths of an input. One process-wide table,
// read on first use from the system folder's "ruzu_splitzi.bin" (empty when
// the file is missing or damaged) and constant afterwards: any thread.
#pragma once

#include <cstdint>

#include "auxdict/t_splitZiDictData.h"

class t_splitZiDict {
 public:
  static t_splitZiDict* Instance();
  static void DestroyInstance();

  // The table of the file at path (empty when it cannot be read).
  explicit t_splitZiDict(const t_path& path);

  // Always true. item is the record whose parts are exactly ids, or null
  // (null ids, a count of 0 or of 5 and more, or no such record).
  bool Query(t_error& err, const int16_t* ids, uint8_t count, const t_splitZiItem*& item) const;
  const t_splitZiDictData& GetData() const { return m_data; }

 private:
  t_splitZiDictData m_data;
};
