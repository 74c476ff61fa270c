/*
 * Tests the uninstaller against temporary folders. The Cleaner fixture makes a temporary resources
 * folder and records each root-runner call and logind call. It answers alerts from a queue and
 * records the terminate status instead of ending the process. Before each Cleaner test, the user's
 * data and configuration folders are rebuilt with sample files, links to an outside folder and
 * unrelated preference files; the test then runs deleteJXInputApplication and checks what stays.
 * Free tests cover the root helper's path filter, its tree removal and framework-link cleanup on
 * temporary roots, the helper binary's refusal of arguments, and the link button's look.
 */
#include "apps/JXInputCleaner/AppDelegate.h"
#include "apps/JXInputCleaner/JXHyperLinkButton.h"
#include "apps/JXInputCleaner/JXRemoveTree.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXFolders.h"
#include "platform/JXPrivilegedRunner.h"
#include "platform/JXPropertyList.h"
#include "platform/JXSession.h"
#include "platform/tests/JXLoopbackHttpServer.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <jx_build_config.h>
#include "testsupport/jx_test_support.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Qt's platform without a display unless the run chose one: set before
// main, and so before any thread.
[[maybe_unused]] const bool kOffscreen =
    !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qputenv("QT_QPA_PLATFORM", "offscreen");

// The uninstaller's notice tells every input method on the bus to delete
// its user's data when it ends: these tests post on a bus of their own.
const bool kPrivateBus = jxtest::usePrivateSessionBus();

QString tempDir(const char* hint) { return QString::fromStdString(jxtest::MakeTempDir(hint)); }

// Parent folders are made first. The result is true only when the file opened and every byte was
// written.
bool writeFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One recorded call to the alert hook, kept in the order the alerts were shown.
struct Alert {
  QString message;
  QString info;
  QStringList buttons;
};

// The uninstaller with a temporary installation, a recording root runner,
// alerts answered from a list and the process's end recorded.
class Cleaner : public ::testing::Test {
 protected:
  // Each test runs in a process of its own, on fresh user folders: a
  // fresh install, so that a later test (or this one run again) starts
  // from the shipped files.
  jxtest::InANewProcess m_process;

