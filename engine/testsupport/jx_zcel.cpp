#include "jx_zcel.h"

#include <algorithm>
#include <cstring>

#include "base/n_crypto.h"
#include "cell/SCDFileHeader.h"
#include "dict/t_sysCopusPy.h"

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

namespace {

template <typename T>
void Put(std::vector<unsigned char>& out, const T& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// A 16-bit byte count, then the units.
template <typename Unit>
void PutLstr(std::vector<unsigned char>& out, const std::vector<Unit>& units) {
  Put(out, static_cast<int16_t>(units.size() * sizeof(Unit)));
  for (Unit u : units) Put(out, u);
}

}  // namespace

std::vector<unsigned char> ZcelWithWords(const std::u16string& id, const std::vector<t_zcelWord>& words) {
  SCDFileHeader h{};
  h.headSize = SCDFileHeader::c_size;
  h.magic = SCDFileHeader::c_magic;
  h.formatVersion = 1;
  h.contentVersion = 1;
  std::memcpy(h.id, id.data(), 2 * std::min<size_t>(id.size(), SCDFileHeader::c_idUnits - 1));
  // The body stores pinyin as ids of the engine's pinyin table; each word's
  // syllables are looked up there by name.
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  if (table.Count() <= 0) return {};
  std::vector<std::vector<int16_t>> ids;
  for (const t_zcelWord& w : words) {
    std::vector<int16_t> mine;
    size_t from = 0;
    while (from < w.pinyin.size()) {
      size_t to = w.pinyin.find(' ', from);
      if (to == std::string::npos) to = w.pinyin.size();
      const std::u16string s(w.pinyin.begin() + static_cast<std::ptrdiff_t>(from),
                             w.pinyin.begin() + static_cast<std::ptrdiff_t>(to));
      from = to + 1;
      if (s.empty()) continue;
      const int16_t syllable = table.Id(s.c_str());
      if (syllable < 0) return {};
      mine.push_back(syllable);
    }
    ids.push_back(mine);
  }
  std::vector<unsigned char> body;
  // The pinyin map as the engine's writer puts it: every id of the table
  // with its text, in order.
  Put(body, static_cast<int32_t>(table.Count()));
  for (int16_t i = 0; i < table.Count(); ++i) {
    const char16_t* text = table.Sz(i);
    const std::u16string s = text != nullptr ? text : u"";
    Put(body, i);
    PutLstr(body, std::vector<char16_t>(s.begin(), s.end()));
  }
  // One group per word.
  for (size_t k = 0; k < words.size(); ++k) {
    Put(body, int16_t{1});
    PutLstr(body, ids[k]);
    h.groupPysSize += static_cast<int32_t>(2 + 2 * ids[k].size());
    PutLstr(body, std::vector<char16_t>(words[k].word.begin(), words[k].word.end()));
    Put(body, int16_t{10});  // the extra bytes that follow
    Put(body, words[k].freq);
    Put(body, int16_t{0});  // no fixed place
    Put(body, 0.0f);        // no adjustment
    h.groupWordSize += static_cast<int32_t>(2 + 2 * words[k].word.size());
    ++h.groupWordCount;
  }
  h.groupCount = static_cast<int32_t>(words.size());
  n_crypto::Hash(h.md5, body.data(), body.size());
  std::vector<unsigned char> out(sizeof h + body.size());
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, body.data(), body.size());
  return out;
}

}  // namespace jxtest
