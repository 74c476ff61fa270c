#include "IMKTextClient.h"

#include "IMKKeyCodes.h"

namespace {

QVariant num(qint64 v) { return QVariant::fromValue(v); }

}  // namespace

IMKTextClient::IMKTextClient(quint32 session, Sender send) : session_(session), send_(std::move(send)) {}

void IMKTextClient::setMarkedText(const QString& text, IMKRange selectionRange, IMKRange replacementRange) {
  marked_ = text;
  send_(QStringLiteral("MarkedText"), {text, num(selectionRange.location), num(selectionRange.length),
                                       num(replacementRange.location), num(replacementRange.length)});
}

void IMKTextClient::insertText(const QString& text, IMKRange replacementRange) {
  // Inserting ends any composition shown in the client.
  marked_.clear();
  send_(QStringLiteral("InsertText"), {text, num(replacementRange.location), num(replacementRange.length)});
}

void IMKTextClient::setEnHelperWords(const QStringList& words, int highlighted) {
  send_(QStringLiteral("EnHelperWords"), {words, highlighted});
}

void IMKTextClient::setCandidatePage(const QStringList& candidates, int highlighted) {
  send_(QStringLiteral("Candidates"), {candidates, highlighted});
}

IMKRange IMKTextClient::markedRange() const {
  if (marked_.isEmpty()) return {IMKRange::kNotFound, 0};
  return {state_.selectedRange.location, marked_.size()};
}

IMKRect IMKTextClient::caretRect() const {
  const IMKRect& px = state_.caretPixels;
  const double r = state_.devicePixelRatio;
  return {px.x / r, (state_.screenHeight - px.y - px.height) / r, px.width / r, px.height / r};
}

void IMKTextClient::postKeyEvent(const IMKKeyEvent& event) { send_(QStringLiteral("PostKey"), {event.toMap()}); }

void IMKTextClient::postKeyPress(quint16 keyCode, const QString& characters, quint32 modifierFlags) {
  IMKKeyEvent e;
  e.keyCode = keyCode;
  e.modifierFlags = modifierFlags;
  e.characters = characters;
  e.charactersIgnoringModifiers = characters;
  e.type = IMKKeyEvent::kKeyDown;
  postKeyEvent(e);
  e.type = IMKKeyEvent::kKeyUp;
  postKeyEvent(e);
}

void IMKTextClient::postDeletePress() { postKeyPress(IMKKeyCode::kKeyDelete, QString(QChar(0x7f))); }

void IMKTextClient::postSelectBackward(int count) {
  if (count <= 0) return;
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.keyCode = IMKKeyCode::kKeyLeftShift;
  shift.modifierFlags = IMKKeyEvent::kShift;
  postKeyEvent(shift);
  for (int i = 0; i < count; ++i)
    postKeyPress(IMKKeyCode::kKeyLeft, QString(QChar(0xF702)), IMKKeyEvent::kShift | IMKKeyEvent::kFunction);
  shift.modifierFlags = 0;
  postKeyEvent(shift);
}