  void SetUp() override {
    JX_SKIP_UNLESS_HERE(m_process);
    jxqt::guiApp();
    m_install = tempDir("install");
    ASSERT_TRUE(QDir().mkpath(m_install + QStringLiteral("/share/jxinput")));
    // Each call logs the program followed by its arguments, so a test can check that the helper
    // got none. The hook answers m_runnerStatus, which a case sets before it runs.
    JXPrivilegedRunner::setRunnerForTesting([this](const QString& program, const QStringList& args) {
      m_runs << (QStringList{program} + args);
      return m_runnerStatus;
    });
    // Calls are counted so that a test can check this path was never used.
    JXSession::setLogindForTesting([this] {
      ++m_logindCalls;
      return false;
    });
    AppDelegate::Environment env;
    env.installedResources = m_install + QStringLiteral("/share/jxinput");
    env.remover = m_install + QStringLiteral("/libexec/jxinput/JXInputRemover");
    env.isInputMethodRunning = [this] { return m_running; };
    // Answers are taken in order. Once the queue is empty, every alert answers 1, which is "否" for
    // the log-out question, so no test logs out unless it queues 0.
    env.alert = [this](const QString& m, const QString& i, const QStringList& b) {
      m_alerts.push_back({m, i, b});
      return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
    };
    // The status is recorded instead of exiting, so m_ended tells whether the uninstall reached
    // its end.
    env.terminate = [this](int status) { m_ended = status; };
    m_delegate = std::make_unique<AppDelegate>(env);

    // The user's data: the per-user folder with a link out of it, and the
    // preferences folder with the system's files beside another program's;
    // made afresh for each test (the program's tests share one home).
    for (const QString& folder : {JXFolders::userDataPath(), JXFolders::userConfigPath()})
      ASSERT_TRUE(QFileInfo(folder).isSymLink() ? QFile::remove(folder) : QDir(folder).removeRecursively());
    // The outside folder holds keep.txt, the target that every link made below must leave in
    // place.
    m_outside = tempDir("outside");
    ASSERT_TRUE(writeFile(m_outside + QStringLiteral("/keep.txt")));
    // The data folder gets a file plus a link to the outside folder. Removal must take the link
    // and leave the outside folder's contents.
    ASSERT_TRUE(writeFile(JXFolders::userData() + QStringLiteral("/usr/dict.bin")));
    ASSERT_TRUE(QFile::link(m_outside, JXFolders::userData() + QStringLiteral("/linked")));
    // com.kelvane.inputmethodX also starts with the prefix, so it is removed too. other.plist and
    // com.zevra.inputmethod.plist do not start with it and must stay.
    ASSERT_TRUE(writeFile(JXFolders::userConfig() + QStringLiteral("/com.kelvane.inputmethod.JXInput.plist")));
    ASSERT_TRUE(writeFile(JXFolders::userConfig() + QStringLiteral("/com.kelvane.inputmethodX")));
    // This preference entry is a link to keep.txt. It must go as a link while keep.txt stays.
    ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("/keep.txt"),
                            JXFolders::userConfig() + QStringLiteral("/com.kelvane.inputmethod.link")));
    ASSERT_TRUE(writeFile(JXFolders::userConfig() + QStringLiteral("/other.plist")));
    ASSERT_TRUE(writeFile(JXFolders::userConfig() + QStringLiteral("/com.zevra.inputmethod.plist")));
  }
  // Clears the hooks that SetUp installed.
  void TearDown() override {
    JXPrivilegedRunner::setRunnerForTesting({});
    JXSession::setLogindForTesting({});
  }

  // True while both sample files are present, that is, while the user's data has not been removed.
  bool userDataStays() const {
    return QFile::exists(dataPath(QStringLiteral("usr/dict.bin"))) &&
           QFile::exists(configPath(QStringLiteral("com.kelvane.inputmethod.JXInput.plist")));
  }
  // Reads XDG_DATA_HOME itself. An empty name gives the folder's path with a trailing slash.
  static QString dataPath(const QString& name) {
    const char* base = std::getenv("XDG_DATA_HOME");
    return QString::fromUtf8(base) + QStringLiteral("/JXInput/") + name;
  }
  static QString configPath(const QString& name) {
    const char* base = std::getenv("XDG_CONFIG_HOME");
    return QString::fromUtf8(base) + QStringLiteral("/JXInput/") + name;
  }

  // The "kJXNotifyDeleteUserInfo" notices this process saw: a marker posted
  // after the uninstall shows that everything before it has arrived.
  int deleteNoticesSeen(const std::function<void()>& action) {
    auto& center = JXDistributedNotificationCenter::defaultCenter();
    int notices = 0;
    bool marker = false;
    // Only notices with an empty object and empty user info are counted.
    const int a = center.addObserver(QStringLiteral("kJXNotifyDeleteUserInfo"), [&](const JXNotification& n) {
      if (n.object.isEmpty() && n.userInfo.isEmpty()) ++notices;
    });
    // The marker name carries the process id, so test processes that share the bus never see each
    // other's markers.
    const QString markerName = QStringLiteral("cleaner-test-marker-%1").arg(QCoreApplication::applicationPid());
    const int b = center.addObserver(markerName, [&](const JXNotification&) { marker = true; });
    action();
    center.post({markerName, {}, {}});
    // Spins the event loop until the marker arrives, and fails the expectation if it never does.
    EXPECT_TRUE(jxqt::spinUntil([&] { return marker; }));
    // The observers capture locals by reference, so they are removed before the function returns.
    center.removeObserver(a);
    center.removeObserver(b);
    return notices;
  }

  QString m_install;
  QString m_outside;
  // Status 0 means the helper removed everything. Tests set 1 for leftovers, or any other value
  // for a refused run.
  int m_runnerStatus = 0;
  bool m_running = false;
  QList<QStringList> m_runs;
  std::vector<Alert> m_alerts;
  QList<int> m_answers;
  // Empty until terminate is called.
  std::optional<int> m_ended;
  int m_logindCalls = 0;
  std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(Cleaner, NotInstalledShowsTheAlertAndRunsNothing) {
  // Once the resources folder is gone, the uninstall stops at its first check, after one alert.
  ASSERT_TRUE(QDir(m_install + QStringLiteral("/share/jxinput")).removeRecursively());
  m_delegate->deleteJXInputApplication();
  ASSERT_EQ(m_alerts.size(), 1u);
  EXPECT_EQ(m_alerts[0].message, QStringLiteral("提示"));
  EXPECT_EQ(m_alerts[0].info, QStringLiteral("您没有安装或已卸载JX输入法 for Mac！"));
  EXPECT_EQ(m_alerts[0].buttons, QStringList{QStringLiteral("是")});
  EXPECT_TRUE(m_runs.isEmpty());
  EXPECT_FALSE(m_ended.has_value());
  EXPECT_TRUE(userDataStays());
}

