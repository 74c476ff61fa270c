// The IBus front door's own rules (client names, caret) and the server's
// in-process sessions it is built on (its surrounding text is judged as
// every front door's is: IMKSurroundingText_test). The round trip
// through a real ibus-daemon is JXInput's IBus check.
#include "platform/imk/ibus/IMKIBusFrontDoor.h"
#include "IMKEchoController.h"
#include "platform/imk/IMKServer.h"
#include "platform/imk/ibus/IMKIBusKeyClock.h"
#include "platform/tests/JXQtTestApp.h"
#include "testsupport/jx_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// Applications folders of the test's own: $XDG_DATA_HOME (the test
// process's own) and the two folders of $XDG_DATA_DIRS, empty until a test
// writes desktop entries there. The environment is read before any thread
// runs: a test that uses them runs in a process of its own started with
// them (JX_RUN_IN_A_NEW_PROCESS_WITH(DesktopFolders::environment())).
class DesktopFolders {
 public:
  static jxtest::Environment environment() {
    const std::string root = jxtest::MakeTempDir("desktop");
    return {{"XDG_DATA_DIRS", root + "/a:" + root + "/b"}};
  }
  // Writes <folder>/applications/<id>.desktop, `folder` "home" or the
  // first ("a") or second ("b") of the data folders.
  static void write(const char* folder, const QString& id, const QByteArray& text) {
    const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'));
    ASSERT_EQ(dirs.size(), 2);
    const QString name = QString::fromLatin1(folder);
    const QString base = name == QLatin1String("home") ? qEnvironmentVariable("XDG_DATA_HOME")
                                                       : dirs[name == QLatin1String("a") ? 0 : 1];
    const QString dir = base + QStringLiteral("/applications");
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
};

TEST(IMKIBusFrontDoor, ClientNamesGiveTheProgramOfAnImModuleOnly) {
  JX_RUN_IN_A_NEW_PROCESS_WITH(DesktopFolders::environment());
  const struct {
    const char* client;
    const char* bundle;
  } cases[] = {
      {"gtk3-im:gedit", "gedit"},
      {"gtk4-im:org.example.Editor", "org.example.Editor"},
      {"gtk3-im:", ""},
      {"QIBusInputContext", ""},
      {"xim", ""},
      {"gnome-shell", ""},
      {"fake", ""},
      {"", ""},
      {"im:program", ""},
      {"other:program", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QString::fromUtf8(c.client)), QString::fromUtf8(c.bundle))
        << c.client;
  // IBus passes on any program name; the server takes 255 bytes of UTF-8
  // at most, so a longer one names no program and the context is served.
  const QString atLimit(255, QLatin1Char('p')), overLimit(256, QLatin1Char('p'));
  const QString wideOverLimit = QString(85, QChar(u'拼')) + QLatin1Char('p');  // 256 bytes in 86 units
  EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QStringLiteral("gtk3-im:") + atLimit), atLimit);
  EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QStringLiteral("gtk3-im:") + overLimit), QString());
  EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QStringLiteral("gtk3-im:") + wideOverLimit), QString());
}

