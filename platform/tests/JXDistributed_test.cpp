// Distributed notifications and objects between two real processes on the
// session bus (the test command runs ctest under a private bus).
#include "JXQtTestApp.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXDistributedObjectClient.h"
#include "platform/JXDistributedObjectServer.h"
#include "platform/JXPropertyList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kPeer = QStringLiteral(JX_PLATFORM_PEER);

// Tests run in parallel on one session bus: every name a test uses carries
// its process id, so no test sees another's notifications or servers, and a
// number of its own, so that a notice still on its way from an earlier test
// of the same process never reaches a later one's observer.
QString unique(const QString& name) {
  static int made = 0;
  return name + QStringLiteral(" #%1 %2").arg(QCoreApplication::applicationPid()).arg(++made);
}

// Starts the peer with `args` and waits for its "READY" line.
bool startPeer(QProcess& peer, const QStringList& args) {
  peer.start(kPeer, args);
  if (!peer.waitForStarted(10000)) return false;
  while (!peer.canReadLine())
    if (!peer.waitForReadyRead(10000)) return false;
  return peer.readLine().trimmed() == "READY";
}

// Names with dots, spaces and non-ASCII text travel unchanged.
const char* const kNames[] = {"kZevraNotifySetPreferencesToJX", "com.zevra.kInputSrouceRequest",
                              "a name with spaces.and dots", "通知 name"};

TEST(JXDistributedNotification, ReachesAnotherProcessWithNameAndPayload) {
  jxqt::app();
  for (const char* raw : kNames) {
    const QString name = unique(QString::fromUtf8(raw));
    QProcess peer;
    ASSERT_TRUE(startPeer(peer, {QStringLiteral("observe"), name})) << raw;
    ASSERT_TRUE(JXDistributedNotificationCenter::defaultCenter().post(
        {name, QStringLiteral("obj"), {{QStringLiteral("fontName"), QStringLiteral("PingFang SC 苹方")}}}));
    ASSERT_TRUE(peer.waitForFinished(15000)) << raw;
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(peer.readAllStandardOutput()).trimmed(),
              name + QStringLiteral("|obj|fontName=PingFang SC 苹方"))
        << raw;
  }
}

TEST(JXDistributedNotification, ArrivesFromAnotherProcessOnTheMainLoop) {
  jxqt::app();
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  ASSERT_TRUE(center.isConnected());
  std::vector<JXNotification> got;
  const QString name = unique(QStringLiteral("a name with spaces.and dots"));
  const QString unrelated = unique(QStringLiteral("unrelated"));
  const int token = center.addObserver(name, [&](const JXNotification& n) { got.push_back(n); });
  int others = 0;
  const int othersToken = center.addObserver(unrelated, [&](const JXNotification&) { ++others; });

  QProcess poster;
  poster.start(kPeer, {QStringLiteral("post"), name, QStringLiteral("o"), QStringLiteral("key"), QStringLiteral("值")});
  ASSERT_TRUE(jxqt::spinUntil([&] { return !got.empty(); }));
  poster.waitForFinished(5000);
  EXPECT_EQ(poster.exitCode(), 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].object, QStringLiteral("o"));
  EXPECT_EQ(got[0].userInfo.value(QStringLiteral("key")).toString(), QStringLiteral("值"));
  EXPECT_EQ(got[0].userInfo.value(QStringLiteral("n")).toLongLong(), 42);
  EXPECT_EQ(others, 0);

  // This process's own posts reach its observers too, through the bus.
  center.removeObserver(token);
  center.post({unrelated, {}, {}});
  EXPECT_TRUE(jxqt::spinUntil([&] { return others == 1; }));
  EXPECT_EQ(got.size(), 1u);
  center.removeObserver(othersToken);
}

