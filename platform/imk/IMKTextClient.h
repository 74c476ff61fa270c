// The server's side of one client session: what an input controller asks
// of the client and does to it. Questions (selected range, caret, bundle
// identifier, whether it accepts insertion) are answered from the state the
// client pushed with its latest call, never by calling back into the
// client; actions (marked text, insertion, candidate page) are sent to the
// client as they happen. Owned by the IMKServer; main thread only.
#pragma once

#include "IMKTypes.h"

#include <QObject>

#include <functional>

class IMKTextClient : public QObject {
  Q_OBJECT

 public:
  // `send` delivers one action (its name and arguments) to the client.
  using Sender = std::function<void(const QString& action, const QVariantList& args)>;

  IMKTextClient(quint32 session, Sender send);

  quint32 session() const { return m_session; }

  // Actions.
  void setMarkedText(const QString& text, IMKRange selectionRange, IMKRange replacementRange = {});
  void insertText(const QString& text, IMKRange replacementRange = {});
  void setCandidatePage(const QStringList& candidates, int highlighted);
  // The English helper's words ("word meaning" each; none when it closes),
  // apart from the candidate page.
  void setEnHelperWords(const QStringList& words, int highlighted);
  void overrideKeyboardWithKeyboardNamed(const QString&) {}  // layouts are the desktop's business

  // Synthetic keys: the client types the event as if from its keyboard. It
  // goes to the input method first and, when not consumed, to the client's
  // document, in order with the client's own keys. A client that cannot
  // type keys (a front door without a way back into its application)
  // drops them.
  void postKeyEvent(const IMKKeyEvent& event);
  // One press of a key: its key-down, then its key-up.
  void postKeyPress(quint16 keyCode, const QString& characters, quint32 modifierFlags = 0);
  // One press of Delete (key code 51): removes the client's selection, or
  // the character before its caret, unless the input method consumes it.
  void postDeletePress();
  // Selects the `count` characters before the caret, as a user holding
  // Shift and pressing Left `count` times would: Shift down, `count`
  // presses of Left with the Shift flag, Shift up. A later insertion
  // replaces them.
  void postSelectBackward(int count);

  // Questions, answered from the pushed state.
  IMKRange selectedRange() const { return m_state.selectedRange; }
  IMKRange markedRange() const;
  const QString& markedText() const { return m_marked; }
  QString bundleIdentifier() const { return m_state.bundleIdentifier; }
  bool acceptsInsertion() const { return m_state.acceptsInsertion; }
  bool isSecureInput() const { return m_state.secureInput; }
  bool hasFrameworkPanel() const { return m_state.frameworkPanel; }

  // The caret rectangle in points with the origin at the bottom left of the
  // screen and y growing upwards.
  IMKRect caretRect() const;

  // The level of the client's window (0, normal, unless the client reports
  // one; see IMKClientState).
  long windowLevel() const { return m_state.windowLevel; }

  // Called by the server with each call of the client.
  void updateState(const IMKClientState& state) { m_state = state; }

 private:
  quint32 m_session;
  Sender m_send;
  IMKClientState m_state;
  QString m_marked;
};
