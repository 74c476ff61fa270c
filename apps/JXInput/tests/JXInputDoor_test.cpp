// The input method's door as another program reaches it, on both of its
// transports (the session bus and a direct connection at the address the
// door answers): what it refuses and what it reads.
#include "JXHummingTestSupport.h"
#include "JXInputSessionTest.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

namespace {

class JXInputDoorTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(startServer("door"));
    const QDBusMessage asked = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(IMKServer::serviceName(name), IMKServer::objectPath(),
                                       IMKServer::interfaceName(), QStringLiteral("PeerAddress")),
        QDBus::BlockWithGui);
    ASSERT_EQ(asked.type(), QDBusMessage::ReplyMessage) << asked.errorMessage().toStdString();
    m_peer = QStringLiteral("jx-door-test-%1").arg(QCoreApplication::applicationPid());
    m_direct = QDBusConnection::connectToPeer(asked.arguments().value(0).toString(), m_peer);
    ASSERT_TRUE(m_direct.isConnected());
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

  // A call run to its answer: "ok", or the error's name.
  static QString call(const QDBusConnection& connection, const QString& service, const char* member,
                      const QVariantList& args, QVariant* value = nullptr) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, IMKServer::objectPath(), IMKServer::interfaceName(),
                                                    QLatin1String(member));
    m.setArguments(args);
    const QDBusMessage r = connection.call(m, QDBus::BlockWithGui, 60000);
    if (r.type() == QDBusMessage::ErrorMessage) return r.errorName();
    if (value != nullptr) *value = r.arguments().value(0);
    return QStringLiteral("ok");
  }

  static QVariantMap key(quint16 keyCode, const QString& chars) {
    return IMKKeyEvent{IMKKeyEvent::kKeyDown, keyCode, 0, chars, chars}.toMap();
  }

  QString m_peer;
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

}  // namespace
