/*
 * Turns a framework's surrounding-text report (UTF-8 with positions in characters) into UTF-16
 * text with a selection in units, and maps UTF-16 ranges back to character offsets for deletions.
 * set decodes one character at a time through nextCharacter, noting the UTF-16 position where the
 * cursor and anchor characters begin. charactersIn walks the stored UTF-16 text the other way, and
 * deletion uses it to measure against the cursor, which is kept in characters.
 */
#include "IMKSurroundingText.h"

#include <algorithm>

namespace {

// The character at `at` of `text`, `at` moved past it; false for bytes that
// are not UTF-8 (an overlong form, a surrogate, past U+10FFFF, cut short).
bool nextCharacter(std::string_view text, std::size_t& at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  if (lead < 0x80) {
    c = lead;
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    c = lead & 0x1F;
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    c = lead & 0x0F;
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    c = lead & 0x07;
    length = 4;
  } else {
    return false;
  }
  // The caller stops at the end before calling, so at is below the size and this subtraction
  // cannot wrap.
  if (text.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // The smallest value each length may encode: E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong; ED A0 80 decodes to D800 and is refused as a surrogate.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
  at += length;
  return true;
}

}  // namespace

bool IMKSurroundingText::set(std::string_view utf8, std::uint32_t cursor, std::uint32_t anchor) {
  clear();
  std::u16string text;
  text.reserve(utf8.size());
  std::int64_t cursorUnits = -1, anchorUnits = -1;
  std::int64_t characters = 0;
  // Positions are checked before the end test, so a cursor or anchor equal to the character count
  // (just after the last character) is still found; "a😀" with cursor 2 and anchor 0 gives units 3
  // and 0, a selection at 0 of length 3.
  for (std::size_t at = 0;; ++characters) {
    if (characters == cursor) cursorUnits = static_cast<std::int64_t>(text.size());
    if (characters == anchor) anchorUnits = static_cast<std::int64_t>(text.size());
    if (at == utf8.size()) break;
    char32_t c = 0;
    if (!nextCharacter(utf8, at, c)) return false;
    if (c < 0x10000) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200, giving D83D DE00.
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  // The cursor or the anchor past the text's last character.
  if (cursorUnits < 0 || anchorUnits < 0) return false;
  m_text = std::move(text);
  m_sound = true;
  // The cursor stays in characters because deletion measures its offsets from it in characters.
  m_cursor = cursor;
  m_selectionLocation = std::min(cursorUnits, anchorUnits);
  m_selectionLength = std::max(cursorUnits, anchorUnits) - m_selectionLocation;
  return true;
}

void IMKSurroundingText::clear() {
  m_text.clear();
  m_sound = false;
  m_cursor = m_selectionLocation = m_selectionLength = 0;
}

std::int64_t IMKSurroundingText::charactersIn(std::int64_t units) const {
  std::int64_t characters = 0;
  const auto end = static_cast<std::size_t>(std::clamp<std::int64_t>(units, 0, std::int64_t(m_text.size())));
  for (std::size_t at = 0; at < end; ++characters) {
    // A high surrogate with a unit after it counts as one character over two units, so a count
    // ending inside a pair includes that character; a lone high surrogate at the end counts alone.
    const bool pair = m_text[at] >= 0xD800 && m_text[at] < 0xDC00 && at + 1 < m_text.size();
    at += pair ? 2 : 1;
  }
  return characters;
}

bool IMKSurroundingText::deletion(std::int64_t location, std::int64_t length, std::int64_t& offset,
                                  std::int64_t& count) const {
  offset = count = 0;
  const auto size = static_cast<std::int64_t>(m_text.size());
  if (!m_sound || location < 0 || length <= 0 || location >= size) return false;
  const std::int64_t from = charactersIn(location);
  // Example: text "ab😀c" (5 units) with the cursor at character 4; location 2 and length 2 give
  // from 2, count 1, offset -2.
  count = charactersIn(location + std::min(length, size - location)) - from;
  offset = from - m_cursor;
  return count > 0;
}
