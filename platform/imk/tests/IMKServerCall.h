// One call of the input-method server's interface, run to its answer, for
// the tests that speak to the server as a client program would: on the
// session bus or on a direct connection.
#pragma once

#include "platform/imk/IMKServer.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QVariant>

// Calls `member` on `connection` (`service` names the server on a bus,
// empty on a direct connection) and waits up to `timeoutMs` (-1: the
// tests' bound for an answer, platform/tests/JXAnswerWait.h) for the
// answer: "ok", the error's name, or "no answer to <member> within <ms>
// ms". `value`, when given, receives the answer's first argument.
//
// The wait is the test's own, on the event loop, and never longer: Qt's
// blocking call with the event loop (QDBus::BlockWithGui, Qt 6.4) waits
// for good, its timeout gone, when the answer of a server in another
// process comes between Qt's check for it and Qt's setting up the loop
// that waits for it, which a loaded machine makes happen.
inline QString callOn(const QDBusConnection& connection, const QString& service, const QString& member,
                      const QVariantList& args, QVariant* value = nullptr, int timeoutMs = -1) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, IMKServer::objectPath(), IMKServer::interfaceName(), member);
  m.setArguments(args);
  const int bound = timeoutMs < 0 ? jxqt::kAnswerWaitMs : timeoutMs;
  const QDBusPendingCall pending = connection.asyncCall(m, bound);
  // D-Bus's own timeout answers first; this bound holds where it does not.
  const int wait = bound + 5000;
  if (!jxqt::spinUntil([&] { return pending.isFinished(); }, wait))
    return QStringLiteral("no answer to %1 within %2 ms").arg(member).arg(wait);
  const QDBusMessage r = pending.reply();
  if (r.type() == QDBusMessage::ErrorMessage) return r.errorName();
  if (value != nullptr) *value = r.arguments().value(0);
  return QStringLiteral("ok");
}
