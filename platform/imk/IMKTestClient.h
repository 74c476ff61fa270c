// The in-process test client: opens a session on its own bus connection
// (so every call crosses the real transport), records everything the
// controller does to it, and offers blocking helpers that run the event
// loop until the answer is back. Main thread only.
#pragma once

#include "IMKClientSession.h"
#include "IMKClientSink.h"

#include <QStringList>

#include <memory>
#include <optional>

class IMKTestClient : public IMKClientSink {
 public:
  explicit IMKTestClient(const QString& connectionName);
  ~IMKTestClient() override;

  IMKClientSession& session() { return *session_; }

  // Each returns once the server answered; false / empty on no answer.
  bool open();
  bool activate();
  bool deactivate();
  std::optional<bool> send(const IMKKeyEvent& event);
  std::optional<QList<IMKMenuItem>> menu();
  bool chooseMenuItem(int index);

  // Typing helpers: one key-down of a character with its key code, and a
  // lone modifier press and release.
  std::optional<bool> typeKey(quint16 keyCode, const QString& chars, quint32 flags = 0);
  std::optional<bool> tapModifier(quint32 flag);

  // What the controller did, in order: "marked:<text>@<sel loc>,<sel len>",
  // "insert:<text>", "candidates:<a>|<b>...#<highlighted>",
  // "enhelper:<a>|<b>...#<highlighted>".
  QStringList log;
  QString markedText;
  QString committed;  // all inserted text, concatenated

  void setMarkedText(const QString& text, IMKRange selection, IMKRange replacement) override;
  void insertText(const QString& text, IMKRange replacement) override;
  void showCandidates(const QStringList& candidates, int highlighted) override;
  void showEnHelperWords(const QStringList& words, int highlighted) override;

 private:
  bool roundTrip();  // waits until every earlier call has been answered

  QString busName_;
  std::unique_ptr<IMKClientSession> session_;
};