TEST(JXDistributedObject, AbsentServerGivesNoProxyAndPresentOneAnswers) {
  jxqt::app();
  const QString name = unique(QStringLiteral("JX_TEST_SERVER"));
  EXPECT_FALSE(JXDistributedObjectClient::connect(name).has_value());

  QProcess server;
  ASSERT_TRUE(startPeer(server, {QStringLiteral("serve"), name}));
  auto proxy = JXDistributedObjectClient::connect(name);
  ASSERT_TRUE(proxy.has_value());
  EXPECT_EQ(proxy->call(QStringLiteral("echo"), {QStringLiteral("/皮肤/path")}).value_or(QVariant()).toString(),
            QStringLiteral("/皮肤/path"));
  EXPECT_EQ(proxy->call(QStringLiteral("add"), {2, 40}).value_or(QVariant()).toLongLong(), 42);
  auto none = proxy->call(QStringLiteral("nothing"));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->isValid());
  EXPECT_FALSE(proxy->call(QStringLiteral("noSuchOperation")).has_value());
  // An operation that cannot answer its call fails that call alone.
  EXPECT_FALSE(proxy->call(QStringLiteral("first")).has_value());
  EXPECT_EQ(proxy->call(QStringLiteral("first"), {7}).value_or(QVariant()).toLongLong(), 7);

  // A server that ended leaves a stale proxy whose calls fail.
  server.closeWriteChannel();
  ASSERT_TRUE(server.waitForFinished(10000));
  EXPECT_FALSE(proxy->call(QStringLiteral("echo"), {1}, 2000).has_value());
  EXPECT_FALSE(JXDistributedObjectClient::connect(name).has_value());
}

TEST(JXDistributedObject, SecondServerOfOneNameIsRefused) {
  jxqt::app();
  const QString name = unique(QStringLiteral("JX NOTIFY.twice"));
  JXDistributedObjectServer first(name);
  ASSERT_TRUE(first.vend());
  QProcess second;
  second.start(kPeer, {QStringLiteral("serve"), name});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 1);
}

TEST(JXDistributedObject, PeerCallsAServerOfThisProcess) {
  jxqt::app();
  const QString name = unique(QStringLiteral("JX_TEST_CALLED"));
  JXDistributedObjectServer server(name);
  server.addMethod(QStringLiteral("twice"), [](const QVariantList& a) {
    if (a.isEmpty() || a.front().typeId() != QMetaType::LongLong)
      throw JXDistributedObjectServer::CallFailed("needs an integer");
    return QVariant::fromValue(a.front().toLongLong() * 2);
  });
  ASSERT_TRUE(server.vend());
  // The call blocks the peer, not this process: its loop serves the call.
  auto run = [&](const QStringList& args) {
    QProcess peer;
    QEventLoop loop;
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    peer.start(kPeer, QStringList{QStringLiteral("call"), name} + args);
    if (peer.waitForStarted(10000)) loop.exec();
    return QString::fromUtf8(peer.readAllStandardOutput());
  };
  const QString ok = run({QStringLiteral("twice"), QString::fromUtf8(JXPropertyList::toXml(QVariantList{21}))});
  ASSERT_TRUE(ok.startsWith(QStringLiteral("OK\n"))) << ok.toStdString();
  auto answer = JXPropertyList::fromData(ok.mid(3).toUtf8());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->toList().value(0).toLongLong(), 42);
  // A failed call carries the bus error, with the operation's own reason.
  const struct {
    QStringList args;
    const char* error;
  } bad[] = {
      {{QStringLiteral("twice")}, "org.freedesktop.DBus.Error.InvalidArgs: needs an integer"},
      {{QStringLiteral("twice"), QString::fromUtf8(JXPropertyList::toXml(QVariantList{"x"}))},
       "org.freedesktop.DBus.Error.InvalidArgs: needs an integer"},
      {{QStringLiteral("unknown")}, "org.freedesktop.DBus.Error.UnknownMethod: unknown"},
  };
  for (const auto& c : bad)
    EXPECT_EQ(run(c.args), QStringLiteral("FAILED\n%1\n").arg(QLatin1String(c.error)))
        << c.args.join(QLatin1Char(' ')).toStdString();
}

// An XML property-list array of `values` booleans padded with blanks to
// exactly `bytes` bytes.
QByteArray xmlArrayOfSize(qsizetype values, qsizetype bytes) {
  const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
  const QByteArray tail = "</array></plist>";
  QByteArray body = QByteArray("<true/>").repeated(values);
  const qsizetype pad = bytes - head.size() - body.size() - tail.size();
  return pad < 0 ? QByteArray() : head + body + QByteArray(pad, ' ') + tail;
}

