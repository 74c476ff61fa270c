/*
 * Keeps text, caret and anchor for a single field. The selection is derived from the caret and
 * anchor, and both insert and applyKey go through removeSelection. Keys that are not handled as
 * editing or movement keys fall through to typed characters.
 */
#include "IMKDocument.h"

#include "IMKKeyCodes.h"

#include <algorithm>
#include <cstdlib>

using namespace IMKKeyCode;

// Anchor 5 and caret 2 give the range {2, 3}, whichever way the selection was made.
IMKRange IMKDocument::selectedRange() const { return {std::min(m_anchor, m_caret), std::abs(m_caret - m_anchor)}; }

QString IMKDocument::selectedText() const {
  const IMKRange r = selectedRange();
  return m_text.mid(r.location, r.length);
}

void IMKDocument::removeSelection() {
  const IMKRange r = selectedRange();
  m_text.remove(r.location, r.length);
  // The caret and anchor collapse to where the selection began.
  m_caret = m_anchor = r.location;
}

void IMKDocument::insert(const QString& text) {
  if (text.isEmpty()) return;
  removeSelection();
  m_text.insert(m_caret, text);
  // Inserting "ab" at caret 3 leaves both caret and anchor at 5.
  m_caret = m_anchor = m_caret + text.size();
}

bool IMKDocument::applyKey(const IMKKeyEvent& event) {
  if (event.type != IMKKeyEvent::kKeyDown) return false;
  const bool shift = (event.modifierFlags & IMKKeyEvent::kShift) != 0;
  switch (event.keyCode) {
    case kKeyDelete:
      if (m_caret != m_anchor) {
        removeSelection();
        return true;
      }
      // At the start of the text there is nothing to delete, and the document is unchanged.
      if (m_caret == 0) return false;
      {
        // A character outside the basic plane goes as a whole.
        qsizetype from = m_caret - 1;
        // With "a" followed by one emoji (3 units) and the caret at 3, `from` drops to 1 and both
        // halves are removed.
        if (from > 0 && m_text[from].isLowSurrogate() && m_text[from - 1].isHighSurrogate()) --from;
        m_text.remove(from, m_caret - from);
        m_caret = m_anchor = from;
      }
      return true;
    case kKeyLeft:
    case kKeyRight: {
      const bool left = event.keyCode == kKeyLeft;
      const qsizetype before = m_caret, anchorBefore = m_anchor;
      if (!shift && m_caret != m_anchor) {
        // Without Shift, Left lands on the selection's lower end and Right on its higher end.
        m_caret = left ? std::min(m_caret, m_anchor) : std::max(m_caret, m_anchor);
      } else {
        qsizetype to = m_caret + (left ? -1 : 1);
        // At either end of the text the caret stays put, so the key reports no change.
        to = std::clamp<qsizetype>(to, 0, m_text.size());
        // Never stop between the two halves of a surrogate pair.
        if (to > 0 && to < m_text.size() && m_text[to].isLowSurrogate() && m_text[to - 1].isHighSurrogate())
          to += left ? -1 : 1;
        m_caret = to;
      }
      // With Shift the anchor stays, which extends the selection.
      if (!shift) m_anchor = m_caret;
      return m_caret != before || m_anchor != anchorBefore;
    }
    case kKeyReturn:
    case kKeyPadEnter:
      insert(QStringLiteral("\n"));
      return true;
    default:
      break;
  }
  // Any other key falls through to here and types its characters, unless they are empty or the
  // function flag is set.
  if (event.characters.isEmpty() || (event.modifierFlags & IMKKeyEvent::kFunction)) return false;
  if (event.modifierFlags & (IMKKeyEvent::kCommand | IMKKeyEvent::kControl)) return false;
  // Each half of a surrogate pair passes one at a time, so characters outside the basic plane are
  // accepted.
  for (const QChar c : event.characters)
    if (!c.isPrint() && !c.isSurrogate()) return false;
  insert(event.characters);
  return true;
}
