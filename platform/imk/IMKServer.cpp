// GLib's headers come first: GLib names a member "signals", which Qt's
// headers would take for a keyword.
#include <gio/gio.h>

#include "IMKServer.h"

#include "IMKGVariant.h"

#include "platform/JXBusPeer.h"
#include "platform/JXPropertyList.h"
#include "platform/limits/JXBusLimits.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <cstdlib>

struct IMKServer::Session {
  QString owner;  // the client's unique bus name, or "peer:N" for a direct connection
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
//   PeerAddress() -> s: where to connect directly ("" when not listening)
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
    QList<QVariant> arguments = m.arguments();
    // The maps arrive as D-Bus arguments; the dispatcher takes plain values.
    for (QVariant& a : arguments)
      if (a.userType() == qMetaTypeId<QDBusArgument>() &&
          qvariant_cast<QDBusArgument>(a).currentSignature() == QLatin1String("a{sv}"))
        a = QVariant::fromValue(qdbus_cast<QVariantMap>(a));
    const Answer answer = m_server.dispatch(Caller{m.service(), {}}, m.member(), arguments);
    if (!answer.error.isEmpty())
      bus.send(m.createErrorReply(answer.error, answer.message));
    else
      bus.send(answer.value.isValid() ? m.createReply(answer.value) : m.createReply());
    return true;
  }

 private:
  IMKServer& m_server;
};

// The direct connections: a GDBus server at a fresh socket in the user's
// runtime folder (or a 0700 folder of its own in the temporary folder),
// taking only connections of this process's user. GDBus reads each
// connection on its worker thread and runs the calls in the main context,
// on the main thread. Each connection gets the interface at the object
// path; its sessions belong to it and end when it closes.
class IMKServer::Door {
 public:
  explicit Door(IMKServer& server) : m_server(server) {}
  ~Door() {
    for (auto& [connection, peer] : m_peers) forget(connection, peer);
    m_peers.clear();
    if (m_listener != nullptr) {
      g_signal_handlers_disconnect_by_data(m_listener, this);
      g_dbus_server_stop(m_listener);
      g_object_unref(m_listener);  // removes its socket
    }
    if (m_introspection != nullptr) g_dbus_node_info_unref(m_introspection);
    if (!m_ownFolder.isEmpty()) QDir().rmdir(m_ownFolder);
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  bool listen() {
    static const char kXml[] =
        "<node><interface name='com.zevra.inputmethod.jx.InputMethod'>"
        "<method name='Open'><arg direction='out' type='u'/></method>"
        "<method name='Close'><arg direction='in' type='u'/></method>"
        "<method name='Activate'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/></method>"
        "<method name='Deactivate'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/></method>"
        "<method name='HandleEvent'><arg direction='in' type='u'/><arg direction='in' type='a{sv}'/>"
        "<arg direction='in' type='a{sv}'/><arg direction='out' type='b'/></method>"
        "<method name='Menu'><arg direction='in' type='u'/><arg direction='out' type='ay'/></method>"
        "<method name='MenuAction'><arg direction='in' type='u'/><arg direction='in' type='i'/></method>"
        "<method name='PanelAction'><arg direction='in' type='u'/><arg direction='in' type='i'/>"
        "<arg direction='in' type='i'/></method>"
        "<method name='PeerAddress'><arg direction='out' type='s'/></method>"
        "</interface></node>";
    m_introspection = g_dbus_node_info_new_for_xml(kXml, nullptr);
    if (m_introspection == nullptr) return false;

    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      // mkdtemp makes the folder 0700: only this user reaches the socket.
      QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/jxinput-door-XXXXXX"));
      if (::mkdtemp(pattern.data()) == nullptr) return false;
      m_ownFolder = folder = QFile::decodeName(pattern);
    }
    gchar* escaped = g_dbus_address_escape_value(QFile::encodeName(folder).constData());
    const QByteArray address = QByteArray("unix:dir=") + escaped;
    g_free(escaped);
    gchar* guid = g_dbus_generate_guid();
    GError* error = nullptr;
    m_listener = g_dbus_server_new_sync(address.constData(), G_DBUS_SERVER_FLAGS_AUTHENTICATION_REQUIRE_SAME_USER, guid,
                                        nullptr, nullptr, &error);
    g_free(guid);
    if (m_listener == nullptr) {
      qWarning("IMKServer: no direct connections: %s", error != nullptr ? error->message : "?");
      g_clear_error(&error);
      return false;
    }
    g_signal_connect(m_listener, "new-connection", G_CALLBACK(&Door::onNewConnection), this);
    g_dbus_server_start(m_listener);
    m_address = QString::fromUtf8(g_dbus_server_get_client_address(m_listener));
    return true;
  }

