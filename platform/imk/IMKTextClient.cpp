/*
 * Carries out a session's controller actions by naming each one and passing its arguments to the
 * Sender the session was made with. Marked-range and caret questions are answered from the marked
 * text it keeps and from the state last pushed to it. Synthetic keys are built as key events and
 * sent the same way, a press as its key-down and then its key-up.
 */
#include "IMKTextClient.h"

#include "IMKKeyCodes.h"

namespace {

// Ranges go out as 64-bit integers.
QVariant num(qint64 v) { return QVariant::fromValue(v); }

}  // namespace

IMKTextClient::IMKTextClient(quint32 session, Sender send) : m_session(session), m_send(std::move(send)) {}

void IMKTextClient::setMarkedText(const QString& text, IMKRange selectionRange, IMKRange replacementRange) {
  // Kept so that markedRange can answer without asking the client.
  m_marked = text;
  m_send(QStringLiteral("MarkedText"), {text, num(selectionRange.location), num(selectionRange.length),
                                        num(replacementRange.location), num(replacementRange.length)});
}

void IMKTextClient::insertText(const QString& text, IMKRange replacementRange) {
  // Inserting ends any composition shown in the client.
  m_marked.clear();
  m_send(QStringLiteral("InsertText"), {text, num(replacementRange.location), num(replacementRange.length)});
}

void IMKTextClient::setEnHelperWords(const QStringList& words, int highlighted) {
  m_send(QStringLiteral("EnHelperWords"), {words, highlighted});
}

void IMKTextClient::setCandidatePage(const QStringList& candidates, int highlighted) {
  m_send(QStringLiteral("Candidates"), {candidates, highlighted});
}

IMKRange IMKTextClient::markedRange() const {
  if (m_marked.isEmpty()) return {IMKRange::kNotFound, 0};
  // The marked text starts at the pushed selection's location and spans its UTF-16 length.
  return {m_state.selectedRange.location, m_marked.size()};
}

IMKRect IMKTextClient::caretRect() const {
  const IMKRect& px = m_state.caretPixels;
  const double r = m_state.devicePixelRatio;
  // Flips y and scales to points: with screen height 2000, caret y 100, height 40 and ratio 2, y
  // becomes (2000-100-40)/2 = 930.
  return {px.x / r, (m_state.screenHeight - px.y - px.height) / r, px.width / r, px.height / r};
}

void IMKTextClient::postKeyEvent(const IMKKeyEvent& event) { m_send(QStringLiteral("PostKey"), {event.toMap()}); }

void IMKTextClient::postKeyPress(quint16 keyCode, const QString& characters, quint32 modifierFlags) {
  IMKKeyEvent e;
  e.keyCode = keyCode;
  e.modifierFlags = modifierFlags;
  e.characters = characters;
  e.charactersIgnoringModifiers = characters;
  e.type = IMKKeyEvent::kKeyDown;
  postKeyEvent(e);
  // The same event is sent again with only its type changed.
  e.type = IMKKeyEvent::kKeyUp;
  postKeyEvent(e);
}

void IMKTextClient::postDeletePress() { postKeyPress(IMKKeyCode::kKeyDelete, QString(QChar(0x7f))); }

void IMKTextClient::postSelectBackward(int count) {
  // For a count of 0 or less nothing is sent, not even the Shift press.
  if (count <= 0) return;
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.keyCode = IMKKeyCode::kKeyLeftShift;
  shift.modifierFlags = IMKKeyEvent::kShift;
  postKeyEvent(shift);
  for (int i = 0; i < count; ++i)
    postKeyPress(IMKKeyCode::kKeyLeft, QString(QChar(0xF702)), IMKKeyEvent::kShift | IMKKeyEvent::kFunction);
  // The same Shift event, now with no flags, is its release.
  shift.modifierFlags = 0;
  postKeyEvent(shift);
}
