// The Fcitx 5 addon's client of the input-method server against the
// demonstration server in a process of its own (the client's calls block).
#include "platform/imk/fcitx5/IMKFcitxBus.h"
#include "platform/imk/IMKDirectAddress.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <poll.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A loaded machine answers later than a desktop's 150 ms: the client of
// every test of this program allows 5 s. It reads the time once, from the
// environment, which is set here, before main and so before any thread.
[[maybe_unused]] const bool kPatientClient = ::setenv("JX_IMK_TIMEOUT_MS", "5000", 1) == 0;

// The demonstration server serving `name`, started with `env` and `more`
// arguments; it has printed "ready" when this returns.
std::unique_ptr<QProcess> startServer(const QString& name, const QProcessEnvironment& env,
                                      const QStringList& more = {}) {
  auto server = std::make_unique<QProcess>();
  server->setProcessEnvironment(env);
  server->start(QStringLiteral(JX_IMK_ECHO_SERVER), QStringList{name} + more);
  if (!server->waitForStarted()) return nullptr;
  QByteArray out;
  while (!out.contains("ready\n") && server->waitForReadyRead(30000)) out += server->readAllStandardOutput();
  return out.contains("ready\n") ? std::move(server) : nullptr;
}

void stop(std::unique_ptr<QProcess>& server) {
  server->terminate();
  server->waitForFinished();
  server.reset();
}

// A client of the server serving `name`, gathering the marked texts it is
// shown.
struct MarkingClient {
  explicit MarkingClient(const QString& name) : bus(name.toStdString()) {
    bus.onAction = [this](const IMKFcitxBus::Action& a) {
      if (a.kind == IMKFcitxBus::Action::Kind::MarkedText) marked.push_back(a.text);
    };
  }
  IMKFcitxBus bus;
  std::vector<std::string> marked;
};

// The environments of a server that offers its direct connection (its
// runtime folder a folder of the test's own in the test process's runtime
// folder, so that a socket's path fits in it whatever the test's TMPDIR)
// and of one that cannot: the runtime folder's path leaves no room for a
// socket's, and the temporary folder is a file with a short path (the
// server tries it), where the server can make no folder of its own.
struct ServerEnvironments {
  ServerEnvironments()
      : offering(QProcessEnvironment::systemEnvironment()), nowhere(QProcessEnvironment::systemEnvironment()) {
    const QString scratch = QString::fromStdString(jxtest::MakeRuntimeDir("fcitxbus"));
    offering.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch);
    const QString deep = scratch + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    made = QDir().mkpath(deep);
    nowhere.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
    nowhere.insert(QStringLiteral("TMPDIR"), QStringLiteral("/dev/null"));
  }
  QProcessEnvironment offering, nowhere;
  bool made = false;
};

class IMKFcitxBusTest : public testing::Test {
 protected:
  void SetUp() override { jxqt::app(); }

  // Types "n" into a session: the controller takes it and shows it marked.
  static void typeN(IMKFcitxBus& bus, std::uint32_t session, std::vector<std::string>& marked) {
    IMKFcitxBus::Event e;
    e.type = 10;
    e.keyCode = 45;
    e.characters = e.charactersIgnoringModifiers = "n";
    bool handled = false;
    marked.clear();
    ASSERT_EQ(bus.handleEvent(session, e, {}, handled), IMKFcitxBus::Result::Ok);
    EXPECT_TRUE(handled);
    EXPECT_EQ(marked, std::vector<std::string>{"n"});
  }
};

