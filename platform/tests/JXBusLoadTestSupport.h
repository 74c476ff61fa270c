// Test helpers: stop a bus daemon the test started itself, then load it
// with a large call to a name nobody holds, followed by a small call.
// While the daemon is stopped it routes nothing for everyone; the small
// call's answer marks when it routes again, so a test can tell, without
// timing, whether something was answered while the daemon was busy.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include "JXAnswerWait.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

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

// Stops the bus daemon `bus` is connected to for as long as it lives, and
// lets it go on at its end, however the scope is left. Only a daemon the
// test started itself is signalled: `ownDaemon` is its pid, and the daemon
// that answers on `bus` must name that pid as its own; else nothing is
// signalled and stopped() is false. It returns once the system shows the
// daemon stopped (or after a bound), so that nothing sent after it is read
// before the daemon goes on.
class StoppedBusDaemon {
 public:
  StoppedBusDaemon(const QDBusConnection& bus, qint64 ownDaemon) {
    if (ownDaemon <= 0 || !bus.isConnected()) return;
    const QDBusReply<uint> answered = bus.interface()->servicePid(QStringLiteral("org.freedesktop.DBus"));
    if (!answered.isValid() || qint64(answered.value()) != ownDaemon) return;
    if (::kill(static_cast<pid_t>(ownDaemon), SIGSTOP) != 0) return;
    m_pid = static_cast<pid_t>(ownDaemon);
    const QDeadlineTimer deadline(kAnswerWaitMs);
    while (!(m_stopped = stateOf(m_pid) == 'T') && !deadline.hasExpired()) QThread::msleep(1);
  }
  ~StoppedBusDaemon() {
    if (m_pid > 0) ::kill(m_pid, SIGCONT);
  }
  StoppedBusDaemon(const StoppedBusDaemon&) = delete;
  StoppedBusDaemon& operator=(const StoppedBusDaemon&) = delete;

  bool stopped() const { return m_stopped; }

 private:
  // The state letter of /proc/<pid>/stat, after the command's name (which
  // may hold spaces and parentheses); 0 when it cannot be read.
  static char stateOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
  }

  pid_t m_pid = 0;
  bool m_stopped = false;
};

}  // namespace jxqt
