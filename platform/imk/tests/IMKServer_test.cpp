// The input-method server driven by the test client over the real bus
// transport, with the echo controller.
#include "platform/imk/IMKServer.h"
#include "IMKEchoController.h"
#include "IMKServerCall.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/IMKDirectAddress.h"
#include "platform/imk/IMKDocument.h"
#include "platform/imk/IMKRecordingClient.h"
#include "platform/imk/terminal/IMKTerminalKeys.h"
#include "platform/tests/JXBusLoadTestSupport.h"
#include "platform/tests/JXQtTestApp.h"
#include "testsupport/jx_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// How long a call of megabytes waits for its answer: on a loaded machine,
// and under the sanitizers, it takes seconds to build, send and refuse
// (through the bus daemon past D-Bus's default 25 s), so each waits as
// long as the test is willing to.
constexpr int kLargeCallWaitMs = 120000;

class IMKServerTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    // Parallel test processes share the bus: a connection name of our own.
    m_name = QStringLiteral("JXInput_test_%1").arg(QCoreApplication::applicationPid());
    m_server = std::make_unique<IMKServer>(m_name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                                           [this](IMKServer& s, IMKTextClient& c) {
                                             auto controller = std::make_unique<IMKEchoController>(s, c);
                                             m_controllers.push_back(controller.get());
                                             m_clients.push_back(&c);
                                             return controller;
                                           });
    ASSERT_TRUE(m_server->start());
  }

  QString m_name;
  std::unique_ptr<IMKServer> m_server;
  std::vector<IMKEchoController*> m_controllers;
  std::vector<IMKTextClient*> m_clients;
};

TEST_F(IMKServerTest, TypingGivesMarkedTextCandidatesAndInsertion) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  EXPECT_EQ(client.typeKey(45, QStringLiteral("n")), true);
  EXPECT_EQ(client.typeKey(34, QStringLiteral("i")), true);
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("marked:n@1,0"), QStringLiteral("candidates:N|[n]#0"),
                                     QStringLiteral("marked:ni@2,0"), QStringLiteral("candidates:NI|[ni]#0")}));
  client.log.clear();
  EXPECT_EQ(client.typeKey(19, QStringLiteral("2")), true);
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("insert:[ni]"), QStringLiteral("marked:@0,0"),
                                     QStringLiteral("candidates:#-1")}));
  // Without a composition keys go back to the application.
  EXPECT_EQ(client.typeKey(49, QStringLiteral(" ")), false);
  EXPECT_EQ(client.typeKey(8, QStringLiteral("c"), IMKKeyEvent::kCommand), false);
  EXPECT_EQ(client.committed, QStringLiteral("[ni]"));
}

TEST_F(IMKServerTest, LoneShiftTapIsSeenAndASpoiledOneIsNot) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  client.typeKey(45, QStringLiteral("n"));
  client.log.clear();
  // Press and release Shift alone: the controller commits and switches.
  EXPECT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  EXPECT_EQ(client.log,
            (QStringList{QStringLiteral("insert:n"), QStringLiteral("marked:@0,0"), QStringLiteral("candidates:#-1")}));
  ASSERT_EQ(m_controllers.size(), 1u);
  EXPECT_TRUE(m_controllers[0]->englishMode());
  EXPECT_EQ(client.typeKey(0, QStringLiteral("a")), false);  // English: the application types

  // Shift held while a key is typed is no tap.
  IMKKeyEvent shift;
  shift.type = IMKKeyEvent::kFlagsChanged;
  shift.modifierFlags = IMKKeyEvent::kShift;
  client.send(shift);
  client.typeKey(0, QStringLiteral("A"), IMKKeyEvent::kShift);
  shift.modifierFlags = 0;
  client.send(shift);
  EXPECT_TRUE(m_controllers[0]->englishMode());
}

TEST_F(IMKServerTest, ClientStateIsAnsweredFromThePushedCopyInPoints) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  IMKClientState& st = client.session().state;
  st.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
  st.caretPixels = {200, 100, 4, 40};  // top-left origin, device pixels
  st.screenHeight = 2160;
  st.devicePixelRatio = 2;
  st.selectedRange = {7, 3};
  st.acceptsInsertion = false;
  ASSERT_TRUE(client.activate());
  ASSERT_EQ(m_clients.size(), 1u);
  EXPECT_EQ(m_clients[0]->windowLevel(), 0);  // normal unless the client reports one
  st.windowLevel = 2147483640;
  ASSERT_TRUE(client.activate());
  EXPECT_EQ(m_clients[0]->windowLevel(), 2147483640);
  EXPECT_EQ(m_clients[0]->bundleIdentifier(), QStringLiteral("org.gnome.TextEditor"));
  EXPECT_EQ(m_clients[0]->selectedRange(), (IMKRange{7, 3}));
  EXPECT_EQ(m_clients[0]->caretRect(), (IMKRect{100, 1010, 2, 20}));  // bottom-left origin, points
  EXPECT_FALSE(m_clients[0]->acceptsInsertion());
  // A client that refuses insertion gets no text.
  client.typeKey(45, QStringLiteral("n"));
  client.typeKey(36, QStringLiteral("\r"));
  EXPECT_TRUE(client.committed.isEmpty());
}

TEST_F(IMKServerTest, SessionsAreSeparateAndEndWithTheirClient) {
  auto first = std::make_unique<IMKRecordingClient>(m_name);
  IMKRecordingClient second(m_name);
  ASSERT_TRUE(first->open());
  ASSERT_TRUE(second.open());
  EXPECT_EQ(m_server->sessionCount(), 2u);
  first->typeKey(45, QStringLiteral("n"));
  EXPECT_TRUE(second.log.isEmpty());  // the other session saw nothing
  EXPECT_EQ(second.typeKey(0, QStringLiteral("a")), true);
  EXPECT_EQ(second.markedText, QStringLiteral("a"));
  EXPECT_EQ(first->markedText, QStringLiteral("n"));

  first.reset();  // closes its session and leaves the bus
  EXPECT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == 1; }));
}

TEST_F(IMKServerTest, MenuComesBackAndItsActionsRun) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  auto items = client.menu();
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 3);
  EXPECT_EQ((*items)[0].title, QStringLiteral("English mode"));
  EXPECT_FALSE((*items)[0].checked);
  EXPECT_TRUE((*items)[1].separator);
  EXPECT_FALSE((*items)[2].enabled);  // no action
  ASSERT_TRUE(client.chooseMenuItem(0));
  EXPECT_TRUE(client.menu()->at(0).checked);
}

// Records, for each deactivation, the composition it ended.
class RecordingController : public IMKEchoController {
 public:
  RecordingController(IMKServer& s, IMKTextClient& c, std::shared_ptr<QStringList> ended)
      : IMKEchoController(s, c), m_ended(std::move(ended)) {}
  void deactivateServer(IMKTextClient& client) override {
    m_ended->append(client.markedText());
    IMKEchoController::deactivateServer(client);
  }

 private:
  std::shared_ptr<QStringList> m_ended;
};

