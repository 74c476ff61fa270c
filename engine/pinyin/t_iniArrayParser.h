// t_iniArrayParser: reader of the array format of the fuzzy and correction
// files: "[section]" lines select one of the requested sections, and each
// "key=value" line of a selected section is handed to the caller in file
// order ("key=>value" reads the same; ';' lines and empty lines are skipped).
// Stateless; any thread.
#pragma once

#include <functional>

#include "base/t_error.h"
#include "base/t_path.h"

class t_iniArrayParser {
 public:
  // Receives the index of the requested section, the key and the value.
  using t_sink = std::function<void(int section, const char16_t* key, const char16_t* value)>;

  // Reads the file (byte-order mark, else code page 936). Section names are
  // compared exactly. False only when the file cannot be read.
  static bool Load(t_error& err, const t_sink& sink, const t_path& path, const char16_t* const* sections, int count);

  // From *cursor: skips blanks and tabs; when `separator` follows somewhere,
  // terminates the text before it (blanks and tabs trimmed), moves the
  // cursor past it and returns the part; null when there is no separator or
  // the part is empty.
  static char16_t* FindPartStirng(char16_t*& cursor, char16_t separator);
};
