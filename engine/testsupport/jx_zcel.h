// Cell dictionaries for tests outside the cell-dictionary code (the
// entrance and the program): a header with the counts given over a body
// that holds only an empty pinyin table, its digest stored as a writer
// stores it. Header only; needs the engine's headers and library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/n_crypto.h"
#include "cell/SCDFileHeader.h"

namespace jxtest {

// groupWords and flats are stored as the header's grouped-word and flat
// counts whatever the body holds: with large values the file announces far
// more words than it has, and only the counts give it away.
inline std::vector<unsigned char> ZcelWithCounts(const std::u16string& id, int32_t groupWords, int32_t flats) {
  SCDFileHeader h{};
  h.headSize = SCDFileHeader::c_size;
  h.magic = SCDFileHeader::c_magic;
  h.formatVersion = 1;
  std::memcpy(h.id, id.data(), 2 * std::min<size_t>(id.size(), SCDFileHeader::c_idUnits - 1));
  h.groupWordCount = groupWords;
  h.flatCount = flats;
  const unsigned char body[4] = {};  // a pinyin table of no entries
  n_crypto::Hash(h.md5, body, sizeof body);
  std::vector<unsigned char> out(sizeof h + sizeof body);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, body, sizeof body);
  return out;
}

}  // namespace jxtest
