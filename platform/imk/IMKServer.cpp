#include "IMKServer.h"

#include "platform/JXBusPeer.h"
#include "platform/JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>

struct IMKServer::Session {
  QString owner;  // the client's unique bus name
  std::unique_ptr<IMKTextClient> client;
  std::unique_ptr<IMKInputController> controller;
  QList<IMKMenuItem> lastMenu;
  bool active = false;  // between activateServer and deactivateServer
};

// Dispatches the calls of the interface:
//   Open() -> u session
//   Close(u)
//   Activate(u, a{sv} state), Deactivate(u, a{sv} state)
//   HandleEvent(u, a{sv} event, a{sv} state) -> b handled
//   Menu(u) -> ay (property-list array of {title, separator, checked, enabled})
//   MenuAction(u, i index)
//   PanelAction(u, i action, i index) (IMKPanelAction's values)
// and sends each client its actions as signals addressed to it alone:
//   MarkedText(u, s, x selLoc, x selLen, x replLoc, x replLen)
//   InsertText(u, s, x replLoc, x replLen)
//   Candidates(u, as, i highlighted)
//   EnHelperWords(u, as, i highlighted)
//   PostKey(u, a{sv} event): a synthetic key for the client to type
class IMKServer::Object : public QDBusVirtualObject {
 public:
  explicit Object(IMKServer& server) : m_server(server) {}

  QString introspect(const QString&) const override {
    return QStringLiteral("<interface name=\"%1\"/>").arg(interfaceName());
  }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.type() != QDBusMessage::MethodCallMessage || m.interface() != interfaceName()) return false;
    if (!JXBusPeer::isSameUser(bus, m.service())) {
      bus.send(m.createErrorReply(QDBusError::AccessDenied, QStringLiteral("other user")));
      return true;
    }
    const QList<QVariant> a = m.arguments();
    const QString member = m.member();
    if (member == QLatin1String("Open")) {
      bus.send(m.createReply(QVariant::fromValue(m_server.openSession(m.service(), {}))));
      return true;
    }
    Session* s = a.isEmpty() ? nullptr : m_server.session(a[0].toUInt(), m.service());
    if (!s) {
      bus.send(m.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such session")));
      return true;
    }
    auto mapArg = [&](int i) { return i < a.size() ? qdbus_cast<QVariantMap>(a[i]) : QVariantMap(); };
    // A bundle identifier or a key's text past its limit is refused before
    // the controller sees it (it would be stored, logged, committed).
    auto refuse = [&](const char* what, qint64 max) {
      bus.send(m.createErrorReply(QDBusError::LimitsExceeded, QString::fromLatin1(what).arg(max)));
      return true;
    };
    auto refuseIdentifier = [&] {
      return refuse("bundle identifier longer than %1 bytes", jxlimits::kMaxBundleIdentifierBytes);
    };
    QVariant reply;
    if (member == QLatin1String("Close")) {
      m_server.endSession(a[0].toUInt());
    } else if (member == QLatin1String("Activate") || member == QLatin1String("Deactivate")) {
      const IMKClientState state = IMKClientState::fromMap(mapArg(1));
      if (!state.withinLimits()) return refuseIdentifier();
      if (member == QLatin1String("Activate"))
        IMKServer::activate(*s, state);
      else
        IMKServer::deactivate(*s, state);
    } else if (member == QLatin1String("HandleEvent")) {
      const IMKKeyEvent event = IMKKeyEvent::fromMap(mapArg(1));
      const IMKClientState state = IMKClientState::fromMap(mapArg(2));
      if (!event.withinLimits()) return refuse("key text longer than %1 UTF-16 units", jxlimits::kMaxKeyEventTextUnits);
      if (!state.withinLimits()) return refuseIdentifier();
      reply = m_server.handleEvent(*s, event, state);
    } else if (member == QLatin1String("Menu")) {
      s->lastMenu = s->controller->menu();
      QVariantList items;
      for (const IMKMenuItem& i : s->lastMenu)
        items.append(QVariantMap{{QStringLiteral("title"), i.title},
                                 {QStringLiteral("separator"), i.separator},
                                 {QStringLiteral("checked"), i.checked},
                                 {QStringLiteral("enabled"), i.enabled && bool(i.action)}});
      reply = JXPropertyList::toXml(items);
    } else if (member == QLatin1String("MenuAction")) {
      const int index = a.value(1).toInt();
      if (index >= 0 && index < s->lastMenu.size() && s->lastMenu[index].action) s->lastMenu[index].action();
    } else if (member == QLatin1String("PanelAction")) {
      const int action = a.value(1).toInt();
      if (action >= int(IMKPanelAction::PageUp) && action <= int(IMKPanelAction::Choose) && m_server.onPanelAction)
        m_server.onPanelAction(*s->controller, *s->client, static_cast<IMKPanelAction>(action), a.value(2).toInt());
    } else {
      bus.send(m.createErrorReply(QDBusError::UnknownMethod, member));
      return true;
    }
    bus.send(reply.isValid() ? m.createReply(reply) : m.createReply());
    return true;
  }

 private:
  IMKServer& m_server;
};

IMKServer::IMKServer(const QString& connectionName, const QString& bundleIdentifier, Factory factory,
                     QDBusConnection bus)
    : m_connectionName(connectionName),
      m_bundleIdentifier(bundleIdentifier),
      m_factory(std::move(factory)),
      m_bus(std::move(bus)),
      m_object(std::make_unique<Object>(*this)) {}

