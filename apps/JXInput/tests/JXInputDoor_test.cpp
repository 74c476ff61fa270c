// The input method's door as another program reaches it, on both of its
// transports (the session bus and a direct connection at the address the
// door answers): what it refuses and what it reads.
#include "JXHummingTestSupport.h"
#include "JXInputSessionTest.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "platform/imk/IMKClientSession.h"
#include "platform/imk/tests/IMKRawPeer.h"
#include "platform/imk/tests/IMKServerCall.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "testsupport/jx_test_support.h"

namespace {

class JXInputDoorTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(startServer("door"));
    QVariant asked;
    ASSERT_EQ(
        callOn(QDBusConnection::sessionBus(), IMKServer::serviceName(name), QStringLiteral("PeerAddress"), {}, &asked),
        QStringLiteral("ok"));
    m_peer = QStringLiteral("jx-door-test-%1").arg(QCoreApplication::applicationPid());
    m_address = asked.toString();
    m_direct = QDBusConnection::connectToPeer(m_address, m_peer);
    ASSERT_TRUE(m_direct.isConnected());
    // A round trip: the connection has authenticated before a test holds
    // this thread, which serves the door (and closes a connection still
    // authenticating after IMKServer::kHandshakeMs), building a large call.
    ASSERT_EQ(callOn(m_direct, QString(), QStringLiteral("PeerAddress"), {}), QStringLiteral("ok"));
  }
  void TearDown() override {
    ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
    QDBusConnection::disconnectFromPeer(m_peer);
  }

  // Runs `test` once on the session bus and once on the direct connection.
  template <typename Test>
  void onBothTransports(Test test) {
    test("bus", QDBusConnection::sessionBus(), IMKServer::serviceName(name));
    test("direct", m_direct, QString());
  }

  // A call run to its answer, waited for up to 60 s: "ok", or the error's name.
  static QString call(const QDBusConnection& connection, const QString& service, const char* member,
                      const QVariantList& args, QVariant* value = nullptr) {
    return callOn(connection, service, QLatin1String(member), args, value, 60000);
  }

  static QVariantMap key(quint16 keyCode, const QString& chars) {
    return IMKKeyEvent{IMKKeyEvent::kKeyDown, keyCode, 0, chars, chars}.toMap();
  }

  QString m_peer, m_address;
  QDBusConnection m_direct{QString()};
};

