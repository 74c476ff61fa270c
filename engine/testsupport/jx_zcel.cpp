#include "jx_zcel.h"

#include <algorithm>
#include <cstring>

#include "base/n_crypto.h"
#include "cell/SCDFileHeader.h"

namespace jxtest {

std::vector<unsigned char> ZcelWithCounts(const std::u16string& id, int32_t groupWords, int32_t flats) {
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
