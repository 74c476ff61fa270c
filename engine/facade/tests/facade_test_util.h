// Helpers for the facade tests: engine text to UTF-8 for readable
// expectations and failure messages.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/lstring.h"

namespace facadetest {

inline std::string Utf8(const char16_t* text) {
  if (text == nullptr) return "<null>";
  char* narrow = crt_wcstr2cstr(text);
  std::string out = narrow != nullptr ? narrow : "<bad>";
  std::free(narrow);
  return out;
}

inline std::string LstrUtf8(const unsigned char* lstr) {
  if (lstr == nullptr) return "<null>";
  std::u16string text;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) text.push_back(n_lstring::UnitAt(lstr, i));
  return Utf8(text.c_str());
}

}  // namespace facadetest