// An application's entry in the per-application lists is its desktop id;
// IBus names the program: the desktop entry that runs it (by its window
// class or its Exec line) gives the id.
TEST(IMKIBusFrontDoor, ClientProgramsAreNamedByTheirDesktopEntries) {
  JX_RUN_IN_A_NEW_PROCESS_WITH(DesktopFolders::environment());
  DesktopFolders apps;
  apps.write("a", QStringLiteral("org.gnome.gedit"),
             "[Desktop Entry]\nName=Text Editor\nExec=gedit %U\nStartupWMClass=Gedit\n");
  apps.write("b", QStringLiteral("org.gnome.gedit"), "[Desktop Entry]\nExec=other\n");  // the first folder wins
  apps.write("a", QStringLiteral("org.example.Viewer"),
             "# viewer\n[Desktop Entry]\nExec=env LANG=C \"/opt/viewer/bin/run-viewer\" %f\n"
             "StartupWMClass=viewer-main\n[Desktop Action new]\nExec=new-viewer\n");
  apps.write("b", QStringLiteral("one"), "[Desktop Entry]\nExec=launcher one\n");
  apps.write("b", QStringLiteral("two"), "[Desktop Entry]\nExec=launcher two\n");
  apps.write("a", QStringLiteral("gone"), "[Desktop Entry]\nHidden=true\n");
  apps.write("b", QStringLiteral("gone"), "[Desktop Entry]\nExec=gone-program\n");
  const struct {
    const char* client;
    const char* bundle;
  } cases[] = {
      {"gtk3-im:gedit", "org.gnome.gedit"},            // Exec
      {"gtk3-im:org.gnome.gedit", "org.gnome.gedit"},  // the id itself
      {"gtk3-im:viewer-main", "org.example.Viewer"},   // window class
      {"gtk3-im:VIEWER-MAIN", "org.example.Viewer"},
      {"gtk3-im:run-viewer", "org.example.Viewer"},  // Exec behind env, folder and quotes
      {"gtk3-im:new-viewer", "new-viewer"},          // another group's Exec
      {"gtk3-im:other", "other"},                    // the masked entry's
      {"gtk3-im:launcher", "launcher"},              // two entries run it
      {"gtk3-im:gone-program", "gone-program"},      // deleted for this user
      {"gtk3-im:unknown", "unknown"},
      {"xim", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QString::fromUtf8(c.client)), QString::fromUtf8(c.bundle))
        << c.client;
  // An application installed while the input method runs is found.
  apps.write("home", QStringLiteral("org.example.New"), "[Desktop Entry]\nExec=/usr/bin/unknown\n");
  EXPECT_EQ(IMKIBusFrontDoor::bundleIdentifierOfClient(QStringLiteral("gtk3-im:unknown")),
            QStringLiteral("org.example.New"));
}

TEST(IMKIBusFrontDoor, CaretWithoutScreensKeepsItsPixels) {
  jxqt::app();
  IMKClientState state;
  state.screenHeight = 1080;
  state.devicePixelRatio = 2;
  IMKIBusFrontDoor::setCaret(state, 100, 200, 2, 18);
  EXPECT_EQ(state.caretPixels, (IMKRect{100, 200, 2, 18}));
  // No screen is known to a program without a GUI: nothing to flip against.
  EXPECT_EQ(state.screenHeight, 0);
  EXPECT_EQ(state.devicePixelRatio, 1);
}

