// Helpers for the facade tests: engine text to UTF-8 for readable
// expectations and failure messages.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "facade/py_api.h"
#include "testsupport/jx_test_support.h"

namespace facadetest {

using jxtest::Utf8;

inline std::string LstrUtf8(const unsigned char* lstr) {
  if (lstr == nullptr) return "<null>";
  std::u16string text;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) text.push_back(n_lstring::UnitAt(lstr, i));
  return Utf8(text);
}

// The pinyin lstring of the syllables (ids from the loaded pinyin table).
inline std::vector<unsigned char> Pys(std::initializer_list<const char16_t*> syllables) {
  std::vector<unsigned char> out{static_cast<unsigned char>(2 * syllables.size()), 0};
  for (const char16_t* s : syllables) {
    const auto id = static_cast<uint16_t>(t_sysCopusPy::Instance().Id(s));
    out.push_back(static_cast<unsigned char>(id));
    out.push_back(static_cast<unsigned char>(id >> 8));
  }
  return out;
}

// The words of the first page of the entrance's conversion, in order.
inline std::vector<std::string> Convert(std::u16string text, int max = 10) {
  std::vector<t_candEntry*> entries(static_cast<size_t>(max));
  const int n = py_convert_any(text.data(), entries.data(), max, nullptr, nullptr, false, false);
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) words.push_back(LstrUtf8(entries[static_cast<size_t>(i)]->m_lstrCand));
  return words;
}

}  // namespace facadetest
