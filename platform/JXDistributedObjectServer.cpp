/*
 * Serves named operations over the session bus. A private virtual object holds the
 * selector-to-method table and answers Invoke calls on one fixed object path. vend registers that
 * object first and then claims a bus name made from the server name, undoing the first step when
 * the second fails. The destructor undoes both only after a successful vend. Each call is checked
 * in order: the peer's user, the argument count, the selector, the payload size, the parsed
 * arguments. The method then runs, and its answer returns as an XML array.
 */
#include "JXDistributedObjectServer.h"

#include "JXBusPeer.h"
#include "JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>

#include <new>

// Answers every call on the server's object path; one generic operation,
// Invoke(selector, arguments as a property-list array) -> the answer as a
// property-list array of zero (none) or one value.
class JXDistributedObjectServer::Object : public QDBusVirtualObject {
 public:
  // Filled by addMethod; a selector added twice keeps the last method.
  QHash<QString, Method> methods;

  QString introspect(const QString&) const override {
    return QStringLiteral(
               "<interface name=\"%1\"><method name=\"Invoke\">"
               "<arg name=\"selector\" type=\"s\" direction=\"in\"/>"
               "<arg name=\"arguments\" type=\"ay\" direction=\"in\"/>"
               "<arg name=\"answer\" type=\"ay\" direction=\"out\"/>"
               "</method></interface>")
        .arg(interfaceName());
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Returning false leaves any other message unanswered here.
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != QLatin1String("Invoke")) return false;
    // Sends AccessDenied and returns true: the message counts as handled.
    auto refuse = [&](const QString& why) {
      connection.send(message.createErrorReply(QDBusError::AccessDenied, why));
      return true;
    };
    if (!JXBusPeer::isSameUser(connection, message.service())) return refuse(QStringLiteral("other user"));
    const QList<QVariant> in = message.arguments();
    if (in.size() != 2) return refuse(QStringLiteral("bad call"));
    auto method = methods.constFind(in[0].toString());
    if (method == methods.cend()) {
      // An unknown selector is answered with UnknownMethod, carrying the selector text.
      connection.send(message.createErrorReply(QDBusError::UnknownMethod, in[0].toString()));
      return true;
    }
    QVariantList args;
    // Empty bytes mean no arguments, matching the client, which packs an empty list as empty
    // bytes.
    if (const QByteArray raw = in[1].toByteArray(); !raw.isEmpty()) {
      // Measured before parsing: a call's arguments are a few kilobytes, and
      // parsing megabytes would hold the loop that answers the keys.
      if (raw.size() > jxlimits::kMaxBusPayloadBytes) {
        connection.send(message.createErrorReply(
            QDBusError::LimitsExceeded,
            QStringLiteral("arguments of %1 bytes, more than %2").arg(raw.size()).arg(jxlimits::kMaxBusPayloadBytes)));
        return true;
      }
      auto parsed = JXPropertyList::fromData(raw, jxlimits::kMaxBusPayloadValues);
      if (!parsed || parsed->typeId() != QMetaType::QVariantList) return refuse(QStringLiteral("bad arguments"));
      args = parsed->toList();
    }
    QVariant answer;
    try {
      answer = (*method)(args);
    } catch (const CallFailed& e) {
      // A method signals a refused call by throwing CallFailed; its text goes back as the
      // InvalidArgs message.
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString::fromUtf8(e.what())));
      return true;
    } catch (const std::bad_alloc&) {
      connection.send(message.createErrorReply(QDBusError::NoMemory, QStringLiteral("out of memory")));
      return true;
    }
    QVariantList out;
    // An invalid answer gives an empty array, which the client turns back into an invalid
    // QVariant.
    if (answer.isValid()) out.append(answer);
    connection.send(message.createReply(QVariant(JXPropertyList::toXml(out))));
    return true;
  }
};

JXDistributedObjectServer::JXDistributedObjectServer(const QString& serverName)
    : m_serverName(serverName), m_object(std::make_unique<Object>()) {}

JXDistributedObjectServer::~JXDistributedObjectServer() {
  // Nothing was registered, so there is nothing to undo.
  if (!m_vended) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(objectPath());
  bus.unregisterService(busName(m_serverName));
}

void JXDistributedObjectServer::addMethod(const QString& selector, Method method) {
  m_object->methods.insert(selector, std::move(method));
}

bool JXDistributedObjectServer::vend() {
  // A second vend is a no-op that reports success.
  if (m_vended) return true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  if (!bus.registerVirtualObject(objectPath(), m_object.get())) return false;
  // When the name cannot be claimed, for example because another process holds it, the object is
  // unregistered so a later vend can try again from the start.
  if (!bus.registerService(busName(m_serverName))) {
    bus.unregisterObject(objectPath());
    return false;
  }
  m_vended = true;
  return true;
}

QString JXDistributedObjectServer::busName(const QString& serverName) {
  // Characters not allowed in a bus name become "_": "my-server" gives "my_server" and "2go" gives
  // "_2go", so names differing only in such characters share one bus name.
  return QStringLiteral("com.zevra.inputmethod.jx.server.") + JXBusPeer::busNameElement(serverName);
}

QString JXDistributedObjectServer::objectPath() { return QStringLiteral("/com/zevra/inputmethod/jx/Root"); }

QString JXDistributedObjectServer::interfaceName() {
  return QStringLiteral("com.zevra.inputmethod.jx.DistributedObject");
}