// Sessions opened in process: the same factory, driven directly, their
// actions delivered to the front door's sender; no bus client reaches them.
// IBus's key carries no time: the engine reckons from when the key came
// in, or, when it came in with the backlog of a stop of this process, from
// when the process stopped. A key IBus may have given up on (the process
// stood still longer than IBus waits, and the key came in just after) is
// left to the application: the session neither takes nor composes it.
// Keys that came in while the process ran, after a shorter stop, or once a
// stop's backlog was read (a key typed seconds after it) compose. A second
// stop right after a long one leaves the first one's backlog unread: its
// keys are still dated from the first stop.
TEST(IMKIBusKeyClock, AKeyIBusMayHaveGivenUpOnIsLeftToTheApplication) {
  jxqt::app();
  const QString name = QStringLiteral("JXInput_ibus_clock_%1").arg(QCoreApplication::applicationPid());
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                   [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); });
  const qint64 s = 1'000'000;
  struct Stall {
    qint64 from, to;  // before now
  };
  const struct {
    const char* what;
    std::vector<Stall> stalls;
    bool composed;
  } cases[] = {
      {"running", {}, true},
      {"just after a stop longer than IBus waits", {{20 * s, s / 10}}, false},
      {"just after a shorter stop", {{5 * s, s / 10}}, true},
      {"a 10 s stop, a key 4.5 s after it", {{29 * s / 2, 9 * s / 2}}, true},
      {"a 20 s stop, a key 1 s after it", {{21 * s, s}}, true},
      {"long after a long stop", {{60 * s, 30 * s}}, true},
      {"a short stop right after a long one", {{20 * s, 12 * s / 10}, {s, s / 10}}, false},
      {"a short stop seconds after a long one", {{25 * s, 6 * s}, {s, s / 10}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IMKIBusKeyClock clock(IMKIBusKeyClock::kDaemonWaitMs, false);
    const qint64 now = IMKKeyEvent::monotonicNow();
    for (const Stall& stall : c.stalls) clock.stalled(now - stall.from, now - stall.to);
    clock.received(0x6e, 57, 0, now);
    IMKKeyEvent n;
    n.keyCode = 45;
    n.characters = n.charactersIgnoringModifiers = QStringLiteral("n");
    n.deadline = clock.deadlineOf(0x6e, 57, 0);
    QStringList marked;
    const quint32 id = server.openLocalSession([&](const QString& action, const QVariantList& args) {
      if (action == QLatin1String("MarkedText")) marked << args.value(0).toString();
    });
    server.activate(id, {});
    EXPECT_EQ(server.handleEvent(id, n, {}), c.composed);
    EXPECT_EQ(marked, c.composed ? QStringList{QStringLiteral("n")} : QStringList{});
    server.closeSession(id);
  }
}

// The stamps pass in the order the keys came: a key the engine never took
// (another engine object's, one IBus dropped) leaves no stamp for the next.
TEST(IMKIBusKeyClock, StampsGoToTheKeysTheyCameWith) {
  auto expired = [](qint64 deadline, qint64 now) {
    IMKKeyEvent e;
    e.deadline = deadline;
    return e.expired(now);
  };
  IMKIBusKeyClock clock(IMKIBusKeyClock::kDaemonWaitMs, false);
  const qint64 now = IMKKeyEvent::monotonicNow();
  clock.received(0x61, 38, 0, now - 60'000'000);
  clock.received(0x62, 56, 0, now);
  const qint64 b = clock.deadlineOf(0x62, 56, 0);
  EXPECT_FALSE(expired(b, now));
  EXPECT_EQ(clock.deadlineOf(0x61, 38, 0), IMKKeyEvent::kNoDeadline);
  // A wait shorter than the margin still leaves a key time to be answered.
  IMKIBusKeyClock brief(200, false);
  brief.received(0x61, 38, 0, now);
  EXPECT_FALSE(expired(brief.deadlineOf(0x61, 38, 0), now));
}

TEST(IMKServerLocalSessions, ServeInProcessAndStayOutOfReachOfTheBus) {
  jxqt::app();
  const QString name = QStringLiteral("JXInput_local_%1").arg(QCoreApplication::applicationPid());
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                   [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); });
  ASSERT_TRUE(server.start());
  QStringList actions;
  const quint32 id = server.openLocalSession([&](const QString& action, const QVariantList& args) {
    actions << action + QLatin1Char(':') + args.value(0).toString();
  });
  ASSERT_NE(server.textClient(id), nullptr);
  ASSERT_NE(server.controller(id), nullptr);
  IMKClientState state;
  state.bundleIdentifier = QStringLiteral("gedit");
  server.activate(id, state);
  EXPECT_EQ(server.textClient(id)->bundleIdentifier(), QStringLiteral("gedit"));
  IMKKeyEvent n;
  n.keyCode = 45;
  n.characters = n.charactersIgnoringModifiers = QStringLiteral("n");
  EXPECT_TRUE(server.handleEvent(id, n, state));
  IMKKeyEvent up = n;
  up.type = 3;  // no event type the controller recognises
  EXPECT_FALSE(server.handleEvent(id, up, state));
  EXPECT_EQ(actions.value(0), QStringLiteral("MarkedText:n"));
  EXPECT_FALSE(server.menu(id).isEmpty());

  // A bus client that names the local session's id is refused.
  {
    const QString probe = QStringLiteral("jx-local-session-probe");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, probe);
    QDBusMessage close = QDBusMessage::createMethodCall(IMKServer::serviceName(name), IMKServer::objectPath(),
                                                        IMKServer::interfaceName(), QStringLiteral("Close"));
    close << QVariant::fromValue(id);
    QDBusPendingCall pending = bus.asyncCall(close);
    QDeadlineTimer deadline(10000);
    while (!pending.isFinished() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(pending.isFinished() && pending.isError());
    QDBusConnection::disconnectFromBus(probe);
  }
  EXPECT_EQ(server.sessionCount(), 1u);
  EXPECT_NE(server.textClient(id), nullptr);

  server.deactivate(id, state);
  EXPECT_EQ(actions.filter(QStringLiteral("InsertText:n")).size(), 1) << actions.join(u' ').toStdString();
  server.closeSession(id);
  EXPECT_EQ(server.textClient(id), nullptr);
  EXPECT_FALSE(server.handleEvent(id, n, state));
  EXPECT_EQ(server.sessionCount(), 0u);
}

}  // namespace