// What each choice removes, posts and ends with.
TEST_F(Cleaner, KeepRunningAndRefusedRunner) {
  // Each row gives the keep box, whether JXInput runs and the helper's status, followed by the
  // expected outcomes.
  struct Case {
    const char* name;
    bool keep;
    bool running;
    int runnerStatus;
    bool dataStays;
    int notices;
    bool ends;
  } cases[] = {
      {"keep data", true, false, 0, true, 0, true},
      {"keep data, JXInput running", true, true, 0, true, 0, true},
      {"JXInput running asks it", false, true, 0, true, 1, true},
      {"runner refused", false, false, 126, true, 0, false},
      {"remove as the user", false, false, 0, false, 0, true},  // last: the data goes
  };
  // The rows run in order on the same data. Only the last one removes it, so every earlier row
  // still finds the data in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_runs.clear();
    m_alerts.clear();
    m_ended.reset();
    m_running = c.running;
    // Status 126 is neither 0 nor 1, so the uninstall returns before touching user data: no
    // notice, no alert and no end.
    m_runnerStatus = c.runnerStatus;
    m_delegate->reserveCheckButton()->setChecked(c.keep);
    // The count includes any notice the action posted, because deleteNoticesSeen waits for its
    // marker first.
    const int notices = deleteNoticesSeen([&] { m_delegate->deleteJXInputApplication(); });
    // The root helper, with no argument at all.
    ASSERT_EQ(m_runs.size(), 1);
    EXPECT_EQ(m_runs[0], QStringList{m_install + QStringLiteral("/libexec/jxinput/JXInputRemover")});
    EXPECT_EQ(userDataStays(), c.dataStays);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(m_ended.has_value(), c.ends);
    // A run that ends shows exactly one alert, the log-out question. Nothing was left, and neither
    // top folder was a link, so there is no report.
    EXPECT_EQ(m_alerts.size(), c.ends ? 1u : 0u);
  }
  // Removed as the user: the per-user folder and the system's preference
  // files (a link among them as a link); other files and every link's
  // target stay.
  EXPECT_FALSE(QFileInfo::exists(dataPath(QString())));
  // isSymLink is used rather than exists, because exists follows the link to keep.txt, which
  // stays.
  EXPECT_FALSE(QFileInfo(configPath(QStringLiteral("com.kelvane.inputmethod.link"))).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(configPath(QStringLiteral("com.kelvane.inputmethodX"))));
  EXPECT_TRUE(QFileInfo::exists(configPath(QStringLiteral("other.plist"))));
  EXPECT_TRUE(QFileInfo::exists(configPath(QStringLiteral("com.zevra.inputmethod.plist"))));
  EXPECT_TRUE(QFileInfo::exists(m_outside + QStringLiteral("/keep.txt")));
}

