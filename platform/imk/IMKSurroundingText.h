// Surrounding text as the desktop frameworks report it (UTF-8 text, the
// cursor and the anchor in characters), judged in one place for every
// framework's front door. A report is sound when its text is UTF-8 and both
// the cursor and the anchor lie within it; then it gives the selection in
// the UTF-16 units the server counts, and places a replacement range the
// controller sends as the deletion the frameworks ask for. A report that
// is not sound is ignored, whatever the client sent it for: the context
// then has no selection the controller knows of, no replacement range is
// placed in it, and its keys are composed as ever (never passed through
// because of it). Plain C++ with no Qt, so that a front door built into a
// framework's own process compiles it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class IMKSurroundingText {
 public:
  // Takes a client's report; false, and no text is kept, when it is not
  // sound.
  bool set(std::string_view utf8, std::uint32_t cursor, std::uint32_t anchor);
  void clear();
  bool isSound() const { return m_sound; }

  // The selection (the cursor alone when empty) in UTF-16 units; 0 and 0
  // without sound text.
  std::int64_t selectionLocation() const { return m_selectionLocation; }
  std::int64_t selectionLength() const { return m_selectionLength; }

  // The deletion that removes the `length` UTF-16 units at `location` of
  // the text (as much of them as lies in it): `offset` characters from the
  // cursor (negative before it) and `count` characters. False when there is
  // nothing to delete: no sound text, no range (a negative location, a
  // length of 0 or less), or none of it within the text.
  bool deletion(std::int64_t location, std::int64_t length, std::int64_t& offset, std::int64_t& count) const;

 private:
  // Characters in the first `units` UTF-16 units of the text (a pair cut in
  // two counts as its character).
  std::int64_t charactersIn(std::int64_t units) const;

  std::u16string m_text;
  bool m_sound = false;
  std::int64_t m_cursor = 0;  // in characters
  std::int64_t m_selectionLocation = 0;
  std::int64_t m_selectionLength = 0;
};
