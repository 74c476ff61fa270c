// The keys of a desktop entry file (".desktop") that the programs read: its
// "Name", "Exec", "Icon", "StartupWMClass" and "Hidden" in the group
// "[Desktop Entry]" (the per-application English list shows entries; the
// input-method front door names clients by them). Plain C++ over the
// file's bytes, so the reader can be fuzzed alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ZVDesktopEntry {
  std::string name;     // "Name" (the unlocalized one), may be empty
  std::string exec;     // "Exec", may be empty
  std::string icon;     // "Icon", may be empty
  std::string wmClass;  // "StartupWMClass", may be empty
  bool hidden = false;  // "Hidden=true": the entry is deleted for this user
};

// The entry of `bytes`; nothing when they hold no "[Desktop Entry]" group
// or are not UTF-8. Larger files than kMaxDesktopEntryBytes are refused.
inline constexpr size_t kMaxDesktopEntryBytes = 1u << 20;
std::optional<ZVDesktopEntry> ZVParseDesktopEntry(std::string_view bytes);

// The program name of an "Exec" line: its first word without its folder
// ("/usr/bin/gedit %U" gives "gedit"), past an "env" and its variables
// ("env A=1 gedit" gives "gedit"); empty when there is none.
std::string ZVExecProgramName(std::string_view exec);
