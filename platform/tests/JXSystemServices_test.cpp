#include "JXLoopbackHttpServer.h"
#include "JXQtTestApp.h"
#include "platform/JXAddresses.h"
#include "platform/JXFolders.h"
#include "platform/JXInputSources.h"
#include "platform/JXPrivilegedRunner.h"
#include "platform/JXProcessList.h"
#include "platform/JXPropertyList.h"
#include "platform/JXSession.h"
#include "platform/JXWebRequest.h"

#include "testsupport/jx_test_support.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray bodyOf(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

TEST(JXWebRequest, PostSendsTheRawBodyWithTheCallersHeaders) {
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  const QByteArray body("\r\n--b\r\nraw \x00\xff bytes\r\n--b--\r\n", 29);
  auto r = JXWebRequest::post(server.url(QStringLiteral("/up.php?a=1&b=2")), body,
                              {{"Content-Type", "multipart/form-data; boundary=b"}, {"User-Agent", "tester"}});
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(r.transportError);
  ASSERT_EQ(server.requests().size(), 1);
  const QByteArray req = server.requests()[0];
  EXPECT_TRUE(req.startsWith("POST /up.php?a=1&b=2 HTTP/1.1\r\n")) << req.constData();
  EXPECT_TRUE(req.contains("\r\nContent-Type: multipart/form-data; boundary=b\r\n"));
  EXPECT_TRUE(req.contains("\r\nUser-Agent: tester\r\n"));
  EXPECT_EQ(bodyOf(req), body);

  auto g = JXWebRequest::get(server.url(QStringLiteral("/g.gif")), {}, 5000, {{"User-Agent", "JX_Test"}});
  EXPECT_EQ(g.status, 200);
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_TRUE(server.requests()[1].contains("\r\nUser-Agent: JX_Test\r\n"));
}

// An error status is an answer; only a broken transfer is a transport error.
TEST(JXWebRequest, ErrorStatusIsAnAnswerAndAClosedPortIsNot) {
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  for (int status : {400, 404, 500, 503}) {
    server.answer(status, "no");
    auto r = JXWebRequest::post(server.url(QStringLiteral("/x")), "b", {});
    EXPECT_EQ(r.status, status);
    EXPECT_FALSE(r.transportError) << status;
  }
  const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(jxqt::LoopbackHttpServer::closedPort());
  auto r = JXWebRequest::post(closed, "b", {});
  EXPECT_TRUE(r.sent);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.transportError);
  EXPECT_FALSE(JXWebRequest::post(QString(), "b", {}).sent);
}

TEST(JXAddresses, NamedAddressesComeFromTheUsersFile) {
  jxqt::app();
  // The user's file is this test's: it starts without one and leaves none.
  JX_RUN_IN_A_NEW_PROCESS();                                                   // fresh user folders
  EXPECT_TRUE(JXAddresses::address(QStringLiteral("usageUpload")).isEmpty());  // no file
  ASSERT_TRUE(JXPropertyList::writeFile(JXAddresses::filePath(),
                                        QVariantMap{{QStringLiteral("usageUpload"), QStringLiteral(" http://h:1 \n")},
                                                    {QStringLiteral("crashUpload"), 7}}));
  EXPECT_EQ(JXAddresses::address(QStringLiteral("usageUpload")), QStringLiteral("http://h:1"));
  EXPECT_TRUE(JXAddresses::address(QStringLiteral("crashUpload")).isEmpty());  // not text
  EXPECT_TRUE(JXAddresses::address(QStringLiteral("supportSite")).isEmpty());  // absent
}