TEST(IMKServerClientsLeaving, AnActiveSessionIsDeactivatedBeforeItEnds) {
  jxqt::app();
  const QString name = QStringLiteral("JXInput_leaving_%1").arg(QCoreApplication::applicationPid());
  auto ended = std::make_shared<QStringList>();
  IMKServer server(name, QStringLiteral("com.kelvane.inputmethod.JXInput"), [ended](IMKServer& s, IMKTextClient& c) {
    return std::make_unique<RecordingController>(s, c, ended);
  });
  ASSERT_TRUE(server.start());

  // A client that closes its session in the middle of a composition.
  auto closing = std::make_unique<IMKRecordingClient>(name);
  ASSERT_TRUE(closing->open());
  ASSERT_TRUE(closing->activate());
  closing->typeKey(0, QStringLiteral("a"));
  closing.reset();
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(*ended, QStringList{QStringLiteral("a")});

  // A client whose connection drops (it crashed): it sends nothing more.
  ended->clear();
  const QString peerName = QStringLiteral("jx-imk-vanishing-peer");
  {
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
    auto call = [&](const QString& member, const QVariantList& args, QVariant* value = nullptr) {
      return callOn(peer, IMKServer::serviceName(name), member, args, value);
    };
    QVariant session;
    ASSERT_EQ(call(QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
    const QVariantMap state = IMKClientState().toMap();
    ASSERT_EQ(call(QStringLiteral("Activate"), {session, state}), QStringLiteral("ok"));
    IMKKeyEvent key{IMKKeyEvent::kKeyDown, 11, 0, QStringLiteral("b"), QStringLiteral("b")};
    ASSERT_EQ(call(QStringLiteral("HandleEvent"), {session, key.toMap(), state}), QStringLiteral("ok"));
    ASSERT_EQ(server.sessionCount(), 1u);
  }
  QDBusConnection::disconnectFromBus(peerName);
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(*ended, QStringList{QStringLiteral("b")});

  // A session that was never activated, or already deactivated, is not
  // deactivated again when it ends.
  ended->clear();
  auto quiet = std::make_unique<IMKRecordingClient>(name);
  ASSERT_TRUE(quiet->open());
  ASSERT_TRUE(quiet->activate());
  ASSERT_TRUE(quiet->deactivate());
  EXPECT_EQ(ended->size(), 1);
  quiet.reset();
  ASSERT_TRUE(jxqt::spinUntil([&] { return server.sessionCount() == 0; }));
  EXPECT_EQ(ended->size(), 1);
}

// What a controller did to a client of a direct connection.
class LoggingSink : public IMKClientSink {
 public:
  void setMarkedText(const QString& text, IMKRange, IMKRange) override { log << QStringLiteral("marked:") + text; }
  void insertText(const QString& text, IMKRange) override { log << QStringLiteral("insert:") + text; }
  void showCandidates(const QStringList& candidates, int) override {
    log << QStringLiteral("candidates:") + candidates.join(QLatin1Char('|'));
  }
  QStringList log;
};

// Blocking helpers over a session of the client library.
bool openSession(IMKClientSession& session) {
  std::optional<bool> opened;
  session.open([&](bool ok) { opened = ok; });
  return jxqt::spinUntil([&] { return opened.has_value(); }) && *opened;
}

std::optional<bool> typeKey(IMKClientSession& session, quint16 keyCode, const QString& chars, int timeoutMs = 10000) {
  std::optional<bool> answer;
  session.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, keyCode, 0, chars, chars},
                      [&](bool handled) { answer = handled; });
  jxqt::spinUntil([&] { return answer.has_value(); }, timeoutMs);
  return answer;
}

class IMKServerDirectTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_name = QStringLiteral("JXInput_direct_%1").arg(QCoreApplication::applicationPid());
    m_server = std::make_unique<IMKServer>(m_name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
                                           [this](IMKServer& s, IMKTextClient& c) {
                                             m_clients.push_back(&c);
                                             return std::make_unique<RecordingController>(s, c, m_ended);
                                           });
    ASSERT_TRUE(m_server->start());
  }
  void TearDown() override {
    for (const QString& name : m_connections) QDBusConnection::disconnectFromPeer(name);
  }

  // A new direct connection to the server, at the address the bus call
  // answers.
  QDBusConnection connect(const QString& tag) {
    QVariant address;
    EXPECT_EQ(callOn(QDBusConnection::sessionBus(), IMKServer::serviceName(m_name), QStringLiteral("PeerAddress"), {},
                     &address),
              QStringLiteral("ok"));
    const QString name = QStringLiteral("jx-direct-%1-%2").arg(tag).arg(QCoreApplication::applicationPid());
    m_connections << name;
    return QDBusConnection::connectToPeer(address.toString(), name);
  }

  QString m_name;
  std::shared_ptr<QStringList> m_ended = std::make_shared<QStringList>();
  std::unique_ptr<IMKServer> m_server;
  std::vector<IMKTextClient*> m_clients;
  QStringList m_connections;
};

// A session opened on a direct connection answers that connection alone,
// gets its actions there, and ends with a deactivation when the
// connection closes.
TEST_F(IMKServerDirectTest, SessionsBelongToTheirConnectionAndEndWithIt) {
  ASSERT_FALSE(m_server->peerAddress().isEmpty());
  QDBusConnection first = connect(QStringLiteral("first"));
  QDBusConnection second = connect(QStringLiteral("second"));
  ASSERT_TRUE(first.isConnected());
  ASSERT_TRUE(second.isConnected());

  LoggingSink firstSink, secondSink;
  IMKClientSession a(firstSink, first), b(secondSink, second);
  ASSERT_TRUE(openSession(a));
  ASSERT_TRUE(openSession(b));
  EXPECT_EQ(m_server->sessionCount(), 2u);
  a.activate();
  EXPECT_EQ(typeKey(a, 45, QStringLiteral("n")), true);
  EXPECT_EQ(typeKey(a, 34, QStringLiteral("i")), true);
  EXPECT_EQ(firstSink.log, (QStringList{QStringLiteral("marked:n"), QStringLiteral("candidates:N|[n]"),
                                        QStringLiteral("marked:ni"), QStringLiteral("candidates:NI|[ni]")}));
  EXPECT_TRUE(secondSink.log.isEmpty());
  EXPECT_EQ(typeKey(b, 0, QStringLiteral("a")), true);
  EXPECT_EQ(secondSink.log.value(0), QStringLiteral("marked:a"));
  EXPECT_EQ(firstSink.log.size(), 4);

  // The other connection, and a bus client, cannot reach the first's session.
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
  const IMKKeyEvent key{IMKKeyEvent::kKeyDown, 11, 0, QStringLiteral("b"), QStringLiteral("b")};
  const QVariantMap state = IMKClientState().toMap();
  const QVariant session = QVariant::fromValue(quint32(1));
  ASSERT_EQ(m_clients.size(), 2u);
  for (const QString& member : {QStringLiteral("HandleEvent"), QStringLiteral("Activate"), QStringLiteral("Close")}) {
    const QVariantList args = member == QLatin1String("HandleEvent") ? QVariantList{session, key.toMap(), state}
                              : member == QLatin1String("Activate")  ? QVariantList{session, state}
                                                                     : QVariantList{session};
    EXPECT_EQ(callOn(second, QString(), member, args), refused) << member.toStdString();
    EXPECT_EQ(callOn(QDBusConnection::sessionBus(), IMKServer::serviceName(m_name), member, args), refused)
        << member.toStdString();
  }
  EXPECT_EQ(m_server->sessionCount(), 2u);
  EXPECT_EQ(m_clients[0]->markedText(), QStringLiteral("ni"));

  // Arguments of other types are refused by the connection's interface.
  EXPECT_EQ(callOn(first, QString(), QStringLiteral("HandleEvent"), {session, QStringLiteral("n"), state}), refused);

  // A connection that closes in the middle of a composition (its client
  // crashed): it sends nothing more.
  {
    QDBusConnection closing = connect(QStringLiteral("closing"));
    QVariant opened;
    ASSERT_EQ(callOn(closing, QString(), QStringLiteral("Open"), {}, &opened), QStringLiteral("ok"));
    ASSERT_EQ(callOn(closing, QString(), QStringLiteral("Activate"), {opened, state}), QStringLiteral("ok"));
    QVariant handled;
    ASSERT_EQ(callOn(closing, QString(), QStringLiteral("HandleEvent"), {opened, key.toMap(), state}, &handled),
              QStringLiteral("ok"));
    EXPECT_TRUE(handled.toBool());
    EXPECT_EQ(m_server->sessionCount(), 3u);
  }
  QDBusConnection::disconnectFromPeer(m_connections.takeLast());
  ASSERT_TRUE(jxqt::spinUntil([&] { return m_server->sessionCount() == 2; }));
  EXPECT_EQ(*m_ended, QStringList{QStringLiteral("b")});
  // The others go on.
  EXPECT_EQ(typeKey(a, 11, QStringLiteral("b")), true);
  EXPECT_EQ(typeKey(b, 11, QStringLiteral("b")), true);
  EXPECT_EQ(m_clients[0]->markedText(), QStringLiteral("nib"));
}