// Removing the user's data makes nothing that was missing, removes a
// linked folder as a link in both places (its target and what is in it
// stay, and the user is told), and a removal that left something says so
// before the log-out question.
TEST_F(Cleaner, UserDataMakesNothingLosesLinksNotTargetsAndReportsWhatIsLeft) {
  // The base folders are read first so they can be made again at the end.
  const QString dataBase = QString::fromUtf8(std::getenv("XDG_DATA_HOME"));
  const QString configBase = QString::fromUtf8(std::getenv("XDG_CONFIG_HOME"));
  // chopped(1) drops the trailing slash that the empty name leaves.
  const QString data = dataPath(QString()).chopped(1), config = configPath(QString()).chopped(1);
  ASSERT_TRUE(QDir(m_outside).mkpath(QStringLiteral("data/usr")) && QDir(m_outside).mkpath(QStringLiteral("config")));
  ASSERT_TRUE(writeFile(m_outside + QStringLiteral("/data/usr/dict.bin")));
  ASSERT_TRUE(writeFile(m_outside + QStringLiteral("/config/com.kelvane.inputmethod.JXInput.plist")));
  m_delegate->reserveCheckButton()->setChecked(false);
  const auto uninstall = [&](int runnerStatus) {
    m_alerts.clear();
    m_ended.reset();
    m_runnerStatus = runnerStatus;
    m_delegate->deleteJXInputApplication();
  };
  const auto isLogOut = [](const Alert& a) { return a.message == QStringLiteral("注销"); };

  {
    SCOPED_TRACE("both folders are links");
    // Both user folders are replaced by links into the outside folder, which holds copies of the
    // data.
    ASSERT_TRUE(QDir(data).removeRecursively() && QDir(config).removeRecursively());
    ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("/data"), data));
    ASSERT_TRUE(QFile::link(m_outside + QStringLiteral("/config"), config));
    uninstall(0);
    EXPECT_FALSE(QFileInfo(data).isSymLink());
    EXPECT_FALSE(QFileInfo(config).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(m_outside + QStringLiteral("/data/usr/dict.bin")));
    EXPECT_TRUE(QFileInfo::exists(m_outside + QStringLiteral("/config/com.kelvane.inputmethod.JXInput.plist")));
    // Two alerts appear: the links report, titled 提示 because nothing was left, and then the
    // log-out question.
    ASSERT_EQ(m_alerts.size(), 2u);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("提示"));
    EXPECT_TRUE(m_alerts[0].info.contains(data) && m_alerts[0].info.contains(config)) << m_alerts[0].info.toStdString();
    EXPECT_TRUE(m_alerts[0].info.contains(m_outside + QStringLiteral("/data")));
    EXPECT_TRUE(isLogOut(m_alerts[1]));
  }
  {
    SCOPED_TRACE("nothing there");
    // With dataBase itself removed, the data folder's parent is missing too. Removing missing
    // paths succeeds and makes nothing, so only the log-out alert appears.
    ASSERT_TRUE(QDir(dataBase).removeRecursively() && QDir(config).removeRecursively());
    uninstall(0);
    EXPECT_FALSE(QFileInfo::exists(dataBase)) << "the data folder's parent is not made";
    EXPECT_FALSE(QFileInfo::exists(config)) << "nor the configuration folder";
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_TRUE(isLogOut(m_alerts[0]));
  }
  {
    SCOPED_TRACE("a tree too deep to remove, and the root helper left something");
    QString deep = data;
    // 300 nested levels exceed removeAt's limit of 256, so part of the tree stays and the data
    // folder is reported as left.
    for (int i = 0; i < 300; ++i) deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    // Status 1 means the helper ran but left something. The uninstall goes on, and the helper's
    // note and the leftover path both appear under the 卸载未完成 title.
    uninstall(1);
    // The uninstall still ends, with status 0, after a partial removal.
    EXPECT_EQ(m_ended, std::optional<int>(0));
    ASSERT_EQ(m_alerts.size(), 2u);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("卸载未完成"));
    EXPECT_TRUE(m_alerts[0].info.contains(QStringLiteral("部分已安装的文件未能删除")));
    EXPECT_TRUE(m_alerts[0].info.contains(data)) << m_alerts[0].info.toStdString();
    EXPECT_TRUE(isLogOut(m_alerts[1]));
  }
  // Qt removes the deep tree, and both base folders are made again.
  EXPECT_TRUE(QDir(data).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(dataBase) && QDir().mkpath(configBase));
}