  const QString& address() const { return m_address; }

 private:
  struct Peer {
    QString owner;
    guint registration = 0;
  };

  static gboolean onNewConnection(GDBusServer*, GDBusConnection* connection, gpointer self) {
    auto* door = static_cast<Door*>(self);
    static const GDBusInterfaceVTable vtable = {&Door::onMethodCall, nullptr, nullptr, {}};
    GError* error = nullptr;
    const guint registration =
        g_dbus_connection_register_object(connection, objectPath().toUtf8().constData(),
                                          door->m_introspection->interfaces[0], &vtable, door, nullptr, &error);
    if (registration == 0) {
      g_clear_error(&error);
      return FALSE;
    }
    g_object_ref(connection);
    g_signal_connect(connection, "closed", G_CALLBACK(&Door::onClosed), door);
    door->m_peers[connection] = Peer{QStringLiteral("peer:%1").arg(door->m_nextPeer++), registration};
    return TRUE;
  }

  static void onClosed(GDBusConnection* connection, gboolean, GError*, gpointer self) {
    auto* door = static_cast<Door*>(self);
    auto it = door->m_peers.find(connection);
    if (it == door->m_peers.end()) return;
    const QString owner = it->second.owner;
    door->forget(connection, it->second);
    door->m_peers.erase(it);
    door->m_server.endSessionsOf(owner);
  }

  void forget(GDBusConnection* connection, const Peer& peer) {
    g_signal_handlers_disconnect_by_data(connection, this);
    g_dbus_connection_unregister_object(connection, peer.registration);
    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
    g_object_unref(connection);
  }

  static void onMethodCall(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* door = static_cast<Door*>(self);
    auto it = door->m_peers.find(connection);
    if (it == door->m_peers.end()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Disconnected", "closed");
      return;
    }
    Caller caller{it->second.owner, [connection](quint32 session) { return sender(connection, session); }};
    const Answer answer =
        door->m_server.dispatch(caller, QString::fromUtf8(method), IMKGVariant::argumentsOf(parameters));
    if (!answer.error.isEmpty()) {
      g_dbus_method_invocation_return_dbus_error(invocation, answer.error.toUtf8().constData(),
                                                 answer.message.toUtf8().constData());
      return;
    }
    GVariant* reply = answer.value.isValid() ? IMKGVariant::tupleOf({answer.value}) : nullptr;
    g_dbus_method_invocation_return_value(invocation, reply);
  }

  // Sends a session's actions as signals on its connection.
  static IMKTextClient::Sender sender(GDBusConnection* connection, quint32 session) {
    std::shared_ptr<GDBusConnection> held(static_cast<GDBusConnection*>(g_object_ref(connection)), &g_object_unref);
    return [held, session](const QString& action, const QVariantList& args) {
      QVariantList values{QVariant::fromValue(session)};
      values.append(args);
      GVariant* parameters = IMKGVariant::tupleOf(values);
      if (parameters == nullptr) {
        qWarning("IMKServer: %s has a value that cannot be sent", qPrintable(action));
        return;
      }
      g_dbus_connection_emit_signal(held.get(), nullptr, objectPath().toUtf8().constData(),
                                    interfaceName().toUtf8().constData(), action.toUtf8().constData(), parameters,
                                    nullptr);
    };
  }

  IMKServer& m_server;
  GDBusNodeInfo* m_introspection = nullptr;
  GDBusServer* m_listener = nullptr;
  QString m_address;
  QString m_ownFolder;
  std::map<GDBusConnection*, Peer> m_peers;
  quint64 m_nextPeer = 1;
};