// Over a direct connection the same limits hold as on the bus.
TEST_F(IMKServerDirectTest, OverlongBundleIdentifiersAndKeyTextsAreRefused) {
  QDBusConnection direct = connect(QStringLiteral("limits"));
  ASSERT_TRUE(direct.isConnected());
  QVariant session;
  ASSERT_EQ(callOn(direct, QString(), QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
  auto stateOf = [](const QString& id) {
    IMKClientState s;
    s.bundleIdentifier = id;
    return s.toMap();
  };
  auto keyOf = [](const QString& chars) { return IMKKeyEvent{IMKKeyEvent::kKeyDown, 0, 0, chars, chars}.toMap(); };
  const QString atLimit(255, QLatin1Char('a'));
  const QVariantMap plain = stateOf(atLimit);
  const struct {
    QString member;
    QVariantList args;
    QString answer;
  } cases[] = {
      {QStringLiteral("Activate"), {session, stateOf(atLimit)}, QStringLiteral("ok")},
      {QStringLiteral("Activate"), {session, stateOf(QString(256, QLatin1Char('b')))}, refused},
      {QStringLiteral("Deactivate"), {session, stateOf(QString(85, QChar(u'拼')) + QLatin1Char('c'))}, refused},
      {QStringLiteral("Deactivate"), {session, stateOf(QString(5000000, QLatin1Char('d')))}, refused},
      {QStringLiteral("HandleEvent"), {session, keyOf(QString(64, QLatin1Char('x'))), plain}, QStringLiteral("ok")},
      {QStringLiteral("HandleEvent"), {session, keyOf(QString(65, QLatin1Char('x'))), plain}, refused},
      {QStringLiteral("HandleEvent"), {session, keyOf(QString(5000000, QLatin1Char('x'))), plain}, refused},
      {QStringLiteral("HandleEvent"),
       {session, keyOf(QStringLiteral("a")), stateOf(QString(256, QLatin1Char('e')))},
       refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(callOn(direct, QString(), c.member, c.args, nullptr, kLargeCallWaitMs), c.answer)
        << c.member.toStdString() << " " << c.args.size();
  ASSERT_EQ(m_clients.size(), 1u);
  EXPECT_EQ(m_clients[0]->bundleIdentifier(), atLimit);
}

// A key carries the last moment the server may begin it: one read after
// that is answered not handled and changes nothing, on the bus as on a
// direct connection; one without the field is handled as ever; a deadline
// that is no time, or more than a minute ahead, is refused.
TEST_F(IMKServerDirectTest, AKeyPastItsDeadlineIsLeftAlone) {
  const QString busName = QStringLiteral("jx-imk-deadline-bus-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName);
  const struct {
    const char* what;
    QDBusConnection connection;
    QString service;
  } transports[] = {{"direct", connect(QStringLiteral("deadline")), QString()},
                    {"bus", bus, IMKServer::serviceName(m_name)}};
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
  for (const auto& t : transports) {
    SCOPED_TRACE(t.what);
    QVariant session;
    ASSERT_EQ(callOn(t.connection, t.service, QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
    IMKTextClient* client = m_clients.back();
    IMKClientState moved;
    moved.caretPixels = {500, 600, 2, 20};
    const qint64 now = IMKKeyEvent::monotonicNow();
    const struct {
      const char* what;
      QVariant deadline;  // invalid: none
      QString answer;
      bool handled;
      QString marked;
    } cases[] = {
        {"none", QVariant(), QStringLiteral("ok"), true, QStringLiteral("n")},
        {"ahead", QVariant::fromValue(now + 10'000'000), QStringLiteral("ok"), true, QStringLiteral("nn")},
        {"past", QVariant::fromValue(now - 1), QStringLiteral("ok"), false, QStringLiteral("nn")},
        {"a minute ahead", QVariant::fromValue(now + 59'000'000), QStringLiteral("ok"), true, QStringLiteral("nnn")},
        {"beyond a minute", QVariant::fromValue(now + 120'000'000), refused, false, QStringLiteral("nnn")},
        {"zero", QVariant::fromValue(qint64(0)), refused, false, QStringLiteral("nnn")},
        {"negative", QVariant::fromValue(qint64(-5)), refused, false, QStringLiteral("nnn")},
        {"text", QVariant(QStringLiteral("soon")), refused, false, QStringLiteral("nnn")},
        {"fraction", QVariant(1e18), refused, false, QStringLiteral("nnn")},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      QVariantMap key = IMKKeyEvent{IMKKeyEvent::kKeyDown, 45, 0, QStringLiteral("n"), QStringLiteral("n")}.toMap();
      if (c.deadline.isValid()) key.insert(QStringLiteral("deadline"), c.deadline);
      QVariant handled;
      EXPECT_EQ(callOn(t.connection, t.service, QStringLiteral("HandleEvent"), {session, key, moved.toMap()}, &handled),
                c.answer);
      if (c.answer == QLatin1String("ok")) {
        EXPECT_EQ(handled.toBool(), c.handled);
      }
      EXPECT_EQ(client->markedText(), c.marked);
    }
    // Nothing of a key left alone reaches the session, not even its state.
    const QVariantMap late =
        IMKKeyEvent{IMKKeyEvent::kKeyDown,          45, 0, QStringLiteral("n"), QStringLiteral("n"),
                    IMKKeyEvent::monotonicNow() - 1}
            .toMap();
    IMKClientState elsewhere;
    elsewhere.caretPixels = {10, 10, 2, 20};
    ASSERT_EQ(callOn(t.connection, t.service, QStringLiteral("HandleEvent"), {session, late, elsewhere.toMap()}),
              QStringLiteral("ok"));
    EXPECT_EQ(client->caretRect().x, moved.caretPixels.x);
  }
  QDBusConnection::disconnectFromBus(busName);
}

// A client state of `entries` more entries of `value` besides its own.
QVariantMap swollenState(int entries, const QVariant& value) {
  QVariantMap state = IMKClientState().toMap();
  for (int i = 0; i < entries; ++i)
    state.insert(QStringLiteral("clientState%1").arg(i, 7, 10, QLatin1Char('0')), value);
  return state;
}

// A call past the door's limits, by its bytes or by its values, gets
// LimitsExceeded on both transports and reaches no controller; the
// connection and its session go on.
TEST_F(IMKServerDirectTest, ACallPastTheLimitsIsRefusedOnBothTransports) {
  QDBusConnection direct = connect(QStringLiteral("large"));
  ASSERT_TRUE(direct.isConnected());
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
  const QVariantMap key = IMKKeyEvent{IMKKeyEvent::kKeyDown, 0, 0, QStringLiteral("a"), QStringLiteral("a")}.toMap();
  const QVariantMap nested{{QStringLiteral("inner"), swollenState(1000, 1)}};
  const struct {
    const char* what;
    QVariantMap state;
  } cases[] = {
      {"100,000 entries (2.5 MB)", swollenState(100000, true)},
      {"400 entries (10 KB)", swollenState(400, 1)},
      {"a list of 5,000 words", QVariantMap{{QStringLiteral("words"), QStringList(5000, QStringLiteral("w"))}}},
      {"a text of 100 KB", QVariantMap{{QStringLiteral("bundleNote"), QString(100000, QLatin1Char('t'))}}},
      {"a nested map of 1,000 entries", nested},
  };
  for (const bool onBus : {true, false}) {
    const QDBusConnection connection = onBus ? QDBusConnection::sessionBus() : direct;
    const QString service = onBus ? IMKServer::serviceName(m_name) : QString();
    const char* transport = onBus ? "bus" : "direct";
    QVariant session;
    ASSERT_EQ(callOn(connection, service, QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
    const std::size_t clients = m_clients.size();
    for (const auto& c : cases) {
      EXPECT_EQ(callOn(connection, service, QStringLiteral("HandleEvent"), {session, key, c.state}), refused)
          << transport << ": " << c.what;
      EXPECT_EQ(callOn(connection, service, QStringLiteral("Activate"), {session, c.state}), refused)
          << transport << ": " << c.what;
    }
    // Nothing reached the controller; a call within the limits does.
    ASSERT_EQ(m_clients.size(), clients);
    EXPECT_TRUE(m_clients.back()->markedText().isEmpty()) << transport;
    QVariant handled;
    EXPECT_EQ(
        callOn(connection, service, QStringLiteral("HandleEvent"), {session, key, swollenState(100, 1)}, &handled),
        QStringLiteral("ok"))
        << transport;
    EXPECT_TRUE(handled.toBool()) << transport;
    EXPECT_EQ(m_clients.back()->markedText(), QStringLiteral("a")) << transport;
  }
}

// Both transports read the same value types into a client's state: the
// integers of every width, and no other type.
TEST_F(IMKServerDirectTest, BothTransportsReadTheSameValueTypes) {
  QDBusConnection direct = connect(QStringLiteral("types"));
  ASSERT_TRUE(direct.isConnected());
  const struct {
    const char* type;
    QVariant level;
    long read;
  } cases[] = {
      {"t", QVariant::fromValue(qulonglong(5)), 5},
      {"q", QVariant::fromValue(ushort(6)), 6},
      {"n", QVariant::fromValue(short(-7)), -7},
      {"y", QVariant::fromValue(uchar(8)), 8},
      {"x", QVariant::fromValue(qlonglong(9)), 9},
      {"o", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/a"))), 0},
  };
  for (const bool onBus : {true, false}) {
    const QDBusConnection connection = onBus ? QDBusConnection::sessionBus() : direct;
    const QString service = onBus ? IMKServer::serviceName(m_name) : QString();
    QVariant session;
    ASSERT_EQ(callOn(connection, service, QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
    for (const auto& c : cases) {
      QVariantMap state = IMKClientState().toMap();
      state.insert(QStringLiteral("windowLevel"), c.level);
      ASSERT_EQ(callOn(connection, service, QStringLiteral("Activate"), {session, state}), QStringLiteral("ok"));
      EXPECT_EQ(m_clients.back()->windowLevel(), c.read) << (onBus ? "bus " : "direct ") << c.type;
    }
  }
}

// A call of no method of the interface gets UnknownMethod on both
// transports, whatever its arguments; one of other argument types gets
// InvalidArgs.
TEST_F(IMKServerDirectTest, AnUnknownMethodIsAnsweredAsSuch) {
  QDBusConnection direct = connect(QStringLiteral("unknown"));
  ASSERT_TRUE(direct.isConnected());
  for (const bool onBus : {true, false}) {
    const QDBusConnection connection = onBus ? QDBusConnection::sessionBus() : direct;
    const QString service = onBus ? IMKServer::serviceName(m_name) : QString();
    const char* transport = onBus ? "bus" : "direct";
    QVariant session;
    ASSERT_EQ(callOn(connection, service, QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
    const struct {
      const char* member;
      QVariantList args;
      const char* answer;
    } cases[] = {
        {"Frobnicate", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"Frobnicate", {QVariant::fromValue(quint32(12345))}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"Frobnicate", {session}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"Close", {QStringLiteral("1")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Menu", {session}, "ok"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(callOn(connection, service, QLatin1String(c.member), c.args), QLatin1String(c.answer))
          << transport << " " << c.member << " " << c.args.size();
  }
}

// The address of a server's direct connections: its socket's path.
QString socketPathOf(const QString& address) {
  const qsizetype at = address.indexOf(QStringLiteral("path="));
  if (!address.startsWith(QStringLiteral("unix:")) || at < 0) return {};
  return address.mid(at + 5).section(QLatin1Char(','), 0, 0);
}

// Connects to the socket `args[0]` as user `args[1]` (this one's when
// negative) and authenticates by EXTERNAL: exits 0 accepted, 1 rejected
// (or the connection closed on it), 2 the socket could not be reached.
JX_CHILD_BODY(AuthenticateAs) {
  if (args.size() != 2) return 9;
  ::alarm(20);  // a server that never answers fails the check rather than hanging it
  const int uid = std::atoi(args[1].c_str());
  const uid_t as = uid >= 0 ? static_cast<uid_t>(uid) : ::getuid();
  const std::string hello =
      std::string(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(as).toHex().toStdString() + "\r\n";
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  if (args[0].size() >= sizeof where.sun_path) return 6;
  std::memcpy(where.sun_path, args[0].data(), args[0].size());
  if (uid >= 0 && (::setgid(as) != 0 || ::setuid(as) != 0)) return 3;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return 4;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) return errno == EACCES ? 5 : 2;
  // A server that closed the connection at once did not take it either.
  if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size())) return 1;
  char answer[256] = {};
  std::size_t got = 0;
  while (got < sizeof answer - 1) {
    const ssize_t n = ::read(fd, answer + got, sizeof answer - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (std::memchr(answer, '\n', got) != nullptr) break;
  }
  return std::strncmp(answer, "OK ", 3) == 0 ? 0 : 1;
}

// The answer of the server to an EXTERNAL authentication from a child
// process of user `uid` (its own when negative): AuthenticateAs's status,
// -1 when it did not end normally.
int authenticateAs(const QString& socketPath, int uid) {
  const int child =
      jxtest::StartChild("AuthenticateAs", {QFile::encodeName(socketPath).toStdString(), std::to_string(uid)});
  if (child <= 0) return -1;
  // The server accepts on the main loop: it runs while the child waits.
  int status = 0;
  if (!jxqt::spinUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000)) {
    jxtest::KillChild(child);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only a connection of the server's user is taken, even where another
// user can reach the socket. The server's runtime folder, one everyone can
// reach, is given to a process of the test's own at its start.
TEST(IMKServerDirect, AnotherUserCannotConnect) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // A folder everyone can reach (the test's temporary folder is the
  // user's alone).
  QTemporaryDir open(QStringLiteral("/tmp/jx-imk-open-XXXXXX"));
  ASSERT_TRUE(open.isValid());
  jxtest::RemoveWhenThisProcessEnds(QFile::encodeName(open.path()).toStdString());
  ASSERT_EQ(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
  JX_RUN_IN_A_NEW_PROCESS_WITH({{"XDG_RUNTIME_DIR", QFile::encodeName(open.path()).toStdString()}});
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  jxqt::app();
  const QString bus = QStringLiteral("jx-exposed-%1").arg(QCoreApplication::applicationPid());
  IMKServer exposed(
      QStringLiteral("JXInput_exposed_%1").arg(QCoreApplication::applicationPid()),
      QStringLiteral("com.kelvane.inputmethod.JXInput"),
      [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); },
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus));
  ASSERT_TRUE(exposed.start());
  const QString socket = socketPathOf(exposed.peerAddress());
  ASSERT_TRUE(socket.startsWith(runtime)) << exposed.peerAddress().toStdString();
  ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0777), 0);

  const struct {
    int uid;
    int answer;
  } cases[] = {{-1, 0}, {65534, 1}};
  for (const auto& c : cases) EXPECT_EQ(authenticateAs(socket, c.uid), c.answer) << c.uid;
  QDBusConnection::disconnectFromBus(bus);
}

// The socket lies in the runtime folder while its path fits what a client
// connects to (99 bytes: libdbus's bound, below the 107 a socket address
// holds); past that, in a private folder of the server's own in the
// temporary folder, or in /tmp when the temporary folder's path is too long
// as well. Clients reach it wherever it is, and nothing is made beside the
// runtime folder. A relative runtime folder counts for nothing, as the
// base-directory rules say: a socket there would lie below whatever folder
// the server was started in, at an address no client started elsewhere
// reaches. The server reads both folders from the environment: each case
// runs in a process of its own started with them (the part below).
TEST(IMKServerDirect, TheSocketIsMadeOnlyInAPrivateFolder) {
  static const char kWhere[] = "JX_TEST_SOCKET_WHERE";       // the socket's folder starts so; "-": the runtime folder
  static const char kStartIn[] = "JX_TEST_SOCKET_START_IN";  // the server's working folder, when given
  if (const std::string where = jxtest::Env(kWhere); !where.empty()) {
    if (const std::string in = jxtest::Env(kStartIn); !in.empty()) {
      ASSERT_EQ(::chdir(in.c_str()), 0) << in;
    }
    jxqt::app();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = QFileInfo(runtime).path();
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QStringList before =
        QDir(base).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const QString bus = QStringLiteral("jx-long-runtime-") + tag, peer = QStringLiteral("jx-long-runtime-peer-") + tag;
    QString folder;
    {
      IMKServer server(
          QStringLiteral("JXInput_long_runtime_") + tag, QStringLiteral("com.kelvane.inputmethod.JXInput"),
          [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); },
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus));
      ASSERT_TRUE(server.start());
      const QString socket = socketPathOf(server.peerAddress());
      ASSERT_FALSE(socket.isEmpty()) << server.peerAddress().toStdString();
      EXPECT_LE(std::size_t(QFile::encodeName(socket).size()), kIMKMaxSocketPath) << socket.toStdString();
      EXPECT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();
      folder = QFileInfo(socket).absolutePath();
      // A folder of the server's own in /tmp goes with the server, or, should
      // the test not run to its end, with this process.
      if (!folder.startsWith(base)) jxtest::RemoveWhenThisProcessEnds(QFile::encodeName(folder).toStdString());
      if (where == "-") {
        EXPECT_EQ(folder, runtime);
      } else {
        EXPECT_TRUE(folder.startsWith(QString::fromStdString(where))) << folder.toStdString();
      }
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(st.st_uid, ::getuid());
      // Nothing was made beside the runtime folder.
      EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), before);
      LoggingSink sink;
      IMKClientSession session(sink, QDBusConnection::connectToPeer(server.peerAddress(), peer));
      EXPECT_TRUE(openSession(session));
    }
    QDBusConnection::disconnectFromPeer(peer);
    QDBusConnection::disconnectFromBus(bus);
    // The server's own folder goes with it; the runtime folder stays, and
    // holds nothing of a server that did not take it.
    EXPECT_EQ(QFileInfo::exists(folder), where == "-") << folder.toStdString();
    if (where != "-") {
      EXPECT_TRUE(QDir(runtime).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    return;
  }
  // Under /tmp, so that the paths are short whatever the test's TMPDIR.
  QTemporaryDir base(QStringLiteral("/tmp/jx-imk-XXXXXX"));
  ASSERT_TRUE(base.isValid());
  jxtest::RemoveWhenThisProcessEnds(QFile::encodeName(base.path()).toStdString());
  // A socket's name in its folder: "/jxinput-door-" and 16 random letters.
  const qsizetype name = 30;
  // A folder below `base` whose path is `length` bytes long.
  auto folderOf = [&](qsizetype length, QChar fill) {
    const QString path = base.path() + QLatin1Char('/') + QString(length - base.path().size() - 1, fill);
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    return path;
  };
  const QString shortTemp = folderOf(40, QLatin1Char('t')), longTemp = folderOf(100, QLatin1Char('u'));
  const struct {
    const char* what;
    qsizetype runtime;  // the length of the runtime folder's path
    QString temporary;
    QString where;          // the socket's folder starts so; empty: the runtime folder itself
    bool relative = false;  // the runtime folder given relative to the server's working folder
  } cases[] = {
      {"the path fits", kIMKMaxSocketPath - name, shortTemp, {}},
      {"a byte too long", kIMKMaxSocketPath - name + 1, shortTemp, shortTemp + QStringLiteral("/jxinput-door-")},
      {"the temporary folder's too", 100, longTemp, QStringLiteral("/tmp/jxinput-door-")},
      {"a relative runtime folder", 60, shortTemp, shortTemp + QStringLiteral("/jxinput-door-"), true},
  };
  for (const auto& place : cases) {
    SCOPED_TRACE(place.what);
    const QString runtime = folderOf(place.runtime, QLatin1Char('r'));
    const QString given = place.relative ? QFileInfo(runtime).fileName() : runtime;
    jxtest::RunsInANewProcessWith(
        {{"XDG_RUNTIME_DIR", QFile::encodeName(given).toStdString()},
         {"TMPDIR", QFile::encodeName(place.temporary).toStdString()},
         {kStartIn, place.relative ? QFile::encodeName(base.path()).toStdString() : std::string()},
         {kWhere, place.where.isEmpty() ? "-" : QFile::encodeName(place.where).toStdString()}});
  }
}

// Connections of this user that do not authenticate are bounded: one past
// kMaxPendingConnections is closed at once, each of the others when its time
// is up (not before), and then a client is served again; a client that
// authenticated before them is served all along.
TEST(IMKServerDirect, ConnectionsThatDoNotAuthenticateAreBoundedInNumberAndTime) {
  jxqt::app();
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString bus = QStringLiteral("jx-idle-") + tag, early = QStringLiteral("jx-idle-early-") + tag,
                late = QStringLiteral("jx-idle-late-") + tag;
  {
    IMKServer server(
        QStringLiteral("JXInput_idle_") + tag, QStringLiteral("com.kelvane.inputmethod.JXInput"),
        [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); },
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus));
    ASSERT_TRUE(server.start());
    LoggingSink sink;
    IMKClientSession first(sink, QDBusConnection::connectToPeer(server.peerAddress(), early));
    ASSERT_TRUE(openSession(first));

    const QByteArray path = QFile::encodeName(socketPathOf(server.peerAddress()));
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(path.size()), sizeof where.sun_path);
    std::memcpy(where.sun_path, path.constData(), std::size_t(path.size()));
    // Connects without a word; while the server's backlog is full, lets it
    // accept.
    auto connectIdle = [&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      while (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        if (errno != EAGAIN) return -1;
        QCoreApplication::processEvents();
      }
      return fd;
    };
    auto closedByServer = [](int fd) {
      char c = 0;
      const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    };
    QElapsedTimer clock;
    clock.start();
    std::vector<int> idle;
    for (int i = 0; i < IMKServer::kMaxPendingConnections; ++i) idle.push_back(connectIdle());
    const int extra = connectIdle();
    ASSERT_GE(extra, 0);
    ASSERT_TRUE(std::all_of(idle.begin(), idle.end(), [](int fd) { return fd >= 0; }));
    EXPECT_TRUE(jxqt::spinUntil([&] { return closedByServer(extra); }, 5000)) << "one past the bound";
    EXPECT_TRUE(std::none_of(idle.begin(), idle.end(), closedByServer));

    EXPECT_TRUE(jxqt::spinUntil([&] { return std::any_of(idle.begin(), idle.end(), closedByServer); },
                                IMKServer::kHandshakeMs + 10000));
    EXPECT_GE(clock.elapsed(), IMKServer::kHandshakeMs);
    EXPECT_TRUE(jxqt::spinUntil([&] { return std::all_of(idle.begin(), idle.end(), closedByServer); }, 5000));
    for (int fd : idle) ::close(fd);
    ::close(extra);

    IMKClientSession second(sink, QDBusConnection::connectToPeer(server.peerAddress(), late));
    EXPECT_TRUE(openSession(second));
    EXPECT_TRUE(openSession(first)) << "the connection that authenticated first is still served";
  }
  QDBusConnection::disconnectFromPeer(early);
  QDBusConnection::disconnectFromPeer(late);
  QDBusConnection::disconnectFromBus(bus);
}

// A direct connection does not go through the bus daemon: while the daemon
// routes nothing (it is stopped, then sent a large call and a call behind
// it, which it cannot read however fast it is), a key is answered within a
// bound far below the bus's waits, before the later call.
TEST(IMKServerDirect, AKeyIsAnsweredWhileTheBusDaemonHoldsALargeCall) {
  jxqt::app();
  // A bus daemon of the test's own.
  QProcess daemon;
  const QString address = jxqt::startBusDaemon(daemon);
  ASSERT_FALSE(address.isEmpty());
  ASSERT_EQ(daemon.state(), QProcess::Running);
  const qint64 daemonPid = daemon.processId();
  ASSERT_GT(daemonPid, 0);
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString serverBus = QStringLiteral("jx-own-bus-server-") + tag,
                clientBus = QStringLiteral("jx-own-bus-client-") + tag,
                senderBus = QStringLiteral("jx-own-bus-sender-") + tag,
                direct = QStringLiteral("jx-own-bus-direct-") + tag;
  {
    const QString name = QStringLiteral("JXInput_held_") + tag;
    IMKServer server(
        name, QStringLiteral("com.kelvane.inputmethod.JXInput"),
        [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); },
        QDBusConnection::connectToBus(address, serverBus));
    ASSERT_TRUE(server.start());
    QVariant peerAddress;
    ASSERT_EQ(callOn(QDBusConnection::connectToBus(address, clientBus), IMKServer::serviceName(name),
                     QStringLiteral("PeerAddress"), {}, &peerAddress),
              QStringLiteral("ok"));
    EXPECT_TRUE(IMKIsDirectAddress(peerAddress.toString().toStdString())) << peerAddress.toString().toStdString();
    LoggingSink sink;
    IMKClientSession session(sink, QDBusConnection::connectToPeer(peerAddress.toString(), direct));
    ASSERT_TRUE(openSession(session));

    QDBusConnection sender = QDBusConnection::connectToBus(address, senderBus);
    ASSERT_TRUE(sender.isConnected());
    std::optional<jxqt::LargeCallAndMarker> load;
    {
      const jxqt::StoppedBusDaemon held(sender, daemonPid);
      ASSERT_TRUE(held.stopped());
      // Sixteen megabytes to a name nobody holds, and a call behind it.
      load = jxqt::sendLargeCallAndMarker(sender, 16 << 20, 60000);
      session.activate();
      // Seconds: the answer takes milliseconds, and one that went through
      // the stopped daemon would never come.
      EXPECT_EQ(typeKey(session, 45, QStringLiteral("n"), 2000), true);
      EXPECT_EQ(sink.log.value(0), QStringLiteral("marked:n"));
      EXPECT_FALSE(load->marker.isFinished());
    }
    EXPECT_TRUE(jxqt::spinUntil([&] { return load->marker.isFinished(); }, 60000));
    EXPECT_TRUE(load->marker.isValid() && !load->marker.isError());
    EXPECT_TRUE(jxqt::spinUntil([&] { return load->large.isFinished(); }, 60000));
  }
  for (const QString& name : {serverBus, clientBus, senderBus}) QDBusConnection::disconnectFromBus(name);
  QDBusConnection::disconnectFromPeer(direct);
  daemon.terminate();
  daemon.waitForFinished();
}

// The server is told once that its bus connection closed when its bus
// daemon ends, whether it serves its name or found the name taken. A client
// leaving the bus is no close, nor is the end of another bus, and a server
// made on a connection that never connected is never told.
TEST(IMKServerBusClosed, TheServerIsToldOnceWhenItsBusDaemonEnds) {
  jxqt::app();
  QProcess daemon;
  const QString address = jxqt::startBusDaemon(daemon);
  ASSERT_FALSE(address.isEmpty());
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString name = QStringLiteral("JXInput_closed_") + tag;
  const QString servingBus = QStringLiteral("jx-closed-serving-") + tag,
                takenBus = QStringLiteral("jx-closed-taken-") + tag,
                clientBus = QStringLiteral("jx-closed-client-") + tag, noBus = QStringLiteral("jx-closed-none-") + tag;
  const auto factory = [](IMKServer& s, IMKTextClient& c) { return std::make_unique<IMKEchoController>(s, c); };
  const QString bundle = QStringLiteral("com.kelvane.inputmethod.JXInput");
  int serving = 0, taken = 0, shared = 0, never = 0;
  {
    IMKServer servingServer(name, bundle, factory, QDBusConnection::connectToBus(address, servingBus));
    IMKServer takenServer(name, bundle, factory, QDBusConnection::connectToBus(address, takenBus));
    IMKServer sharedServer(name, bundle, factory);  // on the test command's bus
    IMKServer neverServer(name, bundle, factory,
                          QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/jx-bus"), noBus));
    servingServer.onBusClosed = [&] { ++serving; };
    takenServer.onBusClosed = [&] { ++taken; };
    sharedServer.onBusClosed = [&] { ++shared; };
    neverServer.onBusClosed = [&] { ++never; };
    ASSERT_TRUE(servingServer.start());
    ASSERT_FALSE(takenServer.start());
    ASSERT_TRUE(sharedServer.start());
    ASSERT_FALSE(neverServer.start());

    {
      IMKRecordingClient client(name, QDBusConnection::connectToBus(address, clientBus));
      ASSERT_TRUE(client.open());
      ASSERT_EQ(servingServer.sessionCount(), 1u);
    }
    QDBusConnection::disconnectFromBus(clientBus);
    ASSERT_TRUE(jxqt::spinUntil([&] { return servingServer.sessionCount() == 0; }, 30000));
    EXPECT_EQ(serving, 0) << "a client leaving the bus told the server its bus closed";

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(30000));
    EXPECT_TRUE(jxqt::spinUntil([&] { return serving > 0 && taken > 0; }, 30000));
    // A round trip on the test command's bus, which goes on.
    IMKRecordingClient client(name);
    EXPECT_TRUE(client.open());
    EXPECT_EQ(serving, 1);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(never, 0);
  }
  for (const QString& bus : {servingBus, takenBus, noBus}) QDBusConnection::disconnectFromBus(bus);
}

// Synthetic keys the server posts into a session: typed by the client
// after the call they arrived in, through the controller first, then into
// the client's document when not consumed.
TEST_F(IMKServerTest, PostedKeysGoThroughTheControllerThenIntoTheDocument) {
  IMKRecordingClient client(m_name);
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);  // English: keys reach the document
  ASSERT_TRUE(m_controllers[0]->englishMode());
  for (const char* c : {"a", "b", "c"}) client.typeKey(0, QString::fromLatin1(c));
  EXPECT_EQ(client.document.text(), QStringLiteral("abc"));

  // Two Shift+Left select "bc"; the Shift they hold is no tap, so the mode
  // stays; the selection reaches the server with the next call.
  client.log.clear();
  m_clients[0]->postSelectBackward(2);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.log, (QStringList{QStringLiteral("posted:flags 20000"), QStringLiteral("posted:down 123"),
                                     QStringLiteral("posted:up 123"), QStringLiteral("posted:down 123"),
                                     QStringLiteral("posted:up 123"), QStringLiteral("posted:flags 0")}));
  EXPECT_EQ(client.document.selectedText(), QStringLiteral("bc"));
  EXPECT_TRUE(m_controllers[0]->englishMode());
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(m_clients[0]->selectedRange(), (IMKRange{1, 2}));
  // A typed "x" replaces the selection.
  EXPECT_EQ(client.typeKey(7, QStringLiteral("x")), false);
  EXPECT_EQ(client.document.text(), QStringLiteral("ax"));

  // One Delete press removes the character before the caret.
  m_clients[0]->postDeletePress();
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.document.text(), QStringLiteral("a"));

  // A key the controller consumes never reaches the document: in Chinese
  // mode a posted Delete edits the composition.
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  ASSERT_FALSE(m_controllers[0]->englishMode());
  client.typeKey(45, QStringLiteral("n"));
  client.typeKey(34, QStringLiteral("i"));
  m_clients[0]->postDeletePress();
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.markedText, QStringLiteral("n"));
  EXPECT_EQ(client.document.text(), QStringLiteral("a"));

  // Posted keys are typed in the order posted, before the client's later keys.
  client.typeKey(53, QStringLiteral("\x1b"));
  ASSERT_EQ(client.tapModifier(IMKKeyEvent::kShift), false);
  m_clients[0]->postKeyPress(11, QStringLiteral("b"));
  m_clients[0]->postKeyPress(8, QStringLiteral("c"));
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.typeKey(0, QStringLiteral("!")), false);
  EXPECT_EQ(client.document.text(), QStringLiteral("abc!"));
}

TEST(IMKDocument, KeysAndInsertionsActAsATextField) {
  auto key = [](quint16 code, const char* chars, quint32 flags = 0) {
    IMKKeyEvent e;
    e.keyCode = code;
    e.characters = QString::fromUtf8(chars);
    e.modifierFlags = flags;
    return e;
  };
  const quint32 shift = IMKKeyEvent::kShift, fn = IMKKeyEvent::kFunction;
  const IMKKeyEvent left = key(123, "\uF702", fn), right = key(124, "\uF703", fn);
  const IMKKeyEvent shiftLeft = key(123, "\uF702", fn | shift), shiftRight = key(124, "\uF703", fn | shift);
  const IMKKeyEvent del = key(51, "\x7f");
  struct Case {
    const char* what;
    std::vector<IMKKeyEvent> keys;
    const char* inserted;  // inserted after the keys ("" inserts nothing)
    const char* text;
    IMKRange selection;
  };
  const Case cases[] = {
      {"typing", {key(0, "a"), key(11, "b")}, "", "ab", {2, 0}},
      {"two Shift+Left select", {key(0, "a"), key(11, "b"), key(8, "c"), shiftLeft, shiftLeft}, "", "abc", {1, 2}},
      {"insertion replaces the selection",
       {key(0, "a"), key(11, "b"), key(8, "c"), shiftLeft, shiftLeft},
       "x",
       "ax",
       {2, 0}},
      {"an empty insertion changes nothing", {key(0, "a"), shiftLeft}, "", "a", {0, 1}},
      {"Delete removes the selection", {key(0, "a"), key(11, "b"), shiftLeft, del}, "", "a", {1, 0}},
      {"Delete removes the character before the caret", {key(0, "a"), key(11, "b"), left, del}, "", "b", {0, 0}},
      {"Delete at the start does nothing", {key(0, "a"), left, del}, "", "a", {0, 0}},
      {"Left collapses a selection to its start",
       {key(0, "a"), key(11, "b"), shiftLeft, shiftLeft, left},
       "",
       "ab",
       {0, 0}},
      {"Shift+Right shrinks it again", {key(0, "a"), key(11, "b"), shiftLeft, shiftLeft, shiftRight}, "", "ab", {1, 1}},
      {"Right stops at the end", {key(0, "a"), right, right}, "", "a", {1, 0}},
      {"a character outside the basic plane goes as a whole",
       {key(0, "a"), key(0, "\U0001F600"), shiftLeft},
       "",
       "a\U0001F600",
       {1, 2}},
      {"Return inserts a line", {key(0, "a"), key(36, "\r")}, "", "a\n", {2, 0}},
      {"control and function keys insert nothing",
       {key(8, "c", IMKKeyEvent::kCommand), key(53, "\x1b"), key(48, "\t"), key(126, "\uF700", fn)},
       "",
       "",
       {0, 0}},
  };
  for (const Case& c : cases) {
    IMKDocument doc;
    for (const IMKKeyEvent& e : c.keys) doc.applyKey(e);
    doc.insert(QString::fromUtf8(c.inserted));
    EXPECT_EQ(doc.text(), QString::fromUtf8(c.text)) << c.what;
    EXPECT_EQ(doc.selectedRange(), c.selection) << c.what;
  }
  IMKDocument doc;
  IMKKeyEvent up = key(0, "a");
  up.type = IMKKeyEvent::kKeyUp;
  EXPECT_FALSE(doc.applyKey(up)) << "key-up events type nothing";
}

// A client's bundle identifier is stored and logged, a key's text may be
// committed: past 255 bytes and 64 UTF-16 units the call gets a bus error
// and the controller sees nothing of it. The terminal client's keys, even
// of a long paste, are within the limits.
TEST_F(IMKServerTest, OverlongBundleIdentifiersAndKeyTextsAreRefused) {
  const QString peerName = QStringLiteral("jx-imk-limits-peer-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
  auto call = [&](const QString& member, const QVariantList& args, QVariant* value = nullptr) {
    return callOn(peer, IMKServer::serviceName(m_name), member, args, value, kLargeCallWaitMs);
  };
  QVariant session;
  ASSERT_EQ(call(QStringLiteral("Open"), {}, &session), QStringLiteral("ok"));
  ASSERT_EQ(m_clients.size(), 1u);
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");

  auto stateOf = [](const QString& id) {
    IMKClientState s;
    s.bundleIdentifier = id;
    return s.toMap();
  };
  const QString atLimit(255, QLatin1Char('a'));
  const struct {
    QString id;
    bool ok;
  } ids[] = {{atLimit, true},
             {QString(256, QLatin1Char('b')), false},
             {QString(85, QChar(u'拼')) + QLatin1Char('c'), false},  // 256 bytes of UTF-8 in 86 units
             {QString(5000000, QLatin1Char('d')), false}};
  for (const auto& c : ids) {
    for (const QString& member : {QStringLiteral("Activate"), QStringLiteral("Deactivate")})
      EXPECT_EQ(call(member, {session, stateOf(c.id)}), c.ok ? QStringLiteral("ok") : refused) << c.id.size();
    EXPECT_EQ(m_clients[0]->bundleIdentifier(), atLimit);
  }

  const IMKKeyEvent key{IMKKeyEvent::kKeyDown, 0, 0, QStringLiteral("a"), QStringLiteral("a")};
  const QVariantMap state = stateOf(QStringLiteral("org.example.Editor"));
  auto withText = [&](const QString& chars, const QString& ignoring) {
    IMKKeyEvent e = key;
    e.characters = chars;
    e.charactersIgnoringModifiers = ignoring;
    return e.toMap();
  };
  const QString sixtyFour(64, QLatin1Char('x')), sixtyFive(65, QLatin1Char('x'));
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(sixtyFour, sixtyFour), state}),
            QStringLiteral("ok"));
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(sixtyFive, QStringLiteral("x")), state}), refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(QStringLiteral("x"), sixtyFive), state}), refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, withText(QString(5000000, QLatin1Char('x')), {}), state}),
            refused);
  EXPECT_EQ(call(QStringLiteral("HandleEvent"), {session, key.toMap(), stateOf(QString(256, QLatin1Char('e')))}),
            refused);

  // What the terminal client sends for a paste of text, emoji and keys.
  QByteArray paste = QByteArray("nihao 你好 😀👨\u200d👩 \x1b[A\x1b[5~\t\r").repeated(50);
  int sent = 0;
  for (const IMKTerminalKey& k : IMKTerminalKeys::flush(paste)) {
    if (k.kind != IMKTerminalKey::Event) continue;
    EXPECT_EQ(
        call(QStringLiteral("HandleEvent"), {session, k.event.toMap(), stateOf(QStringLiteral("JXTerminalClient"))}),
        QStringLiteral("ok"));
    ++sent;
  }
  EXPECT_GT(sent, 500);

  // A front door inside the process is held to the same limits.
  const quint32 local = m_server->openLocalSession([](const QString&, const QVariantList&) {});
  IMKClientState longState;
  longState.bundleIdentifier = QString(256, QLatin1Char('f'));
  m_server->activate(local, longState);
  EXPECT_NE(m_server->textClient(local)->bundleIdentifier(), longState.bundleIdentifier);
  EXPECT_FALSE(m_server->handleEvent(local, key, longState));
  IMKKeyEvent longKey = key;
  longKey.characters = sixtyFive;
  EXPECT_FALSE(m_server->handleEvent(local, longKey, IMKClientState()));
  m_server->closeSession(local);
  QDBusConnection::disconnectFromBus(peerName);
}