// The links the desktop installer makes in IBus's and Fcitx 5's folders go
// when they point into the installation; a file or a link of someone else
// there stays.
TEST(JXInputRemover, RemovesTheFrameworkLinksIntoTheInstallation) {
  const std::string root = jxtest::MakeTempDir("root");
  // The install paths are absolute and are never made. Only the links that point at them are made
  // under root.
  const std::vector<std::string> paths{"/usr/local/share/jxinput", "/usr/local/share/ibus/component/jxinput.xml",
                                       "/usr/local/lib/fcitx5/libjxinput.so"};
  const std::string ibus = root + "/usr/share/ibus/component/jxinput.xml";
  const std::string arch = root + "/usr/lib/x86_64-linux-gnu/fcitx5/libjxinput.so";
  const std::string plain = root + "/usr/lib/fcitx5/libjxinput.so";
  const std::string other = root + "/usr/lib/aarch64-linux-gnu/fcitx5/libjxinput.so";
  // This link points at a file inside paths[0], so the inside check counts it as ours.
  const std::string inner = root + "/usr/lib/i386-linux-gnu/fcitx5/libjxinput.so";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/usr/share/ibus/component")));
  const auto link = [](const std::string& target, const std::string& at) {
    return QDir().mkpath(QFileInfo(QString::fromStdString(at)).absolutePath()) &&
           QFile::link(QString::fromStdString(target), QString::fromStdString(at));
  };
  ASSERT_TRUE(link(paths[1], ibus));
  ASSERT_TRUE(link(paths[2], arch));
  // This link points outside every listed path, so it is someone else's and stays.
  ASSERT_TRUE(link("/opt/another/libjxinput.so", plain));
  ASSERT_TRUE(link(paths[0] + "/lib/libjxinput.so", inner));
  // A regular file at a link location: lstat shows it is not a link, so it is skipped.
  ASSERT_TRUE(writeFile(QString::fromStdString(other)));

  // The per-architecture entries appear only because the test made those folders under
  // root/usr/lib.
  const std::vector<std::string> where = JXFrameworkLinkPaths(root);
  for (const std::string& p : {ibus, arch, plain, other, inner})
    EXPECT_NE(std::find(where.begin(), where.end(), p), where.end()) << p;
  EXPECT_TRUE(JXRemoveFrameworkLinks(where, paths));
  // The link targets do not exist, so exists() misses a dangling link and isSymLink catches it.
  const auto present = [](const std::string& p) {
    return QFileInfo(QString::fromStdString(p)).isSymLink() || QFileInfo::exists(QString::fromStdString(p));
  };
  EXPECT_FALSE(present(ibus));
  EXPECT_FALSE(present(arch));
  EXPECT_FALSE(present(inner));
  EXPECT_TRUE(present(plain)) << "someone else's link";
  EXPECT_TRUE(present(other)) << "a file, not a link";
}

// A stand-in session manager on the private bus, on a thread of its own so
// that it answers while the uninstaller waits for it on the main thread.
class StandInSessionManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
 public:
  // Returns a copy made under the lock, because Logout runs on the manager's thread.
  QList<quint32> calls() {
    QMutexLocker lock(&m_mutex);
    return m_calls;
  }
 public slots:
  // Exported as a D-Bus slot, it records each mode it is called with.
  void Logout(quint32 mode) {
    QMutexLocker lock(&m_mutex);
    m_calls << mode;
  }

 private:
  QMutex m_mutex;
  QList<quint32> m_calls;
};