IMKServer::Answer IMKServer::dispatch(const Caller& caller, const QString& member, const QVariantList& a) {
  auto error = [](QDBusError::ErrorType type, const QString& message) {
    return Answer{{}, QDBusError::errorString(type), message};
  };
  if (member == QLatin1String("Open")) {
    const quint32 id = m_nextSession;
    return {QVariant::fromValue(openSession(caller.owner, caller.sender ? caller.sender(id) : nullptr)), {}, {}};
  }
  if (member == QLatin1String("PeerAddress")) return {peerAddress(), {}, {}};
  Session* s = a.isEmpty() ? nullptr : session(a[0].toUInt(), caller.owner);
  if (!s) return error(QDBusError::InvalidArgs, QStringLiteral("no such session"));
  auto mapArg = [&](int i) { return i < a.size() ? a[i].toMap() : QVariantMap(); };
  // A bundle identifier or a key's text past its limit is refused before
  // the controller sees it (it would be stored, logged, committed).
  auto refuse = [&](const char* what, qint64 max) {
    return error(QDBusError::LimitsExceeded, QString::fromLatin1(what).arg(max));
  };
  auto refuseIdentifier = [&] {
    return refuse("bundle identifier longer than %1 bytes", jxlimits::kMaxBundleIdentifierBytes);
  };
  QVariant reply;
  if (member == QLatin1String("Close")) {
    endSession(a[0].toUInt());
  } else if (member == QLatin1String("Activate") || member == QLatin1String("Deactivate")) {
    const IMKClientState state = IMKClientState::fromMap(mapArg(1));
    if (!state.withinLimits()) return refuseIdentifier();
    if (member == QLatin1String("Activate"))
      activate(*s, state);
    else
      deactivate(*s, state);
  } else if (member == QLatin1String("HandleEvent")) {
    const IMKKeyEvent event = IMKKeyEvent::fromMap(mapArg(1));
    const IMKClientState state = IMKClientState::fromMap(mapArg(2));
    if (!event.withinLimits()) return refuse("key text longer than %1 UTF-16 units", jxlimits::kMaxKeyEventTextUnits);
    if (!event.deadlineWithinLimits(IMKKeyEvent::monotonicNow()))
      return error(QDBusError::LimitsExceeded, QStringLiteral("key deadline is no time within a minute"));
    if (!state.withinLimits()) return refuseIdentifier();
    reply = handleEvent(*s, event, state);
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
    if (action >= int(IMKPanelAction::PageUp) && action <= int(IMKPanelAction::Choose) && onPanelAction)
      onPanelAction(*s->controller, *s->client, static_cast<IMKPanelAction>(action), a.value(2).toInt());
  } else {
    return error(QDBusError::UnknownMethod, member);
  }
  return {reply, {}, {}};
}

IMKServer::IMKServer(const QString& connectionName, const QString& bundleIdentifier, Factory factory,
                     QDBusConnection bus)
    : m_connectionName(connectionName),
      m_bundleIdentifier(bundleIdentifier),
      m_factory(std::move(factory)),
      m_bus(std::move(bus)),
      m_object(std::make_unique<Object>(*this)) {}

IMKServer::~IMKServer() {
  m_sessions.clear();
  m_door.reset();
  if (m_started) {
    m_bus.unregisterObject(objectPath());
    m_bus.unregisterService(serviceName(m_connectionName));
  }
}

bool IMKServer::start() {
  if (m_started) return true;
  if (!m_bus.isConnected() || !m_bus.registerVirtualObject(objectPath(), m_object.get())) return false;
  // Listening first: a client that sees the name can ask for the address.
  // Without it the clients keep to the bus.
  m_door = std::make_unique<Door>(*this);
  if (!m_door->listen()) m_door.reset();
  if (!m_bus.registerService(serviceName(m_connectionName))) {
    m_door.reset();
    m_bus.unregisterObject(objectPath());
    return false;
  }
  auto* watcher = new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered,
                   [this](const QString& gone) { endSessionsOf(gone); });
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

QString IMKServer::peerAddress() const { return m_door ? m_door->address() : QString(); }

void IMKServer::endSessionsOf(const QString& owner) {
  std::vector<quint32> ended;
  for (const auto& [id, s] : m_sessions)
    if (s->owner == owner) ended.push_back(id);
  for (quint32 id : ended) endSession(id);
}

quint32 IMKServer::openSession(const QString& owner, IMKTextClient::Sender send) {
  const quint32 id = m_nextSession++;
  auto s = std::make_unique<Session>();
  s->owner = owner;
  s->client = std::make_unique<IMKTextClient>(id, send ? std::move(send) : busSender(owner, id));
  s->controller = m_factory(*this, *s->client);
  // A bus client is watched on the bus; a direct connection's end is seen
  // by the door.
  auto* w = static_cast<QDBusServiceWatcher*>(m_watcher.get());
  if (owner.startsWith(QLatin1Char(':')) && w && !w->watchedServices().contains(owner)) w->addWatchedService(owner);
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
  // A key whose sender has stopped waiting (it was held in a socket while
  // this process was stopped or starved) is the application's now: it is
  // answered not handled and changes nothing, not even the client state it
  // carries. A key begun before its deadline is answered within the grace
  // its sender waits beyond it (IMKKeyEvent::kKeyAnswerGraceMs).
  if (e.expired(IMKKeyEvent::monotonicNow())) return false;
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
  return s != nullptr && event.withinLimits() && event.deadlineWithinLimits(IMKKeyEvent::monotonicNow()) &&
         state.withinLimits() && handleEvent(*s, event, state);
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
