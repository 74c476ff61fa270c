// Small builders of table images and text sources shared by the dict tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dict/t_hzBinHeader.h"
#include "dict/t_pyBinHeader.h"
#include "testsupport/jx_test_support.h"

namespace dicttest {

using jxtest::U16;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The 413 syllables of the committed inventory, in id order.
inline std::vector<std::string> Syllables() {
  std::vector<std::string> out;
  std::istringstream in(ReadFile(JX_DICT_TEST_DATA "/syllables.txt"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

inline int SyllableId(const std::string& s) {
  static const std::vector<std::string> all = Syllables();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == s) return static_cast<int>(i);
  return -1;
}

// Model values that differ per entry and are never 0.
inline uint16_t UgmValue(int id) { return static_cast<uint16_t>(1 + id); }
inline uint16_t BgmValue(int a, int b) { return static_cast<uint16_t>(1 + (a * 7 + b * 3) % 1250); }

template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A pinyin table image: the inventory and the letters A..Z, the models
// above, no spell-model block (as the builder writes it).
inline std::string PyImage() {
  std::string out;
  Put(out, t_pyBinHeader{t_pyBinHeader::c_magic, 439, static_cast<int32_t>(t_pyBinHeader::calcPyBinSize(439))});
  std::vector<std::string> texts = Syllables();
  for (char c = 'A'; c <= 'Z'; ++c) texts.emplace_back(1, c);
  for (const std::string& t : texts) {
    t_pyBinRecord r{};
    for (size_t i = 0; i < t.size(); ++i) r.text[i] = static_cast<char16_t>(t[i]);
    Put(out, r);
  }
  for (int a = 0; a < 413; ++a)
    for (int b = 0; b < 413; ++b) Put(out, BgmValue(a, b));
  for (int id = 0; id < 413; ++id) Put(out, UgmValue(id));
  return out;
}

using t_hzRow = std::pair<char16_t, std::vector<int16_t>>;

// A hanzi table image of the rows as given (order and all).
inline std::string HzImage(int32_t value0, const std::vector<t_hzRow>& rows) {
  std::string records;
  std::string readings;
  int32_t m = 0;
  for (const auto& [hz, ids] : rows) {
    Put(records, t_hzBinRecord{hz, static_cast<uint16_t>(m), static_cast<int16_t>(ids.size())});
    for (int16_t id : ids) Put(readings, id);
    m += static_cast<int32_t>(ids.size());
  }
  const auto n = static_cast<int32_t>(rows.size());
  std::string out;
  Put(out, t_hzBinHeader{value0, n, m, static_cast<int32_t>(t_hzBinHeader::calcLen(n, m))});
  return out + records + readings;
}

// Text sources of the table builder.
inline std::string SyllableListText(const std::vector<std::string>& syllables) {
  std::string out = "20091118\n";
  for (const std::string& s : syllables) out += s + "\n";
  for (char c = 'A'; c <= 'Z'; ++c) out += std::string(1, c) + "\n";
  return out;
}

inline std::string UnigramText() {
  std::string out;
  const std::vector<std::string> all = Syllables();
  for (size_t i = 0; i < all.size(); ++i)
    out += "Prob(" + all[i] + ")\t" + std::to_string(UgmValue(static_cast<int>(i))) + "\t0.001\n";
  return out;
}

// Line "Prob(x|y)" carries the value of x following y, BgmValue(y, x).
inline std::string BigramText() {
  std::string out;
  const std::vector<std::string> all = Syllables();
  out.reserve(170569 * 24);
  for (size_t y = 0; y < all.size(); ++y)
    for (size_t x = 0; x < all.size(); ++x)
      out += "Prob(" + all[x] + "|" + all[y] + ")\t" +
             std::to_string(BgmValue(static_cast<int>(y), static_cast<int>(x))) + "\t0.5\n";
  return out;
}

}  // namespace dicttest
