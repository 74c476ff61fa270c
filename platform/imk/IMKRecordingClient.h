// The in-process test client: opens a session on its own bus connection
// (so every call crosses the real transport), records everything the
// controller does to it, keeps a document as a text field would, and
// offers blocking helpers that run the event loop until the answer is
// back. Keys the input method does not consume are applied to the
// document; synthetic keys the server posts are typed after the key (or
// call) during which they arrived, through the input method and then into
// the document. Main thread only.
#pragma once

#include "IMKClientSession.h"
#include "IMKClientSink.h"
#include "IMKDocument.h"

#include <QStringList>

#include <memory>
#include <optional>

class IMKRecordingClient : public IMKClientSink {
 public:
  explicit IMKRecordingClient(const QString& connectionName);
  // The same on a bus connection of the caller's (to a bus daemon of its
  // own), which the caller closes.
  IMKRecordingClient(const QString& connectionName, const QDBusConnection& bus);
  ~IMKRecordingClient() override;

  IMKClientSession& session() { return *m_session; }

  // Each returns once the server answered; false / empty on no answer
  // within the tests' bound for an answer (platform/tests/JXAnswerWait.h).
  // Each also types the synthetic keys posted meanwhile, and those they
  // cause in turn, before it returns.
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

  // Waits until every earlier call has been answered and every action sent
  // before has arrived, then types the posted keys. For actions that come
  // from elsewhere than the client's own calls (a notice, a timer).
  bool sync();

  // What the controller did, in order: "marked:<text>@<sel loc>,<sel len>",
  // "insert:<text>", "candidates:<a>|<b>...#<highlighted>",
  // "enhelper:<a>|<b>...#<highlighted>", and each synthetic key as it
  // arrives: "posted:down <key code>", "posted:up <key code>",
  // "posted:flags <modifier flags in hex>".
  QStringList log;
  QString markedText;
  QString committed;  // all inserted text, concatenated
  // The text field: inserted text and the keys handed back. Its selection
  // goes to the server with every call once the document has changed.
  IMKDocument document;

  void setMarkedText(const QString& text, IMKRange selection, IMKRange replacement) override;
  void insertText(const QString& text, IMKRange replacement) override;
  void showCandidates(const QStringList& candidates, int highlighted) override;
  void showEnHelperWords(const QStringList& words, int highlighted) override;
  void keyPosted(const IMKKeyEvent& event) override;

 private:
  void makeSession(const QString& connectionName, const QDBusConnection& bus);
  bool roundTrip();  // waits until every earlier call has been answered
  // Sends one event and applies it to the document when not consumed.
  std::optional<bool> sendOne(const IMKKeyEvent& event);
  void typePostedKeys();
  void documentChanged();

  QString m_busName;  // the connection this client made; empty on the caller's
  std::unique_ptr<IMKClientSession> m_session;
  QList<IMKKeyEvent> m_posted;
  bool m_typingPosted = false;
};