// The calls go on the server's direct connection when it offers one, on the
// bus when it does not; the actions come back either way.
TEST_F(IMKFcitxBusTest, CallsGoDirectWhenOfferedAndOnTheBusOtherwise) {
  const ServerEnvironments envs;
  ASSERT_TRUE(envs.made);
  const struct {
    const char* what;
    QProcessEnvironment env;
    bool direct;
  } cases[] = {{"offered", envs.offering, true}, {"not offered", envs.nowhere, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("JXInput_fcitxbus_%1").arg(QCoreApplication::applicationPid());
    auto server = startServer(name, c.env);
    ASSERT_TRUE(server);
    MarkingClient client(name);
    ASSERT_TRUE(client.bus.connect());
    std::uint32_t session = 0;
    ASSERT_EQ(client.bus.open(session), IMKFcitxBus::Result::Ok);
    EXPECT_EQ(client.bus.directFd() >= 0, c.direct);
    ASSERT_EQ(client.bus.activate(session, {}), IMKFcitxBus::Result::Ok);
    typeN(client.bus, session, client.marked);
    stop(server);
  }
}

// A restarted server has none of the old sessions: the client learns that
// from its first call, opens a new session on the new server's direct
// connection, and types on.
TEST_F(IMKFcitxBusTest, FollowsTheServerThroughARestart) {
  const QString name = QStringLiteral("JXInput_fcitxbus_restart_%1").arg(QCoreApplication::applicationPid());
  auto server = startServer(name, QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(server);
  MarkingClient client(name);
  IMKFcitxBus& bus = client.bus;
  std::vector<std::string>& marked = client.marked;
  int changes = 0;
  bus.onDirectSocket = [&] { ++changes; };
  ASSERT_TRUE(bus.connect());
  std::uint32_t session = 0;
  ASSERT_EQ(bus.open(session), IMKFcitxBus::Result::Ok);
  ASSERT_GE(bus.directFd(), 0);
  EXPECT_EQ(changes, 1);
  typeN(bus, session, marked);

  stop(server);
  server = startServer(name, QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(server);
  IMKFcitxBus::Event e;
  bool handled = true;
  EXPECT_EQ(bus.handleEvent(session, e, {}, handled), IMKFcitxBus::Result::NoSession);
  EXPECT_FALSE(handled);
  EXPECT_EQ(bus.directFd(), -1);
  EXPECT_EQ(changes, 2);
  ASSERT_EQ(bus.open(session), IMKFcitxBus::Result::Ok);
  EXPECT_GE(bus.directFd(), 0);
  EXPECT_EQ(changes, 3);
  typeN(bus, session, marked);
  stop(server);
}

// A key whose call gave up while the server was stopped passed through to
// the application: the resumed server leaves it alone, and the keys after
// it compose as before, on the direct connection and on the bus.
TEST_F(IMKFcitxBusTest, AKeyGivenUpOnIsLeftToTheApplication) {
  const ServerEnvironments envs;
  ASSERT_TRUE(envs.made);
  const struct {
    const char* what;
    QProcessEnvironment env;
  } cases[] = {{"direct", envs.offering}, {"bus", envs.nowhere}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("JXInput_fcitxbus_stop_%1").arg(QCoreApplication::applicationPid());
    auto server = startServer(name, c.env);
    ASSERT_TRUE(server);
    MarkingClient client(name);
    IMKFcitxBus& bus = client.bus;
    ASSERT_TRUE(bus.connect());
    std::uint32_t session = 0;
    ASSERT_EQ(bus.open(session), IMKFcitxBus::Result::Ok);
    EXPECT_EQ(bus.directFd() >= 0, c.env == envs.offering);
    ASSERT_EQ(bus.activate(session, {}), IMKFcitxBus::Result::Ok);

    const pid_t pid = static_cast<pid_t>(server->processId());
    ASSERT_GT(pid, 0) << "the server no longer runs";
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    IMKFcitxBus::Event x;
    x.type = 10;
    x.keyCode = 7;
    x.characters = x.charactersIgnoringModifiers = "x";
    bool handled = true;
    const IMKFcitxBus::Result r = bus.handleEvent(session, x, {}, handled);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_EQ(r, IMKFcitxBus::Result::TimedOut);
    EXPECT_FALSE(handled);
    // The server reads the given-up key first: "n" alone is composed.
    typeN(bus, session, client.marked);
    stop(server);
  }
}

// A key is either composed (answered handled within the call's wait) or
// left to the application (answered not handled, or the call gave up on
// it, and the server never composes it), never both: also when the server, stopped while the key
// was sent, goes on near the end of the wait and takes 0.3 s over each
// key, as a server on a loaded machine (or one just started) may. The
// server leaves alone a key it comes to after the key's deadline, which
// lies far enough before the end of the wait for a key it began in time
// to be answered: a second before it, at the tests' wait of 5.1 s.
TEST_F(IMKFcitxBusTest, AKeyIsComposedOrLeftToTheApplicationNeverBoth) {
  const int waitMs = IMKFcitxBus::timeoutMs() + IMKFcitxBus::kAnswerGraceMs;
  // How long before the end of the call's wait the stop ends.
  for (const int beforeEndMs : {2000, 200}) {
    SCOPED_TRACE(testing::Message() << "the stop ends " << beforeEndMs << " ms before the end of the wait");
    const QString name = QStringLiteral("JXInput_fcitxbus_late_%1").arg(QCoreApplication::applicationPid());
    auto server = startServer(name, QProcessEnvironment::systemEnvironment(), {QStringLiteral("--key-delay"), "300"});
    ASSERT_TRUE(server);
    MarkingClient client(name);
    IMKFcitxBus& bus = client.bus;
    ASSERT_TRUE(bus.connect());
    std::uint32_t session = 0;
    ASSERT_EQ(bus.open(session), IMKFcitxBus::Result::Ok);
    ASSERT_EQ(bus.activate(session, {}), IMKFcitxBus::Result::Ok);

    const pid_t pid = static_cast<pid_t>(server->processId());
    ASSERT_GT(pid, 0) << "the server no longer runs";
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto sent = std::chrono::steady_clock::now();
    std::thread resume([&] {
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(waitMs - beforeEndMs));
      ::kill(pid, SIGCONT);
    });
    IMKFcitxBus::Event x;
    x.type = 10;
    x.keyCode = 7;
    x.characters = x.charactersIgnoringModifiers = "x";
    bool handled = false;
    const IMKFcitxBus::Result r = bus.handleEvent(session, x, {}, handled);
    resume.join();
    // Answered not handled, or not in time: the application types it.
    EXPECT_TRUE(r == IMKFcitxBus::Result::Ok || r == IMKFcitxBus::Result::TimedOut) << int(r);
    const bool composed = r == IMKFcitxBus::Result::Ok && handled;
    // The next key shows what became of it: composed, or never.
    IMKFcitxBus::Event n;
    n.type = 10;
    n.keyCode = 45;
    n.characters = n.charactersIgnoringModifiers = "n";
    client.marked.clear();
    ASSERT_EQ(bus.handleEvent(session, n, {}, handled), IMKFcitxBus::Result::Ok);
    EXPECT_EQ(client.marked, std::vector<std::string>{composed ? "xn" : "n"})
        << (composed ? "composed" : "given up on");
    stop(server);
  }
}

// The bus's answer to a start, read as the addon reads its socket.
std::vector<bool> awaitStart(IMKFcitxBus& bus) {
  std::vector<bool> outcomes;
  bus.onStarted = [&](bool started) { outcomes.push_back(started); };
  for (int i = 0; i < 600 && bus.starting(); ++i) {
    pollfd p{bus.fd(), POLLIN, 0};
    ::poll(&p, 1, 50);
    bus.dispatch();
  }
  bus.onStarted = nullptr;
  return outcomes;
}

// Asking the bus to start the server waits for nothing: a name no service
// file provides fails, once, and is not asked again at once; the start of
// a name the bus can start is the Fcitx 5 GTK check's
// (jxinput_fcitx5_gtk_check.sh).
TEST_F(IMKFcitxBusTest, AStartTheBusCannotMakeFailsOnceWithoutWaiting) {
  const QString name = QStringLiteral("JXInput_fcitxbus_start_%1").arg(QCoreApplication::applicationPid());
  IMKFcitxBus bus(name.toStdString());
  ASSERT_TRUE(bus.connect());
  std::uint32_t session = 0;
  EXPECT_EQ(bus.open(session), IMKFcitxBus::Result::NoServer);
  ASSERT_TRUE(bus.startServer());
  EXPECT_TRUE(bus.starting());
  EXPECT_FALSE(bus.startServer());  // one start at a time
  EXPECT_EQ(awaitStart(bus), std::vector<bool>{false});
  EXPECT_FALSE(bus.starting());
  EXPECT_FALSE(bus.startServer());  // not again within kStartRetry
}

}  // namespace

// The address a client connects to comes in a bus answer: only one Unix
// socket is taken, never an address that runs a program, leaves the
// machine or lists several to try.
TEST(IMKDirectAddressTest, OnlyOneUnixSocketIsTaken) {
  const struct {
    const char* address;
    bool taken;
  } cases[] = {
      {"unix:path=/run/user/1000/dbus-AbCdEf12", true},
      {"unix:abstract=/tmp/dbus-AbCdEf12", true},
      {"unix:path=/run/user/1000/dbus-a,guid=0123456789abcdef0123456789abcdef", true},
      {"", false},
      {"unix:path=", false},
      {"unixexec:path=/bin/sh,argv1=-c,argv2=touch%20/tmp/x", false},
      {"tcp:host=192.0.2.1,port=4000", false},
      {"nonce-tcp:host=localhost,port=4000", false},
      {"autolaunch:", false},
      {"unix:path=/run/user/1000/bus;unixexec:path=/bin/sh", false},
      {"UNIX:path=/run/user/1000/bus", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IMKIsDirectAddress(c.address), c.taken) << c.address;
}
