/*
 * Logs the user out by asking the session manager on the session bus first, and logind on the
 * system bus only when that gets no successful reply. Each D-Bus call blocks for at most ten
 * seconds. Two function-local statics hold the test settings that logOut reads.
 */
#include "JXSession.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace {

// Built on first use and empty until a test sets it; while it is empty, the real logind call runs.
std::function<bool()>& logindDouble() {
  static std::function<bool()> f;
  return f;
}

QString& managerService() {
  static QString service = QStringLiteral("org.gnome.SessionManager");
  return service;
}

// Mode 1: log out at once, without the manager's own confirmation.
bool askSessionManager() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(managerService(), QStringLiteral("/org/gnome/SessionManager"),
                                     QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Logout"));
  call << quint32(1);
  // Only a plain reply counts as success; an error reply, which also comes for an unowned name or
  // the time limit, counts as a refusal.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

// logind: the session this process belongs to, then its Terminate.
bool askLogind() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  QDBusMessage find = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
  find << quint32(::getpid());
  const QDBusReply<QDBusObjectPath> session = bus.call(find, QDBus::Block, 10000);
  // When no session contains this process, the lookup fails and no Terminate is sent.
  if (!session.isValid()) return false;
  QDBusMessage end =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), session.value().path(),
                                     QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Terminate"));
  return bus.call(end, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

namespace JXSession {

void setLogindForTesting(std::function<bool()> terminate) { logindDouble() = std::move(terminate); }

void setSessionManagerServiceForTesting(const QString& service) {
  managerService() = service.isEmpty() ? QStringLiteral("org.gnome.SessionManager") : service;
}

bool logOut() {
  if (askSessionManager()) return true;
  // The double replaces only the logind step, so the session manager is still asked first.
  if (logindDouble()) return logindDouble()();
  return askLogind();
}

}  // namespace JXSession
