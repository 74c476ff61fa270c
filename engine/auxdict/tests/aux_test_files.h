// File helpers for the auxiliary dictionary tests: UTF-16 texts written as
// files with a byte-order mark, files read back whole, and UTF-8 paths.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/crt.h"

#include "base/lstring.h"
#include "testsupport/jx_test_support.h"

namespace auxtest {

using jxtest::U16;
using jxtest::Utf8;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The text as UTF-16LE behind FF FE.
inline std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

inline void WriteUtf16(const std::string& path, const std::u16string& text) { WriteBytes(path, Utf16File(text)); }

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The lstring of a text (a 2-byte length, then the units).
inline std::vector<unsigned char> L(const std::u16string& text) {
  std::vector<unsigned char> out(2 + 2 * text.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

// The text of an lstring; "<null>" for none.
inline std::u16string Text(const unsigned char* lstr) {
  if (lstr == nullptr) return u"<null>";
  std::u16string out;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) out += n_lstring::UnitAt(lstr, i);
  return out;
}

}  // namespace auxtest
