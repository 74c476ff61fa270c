// Checks on the peers that reach this process over the session bus: only a
// connection of the same Unix user is accepted. Main thread only (it asks
// the bus daemon and remembers the answer per connection name).
#pragma once

#include <QDBusConnection>
#include <QString>

namespace JXBusPeer {

// True when the connection `uniqueName` (the sender of a message) belongs
// to this process's user.
bool isSameUser(const QDBusConnection& bus, const QString& uniqueName);

// `name` with every character that a bus name or object path element may
// not hold replaced by "_" (a leading digit gets a "_" in front).
QString busNameElement(const QString& name);

}  // namespace JXBusPeer
