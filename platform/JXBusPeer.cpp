#include "JXBusPeer.h"

#include <QDBusConnectionInterface>
#include <QHash>

#include <unistd.h>

namespace JXBusPeer {

bool isSameUser(const QDBusConnection& bus, const QString& uniqueName) {
  static QHash<QString, bool> known;
  if (uniqueName.isEmpty()) return false;
  auto it = known.constFind(uniqueName);
  if (it != known.cend()) return *it;
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return false;
  QDBusReply<uint> uid = daemon->serviceUid(uniqueName);
  if (!uid.isValid()) {
    // The sender may already have gone (a program that posts and quits).
    // The bus can then no longer name its user; a bus daemon run by this
    // user admits only this user's connections, so the message is ours.
    if (uid.error().name() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) return false;
    QDBusReply<uint> daemonUid = daemon->serviceUid(QStringLiteral("org.freedesktop.DBus"));
    return daemonUid.isValid() && daemonUid.value() == ::getuid();
  }
  const bool same = uid.value() == ::getuid();
  // Unique names are never reused within one bus, so the answer stays true.
  known.insert(uniqueName, same);
  return same;
}

QString busNameElement(const QString& name) {
  QString out;
  out.reserve(name.size() + 1);
  for (QChar c : name) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    out.append(ok ? c : QLatin1Char('_'));
  }
  if (out.isEmpty() || out.front().isDigit()) out.prepend(QLatin1Char('_'));
  return out;
}

}  // namespace JXBusPeer
