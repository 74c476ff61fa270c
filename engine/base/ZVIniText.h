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

// True for a character that no setting's text (a keyboard, scheme, font or
// skin name) may hold: besides what ends an INI row, every other C0 and C1
// control, DEL, and the line and paragraph separators U+2028 and U+2029.
// The settings travel to other programs in XML property lists, which cannot
// carry the controls, and many readers end a line at the separators.
constexpr bool ZVIsSettingControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// True when the text holds no such character.
constexpr bool ZVIsPlainSettingText(std::u16string_view text) {
  for (char16_t c : text)
    if (ZVIsSettingControl(c)) return false;
  return true;
}

// The same for a zero-terminated text; a null pointer is plain.
constexpr bool ZVIsPlainSettingText(const char16_t* text) {
  return text == nullptr || ZVIsPlainSettingText(std::u16string_view(text));
}