IMKServer::~IMKServer() {
  m_sessions.clear();
  if (m_started) {
    m_bus.unregisterObject(objectPath());
    m_bus.unregisterService(serviceName(m_connectionName));
  }
}

bool IMKServer::start() {
  if (m_started) return true;
  if (!m_bus.isConnected() || !m_bus.registerVirtualObject(objectPath(), m_object.get())) return false;
  if (!m_bus.registerService(serviceName(m_connectionName))) {
    m_bus.unregisterObject(objectPath());
    return false;
  }
  auto* watcher = new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, [this](const QString& gone) {
    std::vector<quint32> ended;
    for (const auto& [id, s] : m_sessions)
      if (s->owner == gone) ended.push_back(id);
    for (quint32 id : ended) endSession(id);
  });
  m_watcher.reset(watcher);
  m_started = true;
  return true;
}

IMKTextClient::Sender IMKServer::busSender(const QString& owner, quint32 id) const {
  QDBusConnection bus = m_bus;
  const QString path = objectPath(), iface = interfaceName();
  return [bus, owner, path, iface, id](const QString& action, const QVariantList& args) {
    QDBusMessage signal = QDBusMessage::createTargetedSignal(owner, path, iface, action);
    signal << QVariant::fromValue(id);
    for (const QVariant& v : args) signal << v;
    bus.send(signal);
  };
}

quint32 IMKServer::openSession(const QString& owner, IMKTextClient::Sender send) {
  const quint32 id = m_nextSession++;
  auto s = std::make_unique<Session>();
  s->owner = owner;
  s->client = std::make_unique<IMKTextClient>(id, send ? std::move(send) : busSender(owner, id));
  s->controller = m_factory(*this, *s->client);
  auto* w = static_cast<QDBusServiceWatcher*>(m_watcher.get());
  if (!owner.isEmpty() && w && !w->watchedServices().contains(owner)) w->addWatchedService(owner);
  m_sessions.emplace(id, std::move(s));
  return id;
}

quint32 IMKServer::openLocalSession(IMKTextClient::Sender send) {
  // A bus caller always has a unique name, so an empty owner is never matched.
  return openSession(QString(), std::move(send));
}

void IMKServer::closeSession(quint32 id) {
  if (localSession(id) != nullptr) endSession(id);
}

void IMKServer::endSession(quint32 id) {
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return;
  // A client that leaves while active (it closed or its connection dropped)
  // never sends its deactivation. The controller still gets one, so that a
  // composition in progress ends here and does not carry on into the next
  // session's keys through the shared engine.
  Session& s = *it->second;
  if (s.active && s.controller) {
    s.active = false;
    s.controller->deactivateServer(*s.client);
  }
  m_sessions.erase(id);
}

IMKServer::Session* IMKServer::localSession(quint32 id) const {
  auto it = m_sessions.find(id);
  if (it == m_sessions.end() || !it->second->owner.isEmpty() || !it->second->controller) return nullptr;
  return it->second.get();
}

void IMKServer::activate(Session& s, const IMKClientState& state) {
  s.client->updateState(state);
  s.active = true;
  s.controller->activateServer(*s.client);
}

void IMKServer::deactivate(Session& s, const IMKClientState& state) {
  s.client->updateState(state);
  s.active = false;
  s.controller->deactivateServer(*s.client);
}

bool IMKServer::handleEvent(Session& s, const IMKKeyEvent& e, const IMKClientState& state) {
  s.client->updateState(state);
  m_capsLock = (e.modifierFlags & IMKKeyEvent::kCapsLock) != 0;
  const quint32 wanted = s.controller->recognizedEvents();
  const bool recognized = e.type >= 0 && e.type < 32 && (wanted & (1u << e.type)) != 0;
  return recognized && s.controller->handleEvent(e, *s.client);
}

void IMKServer::activate(quint32 id, const IMKClientState& state) {
  Session* s = localSession(id);
  if (s != nullptr && state.withinLimits()) activate(*s, state);
}

void IMKServer::deactivate(quint32 id, const IMKClientState& state) {
  Session* s = localSession(id);
  if (s != nullptr && state.withinLimits()) deactivate(*s, state);
}

bool IMKServer::handleEvent(quint32 id, const IMKKeyEvent& event, const IMKClientState& state) {
  Session* s = localSession(id);
  return s != nullptr && event.withinLimits() && state.withinLimits() && handleEvent(*s, event, state);
}

QList<IMKMenuItem> IMKServer::menu(quint32 id) {
  Session* s = localSession(id);
  return s != nullptr ? s->controller->menu() : QList<IMKMenuItem>();
}

IMKTextClient* IMKServer::textClient(quint32 id) const {
  Session* s = localSession(id);
  return s != nullptr ? s->client.get() : nullptr;
}

IMKInputController* IMKServer::controller(quint32 id) const {
  Session* s = localSession(id);
  return s != nullptr ? s->controller.get() : nullptr;
}

IMKServer::Session* IMKServer::session(quint32 id, const QString& caller) {
  auto it = m_sessions.find(id);
  // A session answers only the connection that opened it.
  if (it == m_sessions.end() || it->second->owner != caller || !it->second->controller) return nullptr;
  return it->second.get();
}

QString IMKServer::serviceName(const QString& connectionName) {
  return QStringLiteral("com.zevra.inputmethod.jx.imk.") + JXBusPeer::busNameElement(connectionName);
}

QString IMKServer::objectPath() { return QStringLiteral("/com/zevra/inputmethod/jx/InputMethod"); }

QString IMKServer::interfaceName() { return QStringLiteral("com.zevra.inputmethod.jx.InputMethod"); }
