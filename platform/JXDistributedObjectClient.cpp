/*
 * Proxy for a named server. connect checks that the server's bus name is registered. call and
 * callAsync build an Invoke message holding the selector and the arguments packed as an XML
 * property list. answerOf turns the reply array of zero or one value back into the answer. The bus
 * name, path and interface come from JXDistributedObjectServer, so both sides use the same names.
 */
#include "JXDistributedObjectClient.h"

#include "JXDistributedObjectServer.h"
#include "JXPropertyList.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

std::optional<JXDistributedObjectClient> JXDistributedObjectClient::connect(const QString& serverName) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return std::nullopt;
  QDBusReply<bool> served = bus.interface()->isServiceRegistered(JXDistributedObjectServer::busName(serverName));
  // The check reflects only this moment: the server may leave before a later call, which then
  // fails.
  if (!served.isValid() || !served.value()) return std::nullopt;
  return JXDistributedObjectClient(serverName);
}

namespace {

// The Invoke message of `selector`; false when the arguments cannot be
// packed.
bool invokeMessage(const QString& serverName, const QString& selector, const QVariantList& args, QDBusMessage* msg) {
  QByteArray packed;
  if (!args.isEmpty()) {
    packed = JXPropertyList::toXml(args);
    // An empty argument list is sent as empty bytes, which the server reads as no arguments;
    // arguments with no property-list form fail the call.
    if (packed.isEmpty()) return false;
  }
  *msg = QDBusMessage::createMethodCall(JXDistributedObjectServer::busName(serverName),
                                        JXDistributedObjectServer::objectPath(),
                                        JXDistributedObjectServer::interfaceName(), QStringLiteral("Invoke"));
  *msg << selector << packed;
  return true;
}

std::optional<QVariant> answerOf(const QDBusMessage& reply, QString* error) {
  if (reply.type() == QDBusMessage::ErrorMessage) {
    // Only error replies fill `error`; a malformed or unexpected reply gives an empty optional and
    // leaves `error` untouched.
    if (error != nullptr) *error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return std::nullopt;
  }
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
  auto answer = JXPropertyList::fromData(reply.arguments()[0].toByteArray());
  if (!answer || answer->typeId() != QMetaType::QVariantList) return std::nullopt;
  const QVariantList list = answer->toList();
  // An empty array means the server answered none and becomes an invalid QVariant; values past the
  // first are ignored.
  return list.isEmpty() ? QVariant() : list.front();
}

}  // namespace

std::optional<QVariant> JXDistributedObjectClient::call(const QString& selector, const QVariantList& args,
                                                        int timeoutMs, QString* error) const {
  QDBusMessage msg;
  if (!invokeMessage(m_serverName, selector, args, &msg)) return std::nullopt;
  // Blocks the calling thread for up to timeoutMs.
  return answerOf(QDBusConnection::sessionBus().call(msg, QDBus::Block, timeoutMs), error);
}

void JXDistributedObjectClient::callAsync(const QString& selector, const QVariantList& args,
                                          std::function<void(std::optional<QVariant>)> done, int timeoutMs) const {
  QDBusMessage msg;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!invokeMessage(m_serverName, selector, args, &msg) || !bus.isConnected()) {
    // On this path `done` runs before callAsync returns, not later from the loop.
    if (done) done(std::nullopt);
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg, timeoutMs));
  // The watcher is the context of the connection and deletes itself after the lambda runs; no
  // error text is collected here.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done)](QDBusPendingCallWatcher* w) {
                     w->deleteLater();
                     if (done) done(answerOf(w->reply(), nullptr));
                   });
}
