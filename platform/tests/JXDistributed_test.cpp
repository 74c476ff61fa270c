// Distributed notifications and objects between two real processes on the
// session bus (the test command runs ctest under a private bus).
#include "JXQtTestApp.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXDistributedObjectClient.h"
#include "platform/JXDistributedObjectServer.h"
#include "platform/JXPropertyList.h"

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

}  // namespace
