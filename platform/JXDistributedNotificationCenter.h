// The distributed notification centre: notifications posted here reach the
// observers of every process of this user on the session bus (this one
// included). A notification travels as one broadcast signal carrying its
// name, object and user info as a property list; names may hold any text.
//
// One centre per process (defaultCenter), made on the main thread, which
// must run a Qt event loop: observers are called there. post() may be
// called from any thread. Signals from another user's connection are
// dropped, and so is a notice whose user info exceeds
// jxlimits::kMaxBusPayloadBytes (the first such notice of the process is
// logged) or kMaxBusPayloadValues: it is not parsed.
#pragma once

#include "JXNotification.h"

#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <vector>

class JXDistributedNotificationCenter : public QObject {
  Q_OBJECT

 public:
  using Observer = std::function<void(const JXNotification&)>;

  // The centre of this process, created on first use; must first be asked
  // for on the main thread.
  static JXDistributedNotificationCenter& defaultCenter();

  // Registers `observer` for notifications named `name` (every name when
  // empty); main thread. Returns a token for removeObserver.
  int addObserver(const QString& name, Observer observer);
  void removeObserver(int token);

  // Sends the notification and returns once it is on the bus; false when
  // the session bus is not reachable, or the user info has no property-list
  // form or one larger than the observers take.
  bool post(const JXNotification& note);

  // What the centre does with a signal from a process of this user: checks
  // the payload's size, parses it and calls the matching observers. For the
  // fuzz target and the tests.
  void deliverForTesting(const QString& name, const QString& object, const QByteArray& payload) {
    deliver(name, object, payload);
  }

  // Whether the centre is listening on the session bus.
  bool isConnected() const { return m_connected; }

 private slots:
  void onPosted(const QDBusMessage& message);

 private:
  JXDistributedNotificationCenter();
  void deliver(const QString& name, const QString& object, const QByteArray& payload);

  struct Entry {
    int token;
    QString name;
    Observer observer;
  };
  std::vector<Entry> m_entries;
  int m_nextToken = 1;
  bool m_connected = false;
};
