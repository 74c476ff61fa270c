// The input-method server: serves the clients of one connection name on
// the session bus. Each client opens a session and gets its own input
// controller from the factory; the client's calls (activate, deactivate,
// events, menu) reach that controller, and what the controller does to its
// client goes back to that client alone. Sessions end when the client
// closes them or leaves the bus. A call whose bundle identifier or key text
// is past its limit (platform/limits/JXBusLimits.h) gets a bus error and
// reaches no controller. Lives on the main thread, which must run the Qt
// event loop.
//
// Besides the bus name, the server listens for direct connections of the
// same user (GDBus, at the address the bus call PeerAddress answers): the
// same calls and actions without the bus daemon, and read on GDBus's own
// thread rather than Qt's D-Bus thread, so that a large message another
// program sends through the bus or to this process holds no client's
// keys. A session opened on a direct connection answers only that
// connection and ends when it closes. The GLib main context of the main
// thread is Qt's event loop (its GLib dispatcher), so the calls of both
// transports run on the main thread.
#pragma once

#include "IMKInputController.h"
#include "IMKTextClient.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class IMKServer {
 public:
  using Factory = std::function<std::unique_ptr<IMKInputController>(IMKServer&, IMKTextClient&)>;

  IMKServer(const QString& connectionName, const QString& bundleIdentifier, Factory factory,
            QDBusConnection bus = QDBusConnection::sessionBus());
  ~IMKServer();
  IMKServer(const IMKServer&) = delete;
  IMKServer& operator=(const IMKServer&) = delete;

  // Claims the service name; false when the bus is unreachable or another
  // server holds the name.
  bool start();

  const QString& bundleIdentifier() const { return m_bundleIdentifier; }

  // The limits of one call of the interface, on both transports. A key
  // event with its client state, the largest call a client makes, is some
  // 40 values in 1-2 KB (a 255-byte bundle identifier and key texts of 64
  // units at most). On a direct connection a message larger than
  // kMaxCallBytes is read past unparsed; its values are counted before any
  // of them is converted. On the bus the message has been read by then (by
  // Qt's D-Bus thread, the bus daemon having capped its size); its values
  // and the bytes of its strings are counted as they are converted, and
  // the conversion stops at the limit. Either way the call gets the error
  // LimitsExceeded.
  static constexpr qint64 kMaxCallBytes = 16 * 1024;
  static constexpr qint64 kMaxCallValues = 1024;
  // Direct connections of this user that have not authenticated yet: at
  // most kMaxPendingConnections at a time (one more is closed at once), each
  // closed when it has not finished within kHandshakeMs. A client on this
  // machine authenticates within milliseconds.
  static constexpr int kMaxPendingConnections = 64;
  static constexpr int kHandshakeMs = 10000;
  // Authenticated direct connections: at most maxDirectConnections() at a
  // time, one more closed at once. Each holds a descriptor; the bound is an
  // eighth of the process's descriptor limit (RLIMIT_NOFILE's soft limit as
  // the server starts: 128 of the usual 1,024), at least 8 and at most
  // kMaxDirectConnections, so that connections never take the descriptors
  // the rest of the process needs. A desktop's clients are a few: the
  // Fcitx 5 addon, a terminal client per terminal. When the process runs
  // out of descriptors anyway, a connection is refused at once. Refusals at
  // either bound are logged once per burst: the first refusal after the
  // door took a connection logs a line with the number refused since the
  // last such line.
  static constexpr int kMaxDirectConnections = 256;
  static int maxDirectConnections();
  // What the server holds for one direct connection: at most
  // kMaxCallsInFlight of its calls read and not yet answered, and at most
  // kMaxUnreadAnswerBytes (counted as each message's body and 256 bytes)
  // of its answers and signals that its client has not read. At either
  // bound the connection is not read until its calls are answered or its
  // client reads: its further calls wait in its socket, and other clients'
  // keys do not wait behind them. A client that reads its answers is never
  // held longer than its calls take; one that does not read holds only its
  // own calls. A connection whose unread signals still grow (they come
  // without its calls) to kMaxUnreadAnswerBytesBeforeClose is closed.
  static constexpr int kMaxCallsInFlight = 16;
  static constexpr qint64 kMaxUnreadAnswerBytes = 256 * 1024;
  static constexpr qint64 kMaxUnreadAnswerBytesBeforeClose = 4 * 1024 * 1024;
  // Sessions one client (a bus name or a direct connection) has open at a
  // time; Open past it gets the error LimitsExceeded. The Fcitx 5 addon
  // opens one per input context on one connection.
  static constexpr int kMaxSessionsPerClient = 2048;

  // The address a client of this user connects to directly; empty when the
  // server does not listen (before start, or it could not).
  QString peerAddress() const;

  // The Caps Lock state of the keyboard, as the latest event of any client
  // carried it.
  bool capsLockState() const { return m_capsLock; }

  // The number of open sessions.
  std::size_t sessionCount() const { return m_sessions.size(); }

  // Sessions of a front door inside this process (a desktop framework's
  // bridge): made by the same factory as the bus clients' sessions, driven
  // by the calls below instead of the bus; `send` delivers the controller's
  // actions. No bus client can reach them. Each call takes the state the
  // front door keeps for its client. An unknown session id does nothing,
  // and so does a state or event past the limits a bus client is held to
  // (IMKClientState::withinLimits, IMKKeyEvent::withinLimits).
  quint32 openLocalSession(IMKTextClient::Sender send);
  void closeSession(quint32 id);
  void activate(quint32 id, const IMKClientState& state);
  void deactivate(quint32 id, const IMKClientState& state);
  // The controller's answer; false for an event type it does not recognise.
  bool handleEvent(quint32 id, const IMKKeyEvent& event, const IMKClientState& state);
  // The input menu with its actions.
  QList<IMKMenuItem> menu(quint32 id);
  IMKTextClient* textClient(quint32 id) const;
  IMKInputController* controller(quint32 id) const;

  // What a framework's candidate panel asks of a session's page (the bus
  // call PanelAction): set by the program, which knows its controllers.
  std::function<void(IMKInputController& controller, IMKTextClient& client, IMKPanelAction action, int index)>
      onPanelAction;

  // Called once when the bus connection the server was made with closes
  // (its bus daemon ended, or the daemon dropped the connection), whether or
  // not the server started: no bus client reaches it any more. Never called
  // for a connection that was not connected when the server was made.
  std::function<void()> onBusClosed;

  // The bus name and object of a connection name, for clients.
  static QString serviceName(const QString& connectionName);
  static QString objectPath();
  static QString interfaceName();

 private:
  class Object;
  class Door;
  struct Session;
  friend class Object;
  friend class Door;

  // Who makes a call: a bus client (its unique name, actions sent on the
  // bus) or a direct connection (a name of the form "peer:N", which no bus
  // name has, and the sender of its connection).
  struct Caller {
    QString owner;
    std::function<IMKTextClient::Sender(quint32 session)> sender;  // empty: the bus
  };
  // The answer to one call, whichever transport carried it: a value (or
  // none), or an error's name and message.
  struct Answer {
    QVariant value;
    QString error;
    QString message;
  };
  // The calls of the interface, for both transports.
  Answer dispatch(const Caller& caller, const QString& member, const QVariantList& arguments);

  // A bus client's session (`send` empty) or a local one (`owner` empty).
  quint32 openSession(const QString& owner, IMKTextClient::Sender send);
  Session* session(quint32 id, const QString& caller);
  Session* localSession(quint32 id) const;
  // Ends a session, deactivating its controller first when it is active.
  void endSession(quint32 id);
  // Ends every session of a bus client or direct connection that left.
  void endSessionsOf(const QString& owner);
  // Sends the actions of a session to its bus client.
  IMKTextClient::Sender busSender(const QString& owner, quint32 id) const;
  static void activate(Session& s, const IMKClientState& state);
  static void deactivate(Session& s, const IMKClientState& state);
  bool handleEvent(Session& s, const IMKKeyEvent& event, const IMKClientState& state);

  QString m_connectionName;
  QString m_bundleIdentifier;
  Factory m_factory;
  QDBusConnection m_bus;
  std::unique_ptr<Object> m_object;
  std::unique_ptr<QObject> m_watcher;
  std::unique_ptr<QObject> m_closeWatch;  // hears the bus connection close
  std::unique_ptr<Door> m_door;
  std::map<quint32, std::unique_ptr<Session>> m_sessions;
  QHash<QString, int> m_sessionsOf;  // the number of sessions of each owner
  quint32 m_nextSession = 1;
  bool m_capsLock = false;
  bool m_started = false;
};