// A key whose client state holds 200,000 entries (5 MB) is refused on both
// transports before it reaches the input method, and typing goes on on the
// same session.
TEST_F(JXInputDoorTest, AKeyPastTheDoorsLimitsIsRefusedAndTypingGoesOn) {
  JX_RUN_IN_A_NEW_PROCESS();
  onBothTransports([&](const char* transport, const QDBusConnection& connection, const QString& service) {
    QVariant session;
    ASSERT_EQ(call(connection, service, "Open", {}, &session), QStringLiteral("ok")) << transport;
    const QVariantMap state = IMKClientState().toMap();
    ASSERT_EQ(call(connection, service, "Activate", {session, state}), QStringLiteral("ok")) << transport;
    QVariantMap swollen = state;
    for (int i = 0; i < 200000; ++i) swollen.insert(QStringLiteral("clientState%1").arg(i, 7, 10, QLatin1Char('0')), i);
    EXPECT_EQ(call(connection, service, "HandleEvent", {session, key(45, QStringLiteral("n")), swollen}),
              QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"))
        << transport;
    QVariant handled;
    EXPECT_EQ(call(connection, service, "HandleEvent", {session, key(45, QStringLiteral("n")), state}, &handled),
              QStringLiteral("ok"))
        << transport;
    EXPECT_TRUE(handled.toBool()) << transport;
    EXPECT_EQ(ConversionEngine::sharedConversionEngine().currentEngine()->rawInput(), QStringLiteral("n")) << transport;
    EXPECT_EQ(call(connection, service, "HandleEvent", {session, key(53, QStringLiteral("\x1b")), state}),
              QStringLiteral("ok"));
    EXPECT_EQ(call(connection, service, "Close", {session}), QStringLiteral("ok"));
  });
}

// Control+Shift+F whose flags come as a 64-bit unsigned integer (as a
// client may send them) switches to traditional characters on both
// transports, and back.
TEST_F(JXInputDoorTest, FlagsOfAnyIntegerTypeAreRead) {
  JX_RUN_IN_A_NEW_PROCESS();
  onBothTransports([&](const char* transport, const QDBusConnection& connection, const QString& service) {
    QVariant session;
    ASSERT_EQ(call(connection, service, "Open", {}, &session), QStringLiteral("ok")) << transport;
    const QVariantMap state = IMKClientState().toMap();
    ASSERT_EQ(call(connection, service, "Activate", {session, state}), QStringLiteral("ok")) << transport;
    QVariantMap hotKey = key(3, QStringLiteral("F"));
    hotKey.insert(QStringLiteral("flags"),
                  QVariant::fromValue(qulonglong(IMKKeyEvent::kControl | IMKKeyEvent::kShift)));
    for (const bool traditional : {true, false}) {
      QVariant handled;
      ASSERT_EQ(call(connection, service, "HandleEvent", {session, hotKey, state}, &handled), QStringLiteral("ok"))
          << transport;
      EXPECT_TRUE(handled.toBool()) << transport;
      if (traditional) {
        EXPECT_EQ(JXShownHummingState(), 3) << transport;
      }
    }
    EXPECT_EQ(call(connection, service, "Close", {session}), QStringLiteral("ok"));
  });
}

// This process's resident memory, in kilobytes.
long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A direct connection that writes 20,000 calls for the input menu (about
// 1.4 KB of answer each) and never reads the answers is no longer read
// once its bound is reached: the input method reads no more of it than its
// bounds on calls in flight and unread answers let it (some 300 calls,
// however long it runs), its memory stays within a few megabytes (it grew
// by 100-150 MB when every call was read and answered), and the keys a
// client's session types meanwhile on another connection are taken, each
// begun before the deadline the session sends, however loaded the machine
// (a few milliseconds on an idle one, seconds on a loaded one; before the
// bound they waited 5-13 s behind the flood's calls), and after it closes.
TEST_F(JXInputDoorTest, AConnectionThatNeverReadsIsHeldToItsBound) {
  JX_RUN_IN_A_NEW_PROCESS();
  struct : IMKClientSink {
    void setMarkedText(const QString&, IMKRange, IMKRange) override {}
    void insertText(const QString&, IMKRange) override {}
    void showCandidates(const QStringList&, int) override {}
  } sink;
  IMKClientSession typist(sink, m_direct);
  std::optional<bool> opened;
  typist.open([&](bool ok) { opened = ok; });
  ASSERT_TRUE(jxqt::spinUntil([&] { return opened.has_value(); }, 60000) && *opened);
  typist.activate();
  // The time a key took to be taken; -1 when it was not (the session
  // answers it by the end of its wait, itself if the input method has not).
  auto typeKey = [&](quint16 code, const QString& chars) -> qint64 {
    QElapsedTimer clock;
    clock.start();
    std::optional<bool> handled;
    typist.handleEvent(IMKKeyEvent{IMKKeyEvent::kKeyDown, code, 0, chars, chars}, [&](bool h) { handled = h; });
    if (!jxqt::spinUntil([&] { return handled.has_value(); }, typist.keyWaitMs + 30000) || !*handled) return -1;
    return clock.elapsed();
  };
  ASSERT_GE(typeKey(45, QStringLiteral("n")), 0);
  ASSERT_GE(typeKey(53, QStringLiteral("\x1b")), 0);
  const long before = residentKb();

  constexpr int kCalls = 20000;
  IMKRawFlood flood(QFile::encodeName(m_address.mid(10)).toStdString(), kCalls, 20);
  ASSERT_TRUE(jxqt::spinUntil([&] { return flood.state() != IMKRawFlood::kOpening; }, 30000));
  ASSERT_EQ(flood.state(), IMKRawFlood::kWriting);
  long peak = before;
  qint64 slowest = 0;
  int keys = 0;
  QElapsedTimer clock;
  clock.start();
  while (!flood.done() && clock.elapsed() < 8000) {
    for (const auto& [code, chars] : {std::pair{45, QStringLiteral("n")}, std::pair{53, QStringLiteral("\x1b")}}) {
      const qint64 took = typeKey(quint16(code), chars);
      ASSERT_GE(took, 0) << "key " << keys;
      slowest = std::max(slowest, took);
      ++keys;
    }
    peak = std::max(peak, residentKb());
  }
  const int sent = flood.sent();
  const int bound = flood.readBound(IMKServer::kMaxCallsInFlight, IMKServer::kMaxUnreadAnswerBytes);
  std::printf(
      "[ measured ] %d of %d calls written (at most %d read: answers of %zu bytes); %d keys, the slowest in "
      "%lld ms; %ld KB -> %ld KB\n",
      sent, kCalls, bound, flood.answerBytes(), keys, static_cast<long long>(slowest), before, peak);
  EXPECT_LT(sent, kCalls) << "every call of a connection that reads nothing was read";
  EXPECT_LE(sent, bound) << "a connection that reads nothing was read past its bounds";
  if (!kIMKUnderSanitizers) {
    EXPECT_LT(peak - before, 32 * 1024) << "KB";
  }
  flood.close();
  EXPECT_GE(typeKey(45, QStringLiteral("n")), 0);
  EXPECT_GE(typeKey(53, QStringLiteral("\x1b")), 0);
}

}  // namespace
