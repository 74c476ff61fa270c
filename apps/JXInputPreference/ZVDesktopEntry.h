// The keys of a desktop entry file (".desktop") that the per-application
// English list needs: its "Name", "Exec" and "Icon" in the group
// "[Desktop Entry]". Plain C++ over the file's bytes, so the reader can be
// fuzzed alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ZVDesktopEntry {
  std::string name;  // "Name" (the unlocalized one), may be empty
  std::string exec;  // "Exec", may be empty
  std::string icon;  // "Icon", may be empty
};

// The entry of `bytes`; nothing when they hold no "[Desktop Entry]" group
// or are not UTF-8. Larger files than kMaxDesktopEntryBytes are refused.
inline constexpr size_t kMaxDesktopEntryBytes = 1u << 20;
std::optional<ZVDesktopEntry> ZVParseDesktopEntry(std::string_view bytes);

// The program name of an "Exec" line: its first word without its folder
// ("/usr/bin/gedit %U" gives "gedit"); empty when there is none.
std::string ZVExecProgramName(std::string_view exec);
