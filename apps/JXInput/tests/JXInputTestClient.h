// A test client typing into the input method: the in-process client of the
// input-method server plus verbs that turn terminal bytes into key events.
// Shared by the tests and the benchmark. Main thread only.
#pragma once

#include "platform/imk/IMKRecordingClient.h"
#include "platform/imk/terminal/IMKTerminalKeys.h"

class JXInputTestClient : public IMKRecordingClient {
 public:
  using IMKRecordingClient::IMKRecordingClient;

  // Types each byte as its key (letters, digits, space, Return, Delete ...);
  // true when every key was answered.
  bool type(const char* bytes) {
    QByteArray pending(bytes);
    for (const IMKTerminalKey& key : IMKTerminalKeys::decode(pending))
      if (key.kind != IMKTerminalKey::Event || !send(key.event)) return false;
    return true;
  }
  std::optional<bool> escape() { return typeKey(53, QStringLiteral("\x1b")); }
  std::optional<bool> pageDown() { return typeKey(121, QString(QChar(0xF72D)), IMKKeyEvent::kFunction); }
  std::optional<bool> pageUp() { return typeKey(116, QString(QChar(0xF72C)), IMKKeyEvent::kFunction); }

  // The candidates of the latest page shown ("" before any).
  QStringList lastPage() const {
    for (qsizetype i = log.size() - 1; i >= 0; --i)
      if (log[i].startsWith(QStringLiteral("candidates:"))) {
        const QString body = log[i].mid(11).section(QLatin1Char('#'), 0, 0);
        return body.isEmpty() ? QStringList() : body.split(QLatin1Char('|'));
      }
    return {};
  }
};
