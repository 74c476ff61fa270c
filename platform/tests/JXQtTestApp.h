// Test helpers for the Qt-based code: one QCoreApplication per test
// process, and spinning its event loop until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include "JXAnswerWait.h"
#include "testsupport/jx_test_support.h"

namespace jxqt {

namespace detail {
// Set before main in a program whose tests include JXQtGuiTestApp.h: app()
// then makes the QApplication its GUI tests need, so that whichever test
// asks first, the program keeps one application that serves them all.
inline QCoreApplication* (*makeGuiApp)() = nullptr;
}  // namespace detail

inline QCoreApplication& app() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  if (detail::makeGuiApp != nullptr) return *detail::makeGuiApp();
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* made = new QCoreApplication(argc, argv);
  return *made;
}

// Runs the event loop until `done` answers true or `ms` pass (by default
// the tests' bound for an answer, JXAnswerWait.h); the last answer of
// `done`.
inline bool spinUntil(const std::function<bool()>& done, int ms = kAnswerWaitMs) {
  app();
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// Starts `daemon` as a bus daemon of the test's own (a session bus that the
// test can stop or end) and answers its address, or "" when it did not
// start or print one within the tests' bound for an answer. Its socket lies in a
// folder of the runtime folder, so that a daemon killed with the test
// leaves none behind.
inline QString startBusDaemon(QProcess& daemon) {
  const QString folder = QString::fromStdString(jxtest::MakeRuntimeDir("bus"));
  daemon.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--address=unix:dir=") + folder, QStringLiteral("--print-address=1")});
  if (!daemon.waitForStarted(kAnswerWaitMs)) return QString();
  if (!spinUntil([&] { return daemon.canReadLine(); })) return QString();
  return QString::fromUtf8(daemon.readLine()).trimmed();
}

}  // namespace jxqt
