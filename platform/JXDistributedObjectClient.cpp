#include "JXDistributedObjectClient.h"

#include "JXDistributedObjectServer.h"
#include "JXPropertyList.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

std::optional<JXDistributedObjectClient> JXDistributedObjectClient::connect(const QString& serverName) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return std::nullopt;
  QDBusReply<bool> served = bus.interface()->isServiceRegistered(JXDistributedObjectServer::busName(serverName));
  if (!served.isValid() || !served.value()) return std::nullopt;
  return JXDistributedObjectClient(serverName);
}

std::optional<QVariant> JXDistributedObjectClient::call(const QString& selector, const QVariantList& args,
                                                        int timeoutMs) const {
  QByteArray packed;
  if (!args.isEmpty()) {
    packed = JXPropertyList::toXml(args);
    if (packed.isEmpty()) return std::nullopt;
  }
  QDBusMessage msg = QDBusMessage::createMethodCall(
      JXDistributedObjectServer::busName(serverName_), JXDistributedObjectServer::objectPath(),
      JXDistributedObjectServer::interfaceName(), QStringLiteral("Invoke"));
  msg << selector << packed;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
  auto answer = JXPropertyList::fromData(reply.arguments()[0].toByteArray());
  if (!answer || answer->typeId() != QMetaType::QVariantList) return std::nullopt;
  const QVariantList list = answer->toList();
  return list.isEmpty() ? QVariant() : list.front();
}
