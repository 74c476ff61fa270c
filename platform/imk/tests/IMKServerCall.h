// One call of the input-method server's interface, run to its answer, for
// the tests that speak to the server as a client program would: on the
// session bus or on a direct connection.
#pragma once

#include "platform/imk/IMKServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

// Calls `member` on `connection` (`service` names the server on a bus,
// empty on a direct connection) and waits up to `timeoutMs` (-1: D-Bus's
// default) for the answer: "ok", or the error's name. `value`, when given,
// receives the answer's first argument.
inline QString callOn(const QDBusConnection& connection, const QString& service, const QString& member,
                      const QVariantList& args, QVariant* value = nullptr, int timeoutMs = -1) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, IMKServer::objectPath(), IMKServer::interfaceName(), member);
  m.setArguments(args);
  const QDBusMessage r = connection.call(m, QDBus::BlockWithGui, timeoutMs);
  if (r.type() == QDBusMessage::ErrorMessage) return r.errorName();
  if (value != nullptr) *value = r.arguments().value(0);
  return QStringLiteral("ok");
}
