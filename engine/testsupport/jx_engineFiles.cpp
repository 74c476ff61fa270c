/*
 * Builds engine file images in memory and reads a program's files back through the engine's own
 * parsers, turning the engine's 16-bit strings into UTF-8. The functions share no state and need
 * no order of calls.
 */
#include "jx_engineFiles.h"

#include "../pinyin/tests/pyTableImage.h"
#include "auxdict/i_strDictConsts.h"
#include "auxdict/t_abbrEntry.h"
#include "auxdict/t_abbrMap.h"
#include "auxdict/t_strFileHeader.h"
#include "base/t_error.h"
#include "base/t_fileBuffer.h"
#include "base/t_iniParser.h"
#include "base/t_path.h"
#include "jx_test_support.h"

namespace jxtest {

std::string PinyinTableImage(const std::string& syllableFile) { return pytableimage::FromSyllableFile(syllableFile); }

std::string EmptyEnglishDictionary() {
  t_strFileHeader h;
  h.SetEmpty(i_strDictConsts::c_versionWord);
  // The size field is filled from the header's own computed size, and the returned bytes are the
  // header object as it lies in memory.
  h.fileSize = static_cast<uint32_t>(h.CalcSizeOfFile());
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

std::string CheckedEngineFile(const std::string& content) {
  t_fileBufferHeader header;
  header.Calc(reinterpret_cast<const unsigned char*>(content.data()), content.size());
  std::string bytes = content;
  // Layout: the content, then its check block, then the block's length as a native-order 32-bit
  // number at the very end.
  bytes.append(reinterpret_cast<const char*>(header.GetHeaderData()), header.GetHeaderSize());
  const uint32_t blockSize = header.GetHeaderSize();
  bytes.append(reinterpret_cast<const char*>(&blockSize), sizeof blockSize);
  return bytes;
}

std::optional<std::string> EngineIniValue(const std::string& path, const std::u16string& section,
                                          const std::u16string& key) {
  t_iniParser ini;
  t_error err;
  // A failed parse, for a missing or unreadable file, gives nothing.
  if (!ini.Parse(err, t_path(U16(path).c_str()), 936)) return std::nullopt;
  const char16_t* value = ini.GetKeyValue(section.c_str(), key.c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8(value);
}

std::vector<t_enginePhrase> EnginePhrases(const std::string& path, int max) {
  std::vector<t_abbrEntry> entries(static_cast<size_t>(max));
  // The call returns how many entries it filled, and only those are copied.
  const int n = t_abbrMap::ReadAbbrEntry(entries.data(), max, U16(path).c_str());
  std::vector<t_enginePhrase> out;
  for (int i = 0; i < n; ++i) {
    const t_abbrEntry& e = entries[static_cast<size_t>(i)];
    out.push_back({Utf8(e.trigger.sz()), Utf8(e.phrase.sz()), e.position});
  }
  return out;
}

}  // namespace jxtest
