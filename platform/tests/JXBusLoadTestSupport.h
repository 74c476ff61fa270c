// Test helper: loads the bus daemon with a large call to a name nobody
// holds, followed by a small call. While the daemon copies the large call
// it routes nothing for everyone; the small call's answer marks when it
// routes again, so a test can tell, without timing, whether something was
// answered while the daemon was busy.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>

namespace jxqt {

struct LargeCallAndMarker {
  QDBusPendingCall large;
  QDBusPendingCall marker;
};

inline LargeCallAndMarker sendLargeCallAndMarker(const QDBusConnection& sender, int bytes, int timeoutMs) {
  QDBusMessage large =
      QDBusMessage::createMethodCall(QStringLiteral("com.zevra.inputmethod.jx.nobody"), QStringLiteral("/x"),
                                     QStringLiteral("com.zevra.inputmethod.jx.Nobody"), QStringLiteral("Take"));
  large << QByteArray(bytes, 'x');
  QDBusPendingCall largeCall = sender.asyncCall(large, timeoutMs);
  QDBusPendingCall marker = sender.asyncCall(
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
      timeoutMs);
  return {largeCall, marker};
}

}  // namespace jxqt
