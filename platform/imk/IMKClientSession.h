// A client's session with the input-method server of one connection name.
// Calls go out without blocking; their answers and the controller's actions
// come back on this object's thread (which must run the Qt event loop) and
// reach the sink. Each call carries `state`, which the client keeps current.
#pragma once

#include "IMKClientSink.h"
#include "IMKTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>

class IMKClientSession : public QObject {
  Q_OBJECT

 public:
  IMKClientSession(const QString& connectionName, IMKClientSink& sink,
                   QDBusConnection bus = QDBusConnection::sessionBus());
  // A session on a direct connection to the server (its PeerAddress): no
  // bus name, and the actions come from the connection's other end alone.
  IMKClientSession(IMKClientSink& sink, QDBusConnection direct);
  ~IMKClientSession() override;

  IMKClientState state;

  // Opens the session; `done` learns whether the server answered.
  void open(std::function<void(bool)> done);
  bool isOpen() const { return m_session != 0; }

  void activate();
  void deactivate();

  // Sends one event; `done` gets the controller's answer (false also when
  // the server did not answer within keyWaitMs: the caller then acts on the
  // key itself). The event's deadline, the last moment the server may begin
  // it (it leaves a key it reads later alone), lies an answer margin before
  // the end of that wait (IMKKeyWait): a key the server began in time is
  // answered before the session gives up on it, even when the server was
  // stopped until just before the deadline and is slow to answer the first
  // keys it reads.
  void handleEvent(const IMKKeyEvent& event, std::function<void(bool handled)> done);
  static constexpr int kDefaultKeyWaitMs = 20000;
  int keyWaitMs = kDefaultKeyWaitMs;

  // Asks for the input menu; `done` gets its items (titles, check marks,
  // enabled flags; no actions: choose an item with chooseMenuItem).
  void menu(std::function<void(const QList<IMKMenuItem>&)> done);
  void chooseMenuItem(int index);

 private slots:
  void onAction(const QDBusMessage& message);

 private:
  // `timeoutMs` -1: D-Bus's own.
  void call(const QString& method, const QVariantList& args, std::function<void(const QDBusMessage&)> done,
            int timeoutMs = -1);

  QString m_service;
  IMKClientSink& m_sink;
  QDBusConnection m_bus;
  quint32 m_session = 0;
};