TEST(JXInputSources, InstalledTableAndSelectingAModeOfAnEnabledMethod) {
  jxqt::app();
  // The registry of enabled sources is this test's: none is enabled yet.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  // The shipped table holds the input method and its mode.
  const auto shipped = JXInputSources::installedSources();
  const QString jx = QStringLiteral("com.kelvane.inputmethod.JXInput");
  const QString mode = jx + QStringLiteral(".JXPinyin");
  ASSERT_GE(shipped.size(), 2);
  EXPECT_EQ(shipped[0].id, jx);
  EXPECT_EQ(shipped[1].parent, jx);
  EXPECT_EQ(shipped[1].localizedName, QStringLiteral("JX拼音"));

  // Rows without an id or of an unknown kind are skipped; icons resolve
  // against the table's folder.
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("sources"));
  const QString table = dir + QStringLiteral("/t.plist");
  ASSERT_TRUE(JXPropertyList::writeFile(
      table,
      QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                               {QStringLiteral("kind"), JXInputSources::kKindInputMethod},
                               {QStringLiteral("icon"), QStringLiteral("icons/a.png")}},
                   QVariantMap{{QStringLiteral("kind"), JXInputSources::kKindInputMethod}},
                   QVariantMap{{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("kind"), 3}},
                   QVariantMap{{QStringLiteral("id"), 5}, {QStringLiteral("kind"), JXInputSources::kKindInputMethod}},
                   QStringLiteral("not a row")}));
  const auto read = JXInputSources::installedSourcesFrom(table);
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0].iconPath, dir + QStringLiteral("/icons/a.png"));
  EXPECT_TRUE(JXInputSources::installedSourcesFrom(dir + QStringLiteral("/none.plist")).isEmpty());

  // A mode becomes current once its input method is enabled.
  EXPECT_FALSE(JXInputSources::select(mode));
  ASSERT_TRUE(JXInputSources::enable(jx));
  EXPECT_TRUE(JXInputSources::select(mode));
  EXPECT_EQ(JXInputSources::currentSource(), mode);
  EXPECT_FALSE(JXInputSources::select(QStringLiteral("com.apple.keylayout.US")));  // installed, not enabled
}

TEST(JXPrivilegedRunner, TheDoubleSeesTheArgumentVectorAndAnswersTheStatus) {
  jxqt::app();
  QStringList seen;
  JXPrivilegedRunner::setRunnerForTesting([&](const QString& program, const QStringList& args) {
    seen = QStringList{program} + args;
    return 126;
  });
  EXPECT_EQ(JXPrivilegedRunner::run(QStringLiteral("/opt/x/remover")), 126);
  EXPECT_EQ(seen, QStringList{QStringLiteral("/opt/x/remover")});
  JXPrivilegedRunner::setRunnerForTesting({});
  // A relative program is never handed to pkexec.
  EXPECT_NE(JXPrivilegedRunner::run(QStringLiteral("remover")), 0);
}

// A stand-in for the desktop's session manager on the private test bus.
class StandInSessionManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
 public:
  QList<quint32> calls;
 public slots:
  void Logout(quint32 mode) { calls << mode; }
};

TEST(JXSession, LogOutAsksTheSessionManagerElseLogind) {
  jxqt::app();
  int logindCalls = 0;
  JXSession::setLogindForTesting([&] {
    ++logindCalls;
    return false;
  });
  // A name of this process's own, so that tests running side by side on
  // the bus never meet.
  const QString service = QStringLiteral("org.jxtest.SessionManager.p%1").arg(QCoreApplication::applicationPid());
  JXSession::setSessionManagerServiceForTesting(service);
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  // No session manager on the bus: logind is asked; its refusal is the answer.
  EXPECT_FALSE(JXSession::logOut());
  EXPECT_EQ(logindCalls, 1);

  // A second connection owns the manager's name, so this process's calls
  // cross the bus as they would to a real manager.
  QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin"));
  StandInSessionManager manager;
  ASSERT_TRUE(
      own.registerObject(QStringLiteral("/org/gnome/SessionManager"), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(own.registerService(service));
  logindCalls = 0;
  bool answered = false;
  QThread* caller = QThread::create([&] { answered = JXSession::logOut(); });
  caller->start();
  ASSERT_TRUE(jxqt::spinUntil([&] { return caller->isFinished(); }));
  delete caller;
  EXPECT_TRUE(answered);
  EXPECT_EQ(manager.calls, QList<quint32>{1});
  EXPECT_EQ(logindCalls, 0);
  own.unregisterService(service);
  QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
  JXSession::setLogindForTesting({});
  JXSession::setSessionManagerServiceForTesting({});
}

// The uninstaller asks after removing the programs: a program whose
// executable is gone still counts as running.
TEST(JXProcessList, FindsAProgramWhoseExecutableWasRemoved) {
  jxqt::app();
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("gone"));
  const QString exe = dir + QStringLiteral("/JXInput");
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
  QProcess p;
  p.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(QFile::remove(exe));
  EXPECT_TRUE(JXProcessList::isRunningPath(exe));
  p.kill();
  p.waitForFinished();
  EXPECT_FALSE(JXProcessList::isRunningPath(exe));
}

}  // namespace

#include "JXSystemServices_test.moc"