// A call's arguments are measured before they are parsed: past 1 MB or 4096
// values the caller gets a bus error and the operation does not run.
TEST(JXDistributedObject, ArgumentsOverOneMegabyteAreRefusedUnparsed) {
  jxqt::app();
  const QString name = unique(QStringLiteral("JX_TEST_CAPPED"));
  JXDistributedObjectServer server(name);
  int calls = 0;
  server.addMethod(QStringLiteral("count"), [&calls](const QVariantList& a) {
    ++calls;
    return QVariant::fromValue(qint64(a.size()));
  });
  ASSERT_TRUE(server.vend());
  const QString peerName = QStringLiteral("jx-capped-caller-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
  auto invoke = [&](const QByteArray& arguments) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        JXDistributedObjectServer::busName(name), JXDistributedObjectServer::objectPath(),
        JXDistributedObjectServer::interfaceName(), QStringLiteral("Invoke"));
    m << QStringLiteral("count") << arguments;
    QDBusPendingCallWatcher watcher(peer.asyncCall(m, 30000));
    EXPECT_TRUE(jxqt::spinUntil([&] { return watcher.isFinished(); }, 30000));
    const QDBusMessage r = watcher.reply();
    return r.type() == QDBusMessage::ErrorMessage ? r.errorName() : QStringLiteral("ok");
  };
  const qsizetype cap = 1024 * 1024;
  EXPECT_EQ(invoke(xmlArrayOfSize(1000, cap)), QStringLiteral("ok"));
  EXPECT_EQ(calls, 1);
  const QString refused = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
  EXPECT_EQ(invoke(xmlArrayOfSize(1000, cap + 1)), refused);
  EXPECT_EQ(invoke(xmlArrayOfSize(500000, 4 * cap)), refused);
  EXPECT_EQ(calls, 1);
  // Within the bytes, at most 4096 values (the array counted), which parse
  // in a few milliseconds where a megabyte of them takes hundreds.
  EXPECT_EQ(invoke(xmlArrayOfSize(4095, 4095 * 7 + 200)), QStringLiteral("ok"));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(invoke(xmlArrayOfSize(4096, 4096 * 7 + 200)), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  EXPECT_EQ(invoke(xmlArrayOfSize(148000, cap)), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  EXPECT_EQ(calls, 2);
  QDBusConnection::disconnectFromBus(peerName);
}

// So is a notice's user info: past 1 MB it is dropped unparsed, logged at
// most once, and so is one of more than 4096 values; the notices after them
// arrive. The centre does not post one past 1 MB.
TEST(JXDistributedNotification, UserInfoOverOneMegabyteIsDroppedUnparsed) {
  jxqt::app();
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  const QString name = unique(QStringLiteral("capped"));
  std::vector<JXNotification> got;
  const int token = center.addObserver(name, [&](const JXNotification& n) { got.push_back(n); });
  const qsizetype cap = 1024 * 1024;
  const QByteArray big = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>" +
                         QByteArray(cap, 'x') + "</string></dict></plist>";
  EXPECT_FALSE(center.post({name, QStringLiteral("big"), {{QStringLiteral("k"), QString(cap, QLatin1Char('x'))}}}));

  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
  const QString peerName = QStringLiteral("jx-capped-poster-%1").arg(QCoreApplication::applicationPid());
  QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peerName);
  auto send = [&](const QString& object, const QByteArray& payload) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/zevra/inputmethod/jx/Notifications"),
                                   QStringLiteral("com.zevra.inputmethod.jx.Notifications"), QStringLiteral("Posted"));
    signal << name << object << payload;
    ASSERT_TRUE(peer.send(signal));
  };
  send(QStringLiteral("over"), big);
  send(QStringLiteral("over again"), big);
  send(QStringLiteral("many values"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><array>" +
                                          QByteArray("<true/>").repeated(5000) + "</array></dict></plist>");
  send(QStringLiteral("small"), JXPropertyList::toXml(QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
  EXPECT_TRUE(jxqt::spinUntil([&] { return !got.empty(); }, 30000));
  qInstallMessageHandler(previous);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].object, QStringLiteral("small"));
  // Logged by the first such notice of the process, whichever test sent it.
  EXPECT_LE(warnings.filter(QStringLiteral("dropped")).size(), 1) << warnings.join(u'\n').toStdString();
  center.removeObserver(token);
  QDBusConnection::disconnectFromBus(peerName);
}

}  // namespace
