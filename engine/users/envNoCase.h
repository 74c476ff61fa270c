// Case-insensitive comparison and hashing of setting key names. Only the
// letters A-Z fold, as everywhere in the engine's key handling, so names
// outside ASCII compare exactly. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

constexpr char16_t EnvFoldCase(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr bool EnvNoCaseEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (EnvFoldCase(a[i]) != EnvFoldCase(b[i])) return false;
  }
  return true;
}

// Hash and equality for unordered containers keyed by a name, ignoring case.
struct t_envNoCaseHash {
  std::size_t operator()(std::u16string_view s) const {
    std::size_t h = 0;
    for (char16_t c : s) h = h * 31 + EnvFoldCase(c);
    return h;
  }
};

struct t_envNoCaseEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const { return EnvNoCaseEqual(a, b); }
};
