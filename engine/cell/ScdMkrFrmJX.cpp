/*
 * Builds a zcel image in memory. CreateZcel fills the header texts and the id; each Add files a
 * word under its reading in a map ordered by pinyin ids and keeps the header's group and word
 * counts and byte totals. WriteScdData serializes the pinyin table and the grouped section, stores
 * the body's MD5 in the header and puts the header in front. SaveZcel needs the id from
 * CreateZcel, and the digest covers only words added before WriteScdData.
 */
#include "cell/ScdMkrFrmJX.h"

#include <cstring>
#include <ctime>
#include <span>

#include "base/crt.h"
#include "base/n_crypto.h"
#include "base/t_file.h"
#include "cell/n_scdFolder.h"
#include "dict/t_sysCopusPy.h"

namespace {

template <typename T>
void PutScdBytes(std::vector<unsigned char>& out, T v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutText(std::vector<unsigned char>& out, const char16_t* text, size_t units) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  out.insert(out.end(), p, p + 2 * units);
}

}  // namespace

ScdMkrFrmJX::ScdMkrFrmJX() {
  m_header.headSize = SCDFileHeader::c_size;
  m_header.magic = SCDFileHeader::c_magic;
  m_header.formatVersion = 1;
}

bool ScdMkrFrmJX::CreateZcel(t_error&, const char16_t* name, const char16_t* type, t_str& id) {
  crt_wcscpy_s(m_header.name, SCDFileHeader::c_nameUnits, name != nullptr ? name : u"");
  crt_wcscpy_s(m_header.desc, SCDFileHeader::c_nameUnits, name != nullptr ? name : u"");
  crt_wcscpy_s(m_header.type, SCDFileHeader::c_nameUnits, type != nullptr ? type : u"");
  m_id = n_scd::MakeLocalId(nullptr);
  crt_wcscpy_s(m_header.id, SCDFileHeader::c_idUnits, m_id.sz());
  id = m_id;
  return t_error::SUCCEED();
}

bool ScdMkrFrmJX::Add(const std::vector<int16_t>& pinyin, const std::u16string& word) {
  if (pinyin.empty() || word.empty()) return false;
  // Only the first two ids are checked against 440; every id is checked for being negative.
  for (size_t k = 0; k < pinyin.size() && k < 2; ++k)
    if (pinyin[k] < 0 || pinyin[k] > c_maxPinyinId) return false;
  for (int16_t id : pinyin)
    if (id < 0) return false;
  // The first five words added go into the example text, each followed by three spaces.
  if (m_added < 5) {
    crt_wcscat_s(m_header.examples, SCDFileHeader::c_descUnits, word.c_str());
    crt_wcscat_s(m_header.examples, SCDFileHeader::c_descUnits, u"   ");
  }
  auto [it, fresh] = m_readings.try_emplace(pinyin);
  if (fresh) {
    ++m_header.groupCount;
    // A reading adds its length field plus two bytes per id: three ids add 8.
    m_header.groupPysSize += static_cast<int32_t>(2 + 2 * pinyin.size());
  }
  it->second.push_back({m_added++, word});
  ++m_header.groupWordCount;
  // A word adds 2 plus 2 per unit, so a two-unit word adds 6.
  m_header.groupWordSize += static_cast<int32_t>(2 + 2 * word.size());
  return true;
}

bool ScdMkrFrmJX::WriteScdData(t_error&, std::vector<unsigned char>& image) {
  m_header.contentVersion = static_cast<int32_t>(std::time(nullptr));
  std::vector<unsigned char> body;
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  // The pinyin table: a 32-bit entry count, then for each entry its index, its byte length and its
  // UTF-16 text.
  PutScdBytes(body, static_cast<int32_t>(table.Count()));
  for (int16_t i = 0; i < table.Count(); ++i) {
    const char16_t* text = table.Sz(i);
    const size_t units = text != nullptr ? crt_wcslen(text) : 0;
    PutScdBytes(body, i);
    PutScdBytes(body, static_cast<int16_t>(2 * units));
    PutText(body, text, units);
  }
  for (const auto& [pinyin, words] : m_readings) {
    // For each reading: its word count, byte length and ids, then each word's byte length and text
    // followed by a 10-byte extension.
    PutScdBytes(body, static_cast<int16_t>(words.size()));
    PutScdBytes(body, static_cast<int16_t>(2 * pinyin.size()));
    for (int16_t id : pinyin) PutScdBytes(body, id);
    for (const t_word& w : words) {
      PutScdBytes(body, static_cast<int16_t>(2 * w.text.size()));
      PutText(body, w.text.data(), w.text.size());
      // Extension: length 10, frequency (earlier words higher), no fixed
      // position, no score adjustment.
      PutScdBytes(body, int16_t{10});
      // Earlier words get higher frequencies: with three words, the ordinals 0, 1 and 2 become 3,
      // 2 and 1.
      PutScdBytes(body, static_cast<int32_t>(m_header.groupWordCount - w.ordinal));
      PutScdBytes(body, int16_t{0});
      PutScdBytes(body, 0.0f);
    }
  }
  n_crypto::Hash(m_header.md5, body.data(), body.size());
  image.resize(SCDFileHeader::c_size);
  std::memcpy(image.data(), &m_header, SCDFileHeader::c_size);
  image.insert(image.end(), body.begin(), body.end());
  return t_error::SUCCEED();
}

bool ScdMkrFrmJX::SaveZcel(t_error& err, const t_path& folder, const std::vector<unsigned char>& image) const {
  // The id becomes the file name, so an id that n_scd::IsSafeId rejects writes nothing.
  if (!n_scd::IsSafeId(m_id.sz())) return err << u"细胞词库的ID不合法";
  return t_fileWrite::WriteReplacing(err, t_path(folder, m_id.sz(), u".zcel"),
                                     {std::span<const unsigned char>(image.data(), image.size())});
}
