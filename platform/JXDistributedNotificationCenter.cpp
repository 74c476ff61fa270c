/*
 * Sends notifications as one broadcast signal on the session bus and takes in that same signal
 * from every sender, this process included. onPosted checks the sender's user before deliver runs.
 * deliver parses the user info and calls the observers whose name matches. post packs the user
 * info as an XML property list and sends the signal. It then pings the bus daemon, so that it
 * returns only once the signal has left. Observers are kept as entries with rising tokens.
 */
#include "JXDistributedNotificationCenter.h"

#include "JXBusPeer.h"
#include "JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QtDebug>

#include <utility>

namespace {

const char kPath[] = "/com/zevra/inputmethod/jx/Notifications";
const char kInterface[] = "com.zevra.inputmethod.jx.Notifications";
const char kMember[] = "Posted";

}  // namespace

JXDistributedNotificationCenter& JXDistributedNotificationCenter::defaultCenter() {
  // Allocated once and never deleted, so the centre and its observers last until the process ends.
  static JXDistributedNotificationCenter* center = new JXDistributedNotificationCenter;
  return *center;
}

JXDistributedNotificationCenter::JXDistributedNotificationCenter() {
  // Empty service and sender match the signal from every connection. When this fails, the centre
  // receives nothing from the bus, but post and deliverForTesting still work.
  m_connected =
      QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                            QString::fromLatin1(kMember), this, SLOT(onPosted(QDBusMessage)));
}

int JXDistributedNotificationCenter::addObserver(const QString& name, Observer observer) {
  m_entries.push_back({m_nextToken, name, std::move(observer)});
  // Tokens start at 1 and only go up, so removing one token never removes a later observer.
  return m_nextToken++;
}

void JXDistributedNotificationCenter::removeObserver(int token) {
  // An unknown or already removed token changes nothing.
  std::erase_if(m_entries, [token](const Entry& e) { return e.token == token; });
}

bool JXDistributedNotificationCenter::post(const JXNotification& note) {
  QByteArray payload;
  if (!note.userInfo.isEmpty()) {
    payload = JXPropertyList::toXml(note.userInfo);
    // The same limit the receivers apply: an oversized payload is refused here, before anything is
    // sent. An empty user info is sent as empty bytes.
    if (payload.isEmpty() || payload.size() > jxlimits::kMaxBusPayloadBytes) return false;
  }
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                   QString::fromLatin1(kMember));
  // The order of name, object and payload is what onPosted reads as arguments 0, 1 and 2.
  signal << note.name << note.object << payload;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.send(signal)) return false;
  // One round trip to the bus daemon: messages leave in order, so when its
  // answer is back the notification is on the bus, even if this process
  // ends right after posting.
  const QDBusMessage ping =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
  // The signal may already be on the bus when this returns false, for instance when the ping times
  // out after 5000 ms.
  return bus.call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void JXDistributedNotificationCenter::onPosted(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // Any signal that does not carry exactly three arguments is ignored.
  if (args.size() != 3) return;
  if (!JXBusPeer::isSameUser(QDBusConnection::sessionBus(), message.service())) return;
  deliver(args[0].toString(), args[1].toString(), args[2].toByteArray());
}

void JXDistributedNotificationCenter::deliver(const QString& name, const QString& object, const QByteArray& payload) {
  JXNotification note;
  note.name = name;
  note.object = object;
  if (!payload.isEmpty()) {
    // Measured before parsing: parsing megabytes would hold the main loop,
    // and with it the keys. Logged once: a sender that repeats it does not
    // fill the log.
    if (payload.size() > jxlimits::kMaxBusPayloadBytes) {
      static bool logged = false;
      if (!std::exchange(logged, true))
        qWarning("notice %s dropped: its user info of %lld bytes is over %lld", qUtf8Printable(name.left(80)),
                 static_cast<long long>(payload.size()), static_cast<long long>(jxlimits::kMaxBusPayloadBytes));
      return;
    }
    auto info = JXPropertyList::fromData(payload, jxlimits::kMaxBusPayloadValues);
    // User info that does not parse, or is not a dictionary, drops the whole notice; no observer
    // is called.
    if (!info || info->typeId() != QMetaType::QVariantMap) return;
    note.userInfo = info->toMap();
  }
  // Copy first: an observer may add or remove observers.
  std::vector<Observer> matching;
  for (const Entry& e : m_entries)
    if (e.name.isEmpty() || e.name == note.name) matching.push_back(e.observer);
  for (const Observer& o : matching) o(note);
}
