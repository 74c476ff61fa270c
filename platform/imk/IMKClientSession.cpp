#include "IMKClientSession.h"

#include "IMKServer.h"
#include "platform/JXPropertyList.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

IMKClientSession::IMKClientSession(const QString& connectionName, IMKClientSink& sink, QDBusConnection bus)
    : service_(IMKServer::serviceName(connectionName)), sink_(sink), bus_(std::move(bus)) {
  for (const char* action : {"MarkedText", "InsertText", "Candidates", "EnHelperWords", "PostKey"})
    bus_.connect(service_, IMKServer::objectPath(), IMKServer::interfaceName(), QString::fromLatin1(action), this,
                 SLOT(onAction(QDBusMessage)));
}

IMKClientSession::~IMKClientSession() {
  if (session_ != 0) {
    QDBusMessage m = QDBusMessage::createMethodCall(service_, IMKServer::objectPath(), IMKServer::interfaceName(),
                                                    QStringLiteral("Close"));
    m << QVariant::fromValue(session_);
    bus_.send(m);
  }
}

void IMKClientSession::call(const QString& method, const QVariantList& args,
                            std::function<void(const QDBusMessage&)> done) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(service_, IMKServer::objectPath(), IMKServer::interfaceName(), method);
  m.setArguments(args);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
    if (done) done(watcher->reply());
    watcher->deleteLater();
  });
}

void IMKClientSession::open(std::function<void(bool)> done) {
  call(QStringLiteral("Open"), {}, [this, done = std::move(done)](const QDBusMessage& r) {
    const bool ok = r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty();
    if (ok) session_ = r.arguments()[0].toUInt();
    if (done) done(ok);
  });
}

void IMKClientSession::activate() {
  call(QStringLiteral("Activate"), {QVariant::fromValue(session_), state.toMap()}, nullptr);
}

void IMKClientSession::deactivate() {
  call(QStringLiteral("Deactivate"), {QVariant::fromValue(session_), state.toMap()}, nullptr);
}

void IMKClientSession::handleEvent(const IMKKeyEvent& event, std::function<void(bool)> done) {
  call(QStringLiteral("HandleEvent"), {QVariant::fromValue(session_), event.toMap(), state.toMap()},
       [done = std::move(done)](const QDBusMessage& r) {
         const bool handled =
             r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() && r.arguments()[0].toBool();
         if (done) done(handled);
       });
}

void IMKClientSession::menu(std::function<void(const QList<IMKMenuItem>&)> done) {
  call(QStringLiteral("Menu"), {QVariant::fromValue(session_)}, [done = std::move(done)](const QDBusMessage& r) {
    QList<IMKMenuItem> items;
    if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()) {
      const auto list = JXPropertyList::fromData(r.arguments()[0].toByteArray());
      for (const QVariant& v : list.value_or(QVariant()).toList()) {
        const QVariantMap m = v.toMap();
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
  call(QStringLiteral("MenuAction"), {QVariant::fromValue(session_), index}, nullptr);
}

void IMKClientSession::onAction(const QDBusMessage& m) {
  const QList<QVariant> a = m.arguments();
  if (a.isEmpty() || session_ == 0 || a[0].toUInt() != session_) return;
  const QString action = m.member();
  if (action == QLatin1String("MarkedText") && a.size() == 6) {
    sink_.setMarkedText(a[1].toString(), {a[2].toLongLong(), a[3].toLongLong()},
                        {a[4].toLongLong(), a[5].toLongLong()});
  } else if (action == QLatin1String("InsertText") && a.size() == 4) {
    sink_.insertText(a[1].toString(), {a[2].toLongLong(), a[3].toLongLong()});
  } else if (action == QLatin1String("Candidates") && a.size() == 3) {
    sink_.showCandidates(a[1].toStringList(), a[2].toInt());
  } else if (action == QLatin1String("EnHelperWords") && a.size() == 3) {
    sink_.showEnHelperWords(a[1].toStringList(), a[2].toInt());
  } else if (action == QLatin1String("PostKey") && a.size() == 2) {
    sink_.keyPosted(IMKKeyEvent::fromMap(qdbus_cast<QVariantMap>(a[1])));
  }
}