TEST(IMKServer, AbsentServerAnswersNothing) {
  jxqt::app();
  IMKRecordingClient client(QStringLiteral("JXInput_nobody_%1").arg(QCoreApplication::applicationPid()));
  EXPECT_FALSE(client.open());
}

TEST(IMKKeyEvent, TravelsThroughItsMapUnchanged) {
  IMKKeyEvent e{IMKKeyEvent::kKeyDown, 41, IMKKeyEvent::kShift | IMKKeyEvent::kCapsLock, QStringLiteral(":"),
                QStringLiteral(";")};
  const IMKKeyEvent back = IMKKeyEvent::fromMap(e.toMap());
  EXPECT_EQ(back.type, e.type);
  EXPECT_EQ(back.keyCode, e.keyCode);
  EXPECT_EQ(back.modifierFlags, e.modifierFlags);
  EXPECT_EQ(back.characters, e.characters);
  EXPECT_EQ(back.charactersIgnoringModifiers, e.charactersIgnoringModifiers);
}

// A deadline comes from another program: an integer of any D-Bus integer
// type above 0 is a time, anything else none at all (refused).
TEST(IMKKeyEvent, ADeadlineIsAPositiveIntegerOrNoTime) {
  const struct {
    const char* what;
    QVariant value;  // invalid: no entry
    qint64 deadline;
  } cases[] = {
      {"no entry", QVariant(), IMKKeyEvent::kNoDeadline},
      {"int64", QVariant::fromValue(qint64(123456789)), 123456789},
      {"uint64", QVariant::fromValue(quint64(123456789)), 123456789},
      {"uint32", QVariant::fromValue(quint32(7)), 7},
      {"int16", QVariant::fromValue(qint16(7)), 7},
      {"uint64 past 2^63", QVariant::fromValue(quint64(1) << 63), IMKKeyEvent::kBadDeadline},
      {"zero", QVariant::fromValue(qint64(0)), IMKKeyEvent::kBadDeadline},
      {"negative", QVariant::fromValue(qint64(-1)), IMKKeyEvent::kBadDeadline},
      {"double", QVariant(5.0), IMKKeyEvent::kBadDeadline},
      {"text", QVariant(QStringLiteral("5")), IMKKeyEvent::kBadDeadline},
      {"bool", QVariant(true), IMKKeyEvent::kBadDeadline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap m = IMKKeyEvent{}.toMap();
    if (c.value.isValid()) m.insert(QStringLiteral("deadline"), c.value);
    const IMKKeyEvent e = IMKKeyEvent::fromMap(m);
    EXPECT_EQ(e.deadline, c.deadline);
    EXPECT_EQ(e.deadlineWithinLimits(100'000'000), c.deadline != IMKKeyEvent::kBadDeadline);
    EXPECT_EQ(IMKKeyEvent::fromMap(e.toMap()).deadline, c.deadline);
  }
}

}  // namespace
