#include "IMKDocument.h"

#include "IMKKeyCodes.h"

#include <algorithm>
#include <cstdlib>

using namespace IMKKeyCode;

IMKRange IMKDocument::selectedRange() const { return {std::min(anchor_, caret_), std::abs(caret_ - anchor_)}; }

QString IMKDocument::selectedText() const {
  const IMKRange r = selectedRange();
  return text_.mid(r.location, r.length);
}

void IMKDocument::removeSelection() {
  const IMKRange r = selectedRange();
  text_.remove(r.location, r.length);
  caret_ = anchor_ = r.location;
}

void IMKDocument::insert(const QString& text) {
  if (text.isEmpty()) return;
  removeSelection();
  text_.insert(caret_, text);
  caret_ = anchor_ = caret_ + text.size();
}

bool IMKDocument::applyKey(const IMKKeyEvent& event) {
  if (event.type != IMKKeyEvent::kKeyDown) return false;
  const bool shift = (event.modifierFlags & IMKKeyEvent::kShift) != 0;
  switch (event.keyCode) {
    case kKeyDelete:
      if (caret_ != anchor_) {
        removeSelection();
        return true;
      }
      if (caret_ == 0) return false;
      {
        // A character outside the basic plane goes as a whole.
        qsizetype from = caret_ - 1;
        if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate()) --from;
        text_.remove(from, caret_ - from);
        caret_ = anchor_ = from;
      }
      return true;
    case kKeyLeft:
    case kKeyRight: {
      const bool left = event.keyCode == kKeyLeft;
      const qsizetype before = caret_, anchorBefore = anchor_;
      if (!shift && caret_ != anchor_) {
        caret_ = left ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
      } else {
        qsizetype to = caret_ + (left ? -1 : 1);
        to = std::clamp<qsizetype>(to, 0, text_.size());
        // Never stop between the two halves of a surrogate pair.
        if (to > 0 && to < text_.size() && text_[to].isLowSurrogate() && text_[to - 1].isHighSurrogate())
          to += left ? -1 : 1;
        caret_ = to;
      }
      if (!shift) anchor_ = caret_;
      return caret_ != before || anchor_ != anchorBefore;
    }
    case kKeyReturn:
    case kKeyPadEnter:
      insert(QStringLiteral("\n"));
      return true;
    default:
      break;
  }
  if (event.characters.isEmpty() || (event.modifierFlags & IMKKeyEvent::kFunction)) return false;
  if (event.modifierFlags & (IMKKeyEvent::kCommand | IMKKeyEvent::kControl)) return false;
  for (const QChar c : event.characters)
    if (!c.isPrint() && !c.isSurrogate()) return false;
  insert(event.characters);
  return true;
}
