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

  quint32 session() const { return session_; }

  // Actions.
  void setMarkedText(const QString& text, IMKRange selectionRange, IMKRange replacementRange = {});
  void insertText(const QString& text, IMKRange replacementRange = {});
  void setCandidatePage(const QStringList& candidates, int highlighted);
  // The English helper's words ("word meaning" each; none when it closes),
  // apart from the candidate page.
  void setEnHelperWords(const QStringList& words, int highlighted);
  void overrideKeyboardWithKeyboardNamed(const QString&) {}  // layouts are the desktop's business

  // Questions, answered from the pushed state.
  IMKRange selectedRange() const { return state_.selectedRange; }
  IMKRange markedRange() const;
  const QString& markedText() const { return marked_; }
  QString bundleIdentifier() const { return state_.bundleIdentifier; }
  bool acceptsInsertion() const { return state_.acceptsInsertion; }
  bool isSecureInput() const { return state_.secureInput; }
  bool hasFrameworkPanel() const { return state_.frameworkPanel; }

  // The caret rectangle in points with the origin at the bottom left of the
  // screen and y growing upwards.
  IMKRect caretRect() const;

  // The level of the client's window (0, normal, unless the client reports
  // one; see IMKClientState).
  long windowLevel() const { return state_.windowLevel; }

  // Called by the server with each call of the client.
  void updateState(const IMKClientState& state) { state_ = state; }

 private:
  quint32 session_;
  Sender send_;
  IMKClientState state_;
  QString marked_;
};
