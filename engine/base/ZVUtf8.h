// The one test of UTF-8 text that the readers share (phrase files, INI
// files, the preferences program's imports): whether bytes are
// well-formed UTF-8 whole, and how many UTF-16 units they decode to.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The UTF-16 units of `bytes` when they are well-formed UTF-8 whole: no
// overlong form, no surrogate, nothing above U+10FFFF, no sequence cut
// short. Empty otherwise.
std::optional<size_t> ZVUtf8Units(std::string_view bytes);
