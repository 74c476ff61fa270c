// A pinyin table image (ruzu_py.bin layout) built from a syllable list file
// such as the committed inventory, with the letters A..Z and flat models.
// Shared by the key-map tests and benchmarks; no test framework needed.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dict/t_pyBinHeader.h"

namespace pytableimage {

// The image, or an empty string when the list cannot be read.
inline std::string FromSyllableFile(const std::string& path) {
  std::vector<std::string> texts;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) texts.push_back(line);
  if (texts.empty()) return {};
  for (char c = 'A'; c <= 'Z'; ++c) texts.emplace_back(1, c);
  const auto count = static_cast<int32_t>(texts.size());
  std::string out;
  auto put = [&out](const auto& value) { out.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
  put(t_pyBinHeader{t_pyBinHeader::c_magic, count, static_cast<int32_t>(t_pyBinHeader::calcPyBinSize(count))});
  for (const std::string& t : texts) {
    t_pyBinRecord r{};
    for (size_t i = 0; i < t.size() && i + 1 < t_pyBinRecord::c_units; ++i) r.text[i] = static_cast<char16_t>(t[i]);
    put(r);
  }
  for (int64_t i = 0; i < t_pyBinHeader::c_bgmEntries + t_pyBinHeader::c_ugmEntries; ++i) put(uint16_t{1});
  return out;
}

}  // namespace pytableimage
