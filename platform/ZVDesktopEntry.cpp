/*
 * Parses a desktop entry file line by line, keeping the wanted keys from the group named exactly
 * "[Desktop Entry]", and derives a program name from an Exec line. Both use trim, which also drops
 * a trailing carriage return so CRLF files read like LF ones.
 */
#include "ZVDesktopEntry.h"

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the count of continuation bytes after the lead byte; 9 marks a byte that cannot start a
    // sequence, such as a stray continuation byte or 0xF8 and above.
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and a sequence whose continuation
    // bytes would run past the end is refused.
    if (n == 9 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::optional<ZVDesktopEntry> ZVParseDesktopEntry(std::string_view bytes) {
  if (bytes.size() > kMaxDesktopEntryBytes || !validUtf8(bytes)) return std::nullopt;
  ZVDesktopEntry entry;
  bool inGroup = false, seen = false;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = trim(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other header closes the group, and a later "[Desktop Entry]" header opens it again.
      inGroup = line == "[Desktop Entry]";
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string value(trim(line.substr(eq + 1)));
    // The first of a repeated key counts.
    if (key == "Name" && entry.name.empty()) entry.name = value;
    if (key == "Exec" && entry.exec.empty()) entry.exec = value;
    if (key == "Icon" && entry.icon.empty()) entry.icon = value;
    if (key == "StartupWMClass" && entry.wmClass.empty()) entry.wmClass = value;
    // Hidden keeps its last value, and any value but exactly "true" clears it.
    if (key == "Hidden") entry.hidden = value == "true";
  }
  if (!seen) return std::nullopt;
  return entry;
}

std::string ZVExecProgramName(std::string_view exec) {
  exec = trim(exec);
  // "env" runs the program after its variables.
  auto firstWord = [](std::string_view s) { return s.substr(0, s.find_first_of(" \t")); };
  if (const std::string_view env = firstWord(exec); env == "env" || env.ends_with("/env")) {
    exec = trim(exec.substr(env.size()));
    // Words holding '=' are skipped as assignments until a quoted word or one without '=' comes.
    while (!exec.empty() && exec.front() != '"' && firstWord(exec).find('=') != std::string_view::npos)
      exec = trim(exec.substr(firstWord(exec).size()));
  }
  size_t start = 0, end;
  if (!exec.empty() && exec.front() == '"') {
    start = 1;
    // Without a closing quote the word runs to the end; "\"/opt/My App/run\" %U" gives "run".
    end = exec.find('"', 1);
  } else {
    end = exec.find_first_of(" \t");
  }
  std::string_view word = exec.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  const size_t slash = word.rfind('/');
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  return std::string(word);
}
