/*
 * Keeps a client's session with the input-method server over D-Bus. The constructors subscribe all
 * five controller signals to onAction. Each request goes through call, which never blocks and
 * hands the reply to a callback on this object's thread. open stores the session id that later
 * calls carry and that onAction filters on, and the destructor closes that session.
 */
#include "IMKClientSession.h"

#include "IMKKeyWait.h"
#include "IMKServer.h"
#include "platform/JXPropertyList.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>

// Signals are matched on the service derived from the connection name, so other servers' signals
// are not delivered.
IMKClientSession::IMKClientSession(const QString& connectionName, IMKClientSink& sink, QDBusConnection bus)
    : m_service(IMKServer::serviceName(connectionName)), m_sink(sink), m_bus(std::move(bus)) {
  // All five signals reach the same slot, which tells them apart by member name.
  for (const char* action : {"MarkedText", "InsertText", "Candidates", "EnHelperWords", "PostKey"})
    m_bus.connect(m_service, IMKServer::objectPath(), IMKServer::interfaceName(), QString::fromLatin1(action), this,
                  SLOT(onAction(QDBusMessage)));
}

IMKClientSession::IMKClientSession(IMKClientSink& sink, QDBusConnection direct)
    : m_sink(sink), m_bus(std::move(direct)) {
  // An empty sender matches the signal from any sender on this connection. m_service stays empty,
  // so calls also carry no destination.
  for (const char* action : {"MarkedText", "InsertText", "Candidates", "EnHelperWords", "PostKey"})
    m_bus.connect(QString(), IMKServer::objectPath(), IMKServer::interfaceName(), QString::fromLatin1(action), this,
                  SLOT(onAction(QDBusMessage)));
}

IMKClientSession::~IMKClientSession() {
  // A session that was never opened, or that got id 0, sends no Close.
  if (m_session != 0) {
    QDBusMessage m = QDBusMessage::createMethodCall(m_service, IMKServer::objectPath(), IMKServer::interfaceName(),
                                                    QStringLiteral("Close"));
    m << QVariant::fromValue(m_session);
    // The message is sent without waiting for a reply, because the object is being destroyed.
    m_bus.send(m);
  }
}

void IMKClientSession::call(const QString& method, const QVariantList& args,
                            std::function<void(const QDBusMessage&)> done, int timeoutMs) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(m_service, IMKServer::objectPath(), IMKServer::interfaceName(), method);
  m.setArguments(args);
  // The watcher is a child of this session, so destroying the session first deletes the watcher
  // and the callback never runs.
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(m, timeoutMs), this);
  // `done` also gets error replies, including timeouts. The watcher is removed with deleteLater
  // because this code runs inside its own signal.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
    if (done) done(watcher->reply());
    watcher->deleteLater();
  });
}

void IMKClientSession::open(std::function<void(bool)> done) {
  call(QStringLiteral("Open"), {}, [this, done = std::move(done)](const QDBusMessage& r) {
    // `ok` only says that a reply with an argument came back. A server that answers 0 leaves
    // isOpen false.
    const bool ok = r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty();
    if (ok) m_session = r.arguments()[0].toUInt();
    if (done) done(ok);
  });
}

void IMKClientSession::activate() {
  // Each call sends the current `state`. No answer is awaited.
  call(QStringLiteral("Activate"), {QVariant::fromValue(m_session), state.toMap()}, nullptr);
}

void IMKClientSession::deactivate() {
  call(QStringLiteral("Deactivate"), {QVariant::fromValue(m_session), state.toMap()}, nullptr);
}

void IMKClientSession::handleEvent(const IMKKeyEvent& event, std::function<void(bool)> done) {
  // The wait is at least 1 ms and at most the largest deadline lead an event may carry, in ms. A
  // keyWaitMs of 0 becomes 1.
  const int wait = std::clamp(keyWaitMs, 1, int(IMKKeyEvent::kMaxDeadlineAheadUs / 1000));
  IMKKeyEvent sent = event;
  // The same `wait` sets both the event's deadline and the D-Bus timeout for this one call.
  sent.deadline = IMKKeyEvent::deadlineIn(IMKKeyWait::deadlineAfterMs(wait));
  call(
      QStringLiteral("HandleEvent"), {QVariant::fromValue(m_session), sent.toMap(), state.toMap()},
      [done = std::move(done)](const QDBusMessage& r) {
        // Only a reply whose first argument is true counts as handled. An error, a timeout or an
        // empty reply gives false.
        const bool handled =
            r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() && r.arguments()[0].toBool();
        if (done) done(handled);
      },
      wait);
}

void IMKClientSession::menu(std::function<void(const QList<IMKMenuItem>&)> done) {
  call(QStringLiteral("Menu"), {QVariant::fromValue(m_session)}, [done = std::move(done)](const QDBusMessage& r) {
    QList<IMKMenuItem> items;
    if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()) {
      // The menu comes as property-list bytes. Bytes that do not parse, or a root that is not a
      // list, give an empty menu.
      const auto list = JXPropertyList::fromData(r.arguments()[0].toByteArray());
      for (const QVariant& v : list.value_or(QVariant()).toList()) {
        const QVariantMap m = v.toMap();
        // A missing key leaves that field empty or false.
        IMKMenuItem item;
        item.title = m.value(QStringLiteral("title")).toString();
        item.separator = m.value(QStringLiteral("separator")).toBool();
        item.checked = m.value(QStringLiteral("checked")).toBool();
        item.enabled = m.value(QStringLiteral("enabled")).toBool();
        items.append(item);
      }
    }
    if (done) done(items);
  });
}

void IMKClientSession::chooseMenuItem(int index) {
  call(QStringLiteral("MenuAction"), {QVariant::fromValue(m_session), index}, nullptr);
}

void IMKClientSession::onAction(const QDBusMessage& m) {
  const QList<QVariant> a = m.arguments();
  // Signals that arrive before open, or that carry another session's id, are dropped.
  if (a.isEmpty() || m_session == 0 || a[0].toUInt() != m_session) return;
  const QString action = m.member();
  // Each action needs its exact argument count: the session id plus its fields. MarkedText carries
  // text, then selection location and length, then replacement location and length. A count that
  // differs drops the action.
  if (action == QLatin1String("MarkedText") && a.size() == 6) {
    m_sink.setMarkedText(a[1].toString(), {a[2].toLongLong(), a[3].toLongLong()},
                         {a[4].toLongLong(), a[5].toLongLong()});
  } else if (action == QLatin1String("InsertText") && a.size() == 4) {
    m_sink.insertText(a[1].toString(), {a[2].toLongLong(), a[3].toLongLong()});
  } else if (action == QLatin1String("Candidates") && a.size() == 3) {
    m_sink.showCandidates(a[1].toStringList(), a[2].toInt());
  } else if (action == QLatin1String("EnHelperWords") && a.size() == 3) {
    m_sink.showEnHelperWords(a[1].toStringList(), a[2].toInt());
  } else if (action == QLatin1String("PostKey") && a.size() == 2) {
    // qdbus_cast is used because the map can arrive as a QDBusArgument rather than a QVariantMap.
    m_sink.keyPosted(IMKKeyEvent::fromMap(qdbus_cast<QVariantMap>(a[1])));
  }
}