TEST_F(Cleaner, PingbackThenLogOutOnlyWhenAsked) {
  jxqt::LoopbackHttpServer server;
  // The addresses file gets only the uninstallStats entry, pointing at the loopback server.
  ASSERT_TRUE(JXPropertyList::writeFile(JXAddresses::filePath(),
                                        QVariantMap{{QStringLiteral("uninstallStats"), server.url()}}));
  QThread thread;
  StandInSessionManager manager;
  manager.moveToThread(&thread);
  thread.start();
  // A name of this process's own, so that tests running side by side on the
  // bus never meet.
  const QString service = QStringLiteral("org.jxtest.SessionManager.p%1").arg(QCoreApplication::applicationPid());
  // JXSession calls this service name rather than its usual one.
  JXSession::setSessionManagerServiceForTesting(service);
  // A second connection, named standin, owns the service apart from the uninstaller's own
  // connection.
  QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin"));
  ASSERT_TRUE(
      own.registerObject(QStringLiteral("/org/gnome/SessionManager"), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(own.registerService(service));

  m_delegate->reserveCheckButton()->setChecked(true);
  for (int answer : {1, 0}) {  // "否", then "是"
    SCOPED_TRACE(answer);
    m_alerts.clear();
    m_ended.reset();
    // One answer for one alert: with the data kept and nothing left, the log-out question is the
    // only alert.
    m_answers = {answer};
    m_delegate->deleteJXInputApplication();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("注销"));
    EXPECT_EQ(m_alerts[0].info, QStringLiteral("为彻底删除JX输入法 for Mac，程序需要您注销系统，是否注销？"));
    EXPECT_EQ(m_alerts[0].buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    EXPECT_EQ(m_ended, std::optional<int>(0));
    // Only the 是 answer, 0, reaches Logout, which records mode 1.
    EXPECT_EQ(manager.calls(), answer == 0 ? QList<quint32>{1} : QList<quint32>{});
  }
  // The session manager answered, so the logind hook was never used.
  EXPECT_EQ(m_logindCalls, 0);

  // One pingback per uninstall, with the version read before the removal.
  ASSERT_TRUE(server.waitForRequests(2));
  for (const QByteArray& req : server.requests()) {
    EXPECT_TRUE(req.startsWith("GET /macjxuninstall.gif?sv=")) << req.constData();
    // Only the request line is checked, up to its first CRLF.
    const QByteArray line = req.left(req.indexOf("\r\n"));
    EXPECT_TRUE(line.contains("&md=") && line.contains("&h="));
    // v is the last query field, so the version comes right before the protocol.
    EXPECT_TRUE(line.endsWith("&v=" JX_SHORT_VERSION " HTTP/1.1")) << line.constData();
    EXPECT_TRUE(req.contains("\r\nUser-Agent: JX_Uninstall\r\n"));
  }
  // The version was read before the removal and is kept on the delegate.
  EXPECT_EQ(m_delegate->installedVersion(), QStringLiteral(JX_SHORT_VERSION));

  own.unregisterService(service);
  JXSession::setSessionManagerServiceForTesting({});
  own.unregisterObject(QStringLiteral("/org/gnome/SessionManager"));
  QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
  thread.quit();
  thread.wait();
  // Its thread has stopped, so the manager is moved back to this thread before it is destroyed.
  manager.moveToThread(QThread::currentThread());
}

// This test writes no addresses file, so the uninstallStats address is empty and the URL is empty
// too.
TEST_F(Cleaner, NoEndpointNoPingbackAndTheLinkLooksLikeOne) {
  EXPECT_TRUE(m_delegate->generateUninstallPingbackUrlStr().isEmpty());
  JXHyperLinkButton* link = m_delegate->feedBackButton();
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::ButtonText), QColor(Qt::blue));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperLinkButton, HoverUnderlinesAndKeepsTheColour) {
  jxqt::guiApp();
  HyperLinkButton link(QStringLiteral("链接"));
  EXPECT_FALSE(link.font().underline());
  // Entering underlines the link, and leaving removes the underline again.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&link, &enter);
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.palette().color(QPalette::ButtonText), QColor(Qt::blue));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&link, &leave);
  EXPECT_FALSE(link.font().underline());
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

