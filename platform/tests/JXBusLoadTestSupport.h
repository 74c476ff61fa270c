// Test helpers: load the bus daemon with a large call to a name nobody
// holds, followed by a small call, and stop the daemon while a test acts.
// While the daemon is stopped it routes nothing for everyone; the small
// call's answer marks when it routes again, so a test can tell, without
// timing, whether something was answered while the daemon was busy.
#pragma once

#include <signal.h>
#include <sys/types.h>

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

// Stops a process (a bus daemon) for as long as it lives; lets it go on at
// its end, however the scope is left. A pid that is no process's (0 or
// below, as a QProcess that no longer runs gives) is signalled neither way:
// kill would reach the whole process group, or every process.
struct Stopped {
  explicit Stopped(qint64 pid) : pid(pid > 0 ? static_cast<pid_t>(pid) : 0) {
    if (this->pid > 0) ::kill(this->pid, SIGSTOP);
  }
  ~Stopped() {
    if (pid > 0) ::kill(pid, SIGCONT);
  }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;
  pid_t pid;
};

}  // namespace jxqt
