// The one rule of the INI writers (the engine's and the programs'): a
// section name, key, value or comment is written on one line, and the
// format has no escape, so a carriage return, a line feed or a NUL inside
// one would end the row early and the rest would read as rows of their
// own. Such text is refused before anything is written. Header only, on the
// engine's front door, for byte and UTF-16 text alike.
#pragma once

#include <string_view>

// True when the character would end an INI row.
template <typename Char>
constexpr bool ZVIniBreaksRow(Char c) {
  return c == Char('\r') || c == Char('\n') || c == Char(0);
}

// True when the text can stand inside one INI row.
template <typename Char>
constexpr bool ZVIniFitsOneRow(std::basic_string_view<Char> text) {
  for (Char c : text)
    if (ZVIniBreaksRow(c)) return false;
  return true;
}

// The same for a zero-terminated text (which ends at its first NUL); a null
// pointer fits.
template <typename Char>
constexpr bool ZVIniFitsOneRow(const Char* text) {
  return text == nullptr || ZVIniFitsOneRow(std::basic_string_view<Char>(text));
}