// The root helper's removal on a temporary prefix.
TEST(JXInputRemover, RemovesOnlyTheInstallPathsAndNeverFollowsLinks) {
  // The prefix and the outside folder are separate temporary folders, so a link from one to the
  // other crosses out of the prefix.
  const std::string prefix = jxtest::MakeTempDir("prefix");
  const std::string outside = jxtest::MakeTempDir("elsewhere");
  ASSERT_TRUE(writeFile(QString::fromStdString(outside + "/precious")));
  const std::string res = prefix + "/share/jxinput";
  ASSERT_TRUE(writeFile(QString::fromStdString(res + "/Skins/a/skin.ini")));
  // Two links inside res, one to a folder and one to a file, must go as links while their targets
  // stay.
  ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(res + "/Skins/out")));
  ASSERT_TRUE(QFile::link(QString::fromStdString(outside + "/precious"), QString::fromStdString(res + "/file-link")));
  ASSERT_TRUE(writeFile(QString::fromStdString(prefix + "/bin/JXInput")));
  ASSERT_TRUE(writeFile(QString::fromStdString(prefix + "/bin/other-program")));
  // bin, share and lib are shared, so neither they nor any folder holding them may be removed.
  const std::vector<std::string> shared{prefix + "/bin", prefix + "/share", prefix + "/lib"};

  struct Case {
    std::string path;
    bool removable;
  } cases[] = {
      {res, true},
      {prefix + "/bin/JXInput", true},
      {prefix + "/share/ibus/component/jxinput.xml", true},
      {prefix, false},
      {prefix + "/bin", false},
      {prefix + "/share", false},
      {prefix + "/share/ibus", false},  // holds another install path
      {prefix + "/bin/../etc", false},
      {prefix + "/bin//JXInput", false},
      {prefix + "/bin/JXInput/", false},
      {"relative/bin/JXInput", false},
      {outside + "/precious", false},
  };
  std::vector<std::string> listed;
  for (const Case& c : cases) listed.push_back(c.path);
  // Every case path is in the listed set, so the containment check sees prefix/share/ibus holding
  // the jxinput.xml path.
  for (const Case& c : cases)
    EXPECT_EQ(JXIsRemovableInstallPath(c.path, prefix, listed, shared), c.removable) << c.path;

  // Only res and bin/JXInput are passed, so the cases that would be refused play no part in this
  // removal.
  EXPECT_TRUE(JXRemoveInstallPaths({res, prefix + "/bin/JXInput"}, prefix, shared));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(res)));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(prefix + "/bin/JXInput")));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(prefix + "/bin/other-program")));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(outside + "/precious")));
  // A refused path is skipped and reported.
  EXPECT_FALSE(JXRemoveInstallPaths({prefix + "/bin"}, prefix, shared));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(prefix + "/bin/other-program")));
}

TEST(JXInputRemover, RefusesAnyArgument) {
  // A path and an empty string both count as an argument: argc becomes 2, and the helper exits
  // with 2 before removing anything.
  for (const QStringList& args : {QStringList{QStringLiteral("/")}, QStringList{QString()}}) {
    QProcess p;
    p.start(QStringLiteral(JX_INPUT_REMOVER), args);
    // The test waits up to 30 seconds for the helper to exit.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
  }
}

}  // namespace

#include "JXInputCleaner_test.moc"
