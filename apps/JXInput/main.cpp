// JXInput, the input method: starts in its fixed order, serves its
// connection on the session bus, and on SIGTERM, SIGINT or SIGHUP, or when
// its session bus connection closes (the end of the session), leaves the
// run loop and saves what the engine learned.
// With --ibus it is also IBus's engine process (ibus-daemon starts it so,
// from the component file). A process the daemon started is the daemon's:
// the daemon stops it with SIGTERM when it exits or restarts, which saves
// as above, and it ends the same way when the daemon dies without doing
// so; the daemon that comes back starts a fresh one, which loads what was
// saved. A process started otherwise (by hand, by the session) ends the
// sessions of a daemon that goes away and serves the daemon that comes
// back, unless another engine process got there first: then, serving
// nothing else, it ends. When another JXInput already serves the
// connection name, --ibus serves IBus alone until that one ends, and then
// serves the name too; the two share the user's dictionaries as any two
// engine processes do.
//   JXInput [--ibus] [connection name]
//
// Its windows (the candidate window at the caret, the toast, the mode-state
// popup) go to X: the xcb platform when a display is named (XWayland under
// Wayland too) and can be reached, else the offscreen platform, so it
// starts and types without a display as well. QT_QPA_PLATFORM, when set,
// chooses instead.
#include "JXInputIBus.h"
#include "JXInputMain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    // (A display that cannot be reached falls back to offscreen.)
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb;offscreen");
  QApplication app(argc, argv);
  // Qt holds the delivery of the default session bus connection until the
  // main thread first handles its posted events (in the run loop), and a
  // blocking call made on it before then is never failed when the bus ends
  // during it: the start's own calls, and the one Qt's accessibility bridge
  // makes on a display as the run loop begins, would wait for ever on a bus
  // ended by a logout, and neither the bus-closed watch nor the signal
  // handler below would ever run. The connection is opened and its delivery
  // let go here, before any call, so that every such call ends with the bus
  // (one on a bus that only stalls still ends at the bus's call timeout).
  QDBusConnection::sessionBus();
  QCoreApplication::sendPostedEvents();
  // The windows come and go with compositions; none of them ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  QStringList args = app.arguments().mid(1);
  const bool ibus = args.removeAll(QStringLiteral("--ibus")) > 0;
  const QString name = args.isEmpty() ? kConnectionName : args.first();

  // Signals only write a byte; the run loop reads it and quits.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return 1;
  QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);

  QString failure;
  bool served = true;
  std::unique_ptr<IMKServer> server = JXInputStartUp(name, &failure, ibus ? &served : nullptr);
  if (!server) {
    // Read by whoever starts the program: tools/run.sh shows it, and
    // JXInputRestartTest looks in it for the refused file and the reason.
    std::fprintf(stderr, "JXInput: %s\n", failure.toUtf8().constData());
    return 1;
  }
  // The end of the session bus is the end of the session (a logout): the
  // run loop ends as on SIGTERM, and the end-of-program steps below run.
  server->onBusClosed = [] { QCoreApplication::quit(); };
  if (!served)
    std::fprintf(stderr, "JXInput: %s not served (another JXInput serves it, or no session bus); serving IBus alone\n",
                 name.toUtf8().constData());
  std::unique_ptr<JXInputIBus> ibusDoor;
  if (ibus) {
    ibusDoor = std::make_unique<JXInputIBus>(*server);
    if (!ibusDoor->start(!served, [] { QCoreApplication::quit(); })) {
      std::fprintf(stderr, "JXInput: cannot serve IBus (no ibus-daemon, or its engine name is taken)\n");
      ibusDoor.reset();
      server.reset();
      JXInputTerminate();
      return 1;
    }
    if (!served) ibusDoor->serveConnectionWhenFree(*server, name);
  }
  // Whoever started us may start a client now: the engine is loaded and
  // the name is served (with --ibus: IBus is, and the name when it was
  // free). The line is exactly "ready": tools/run.sh and the
  // tests' readiness waits (wait_ready in platform/imk/tests/tmux_screen.sh,
  // JXInputRestartTest, JXInputKillLoopTest) wait for it.
  std::printf("ready\n");
  std::fflush(stdout);
  app.exec();
  // IBus's sessions end (committing what is composed) before the end-of-program saves.
  ibusDoor.reset();
  JXInputTerminate();
  server.reset();
  return 0;
}
