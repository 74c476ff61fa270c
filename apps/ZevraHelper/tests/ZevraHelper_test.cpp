#include "apps/ZevraHelper/ZVTools.h"
#include "common/ZVBundleInfo.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXFolders.h"
#include "platform/JXInputSources.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXLoopbackHttpServer.h"
#include "platform/tests/JXQtTestApp.h"

#include <jx_build_config.h>
#include "testsupport/jx_test_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kJX = QStringLiteral("com.kelvane.inputmethod.JXInput");
const QString kJXMode = QStringLiteral("com.kelvane.inputmethod.JXInput.JXPinyin");
const QString kZevra = QStringLiteral("com.zevra.inputmethod.zevra");
const QString kZevraMode = QStringLiteral("com.zevra.inputmethod.zevra.pinyin");

struct HelperRun {
  int exitCode = -1;
  QByteArray out;
};

HelperRun runHelper(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(JX_ZEVRA_HELPER), args);
  if (!p.waitForStarted() || !p.waitForFinished(60000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

void setAddresses(const QVariantMap& addresses) {
  ASSERT_TRUE(JXPropertyList::writeFile(JXAddresses::filePath(), addresses));
}

QString makeFile(const QString& name, qint64 size) {
  const QString path = QString::fromStdString(jxtest::MakeTempDir("send")) + QLatin1Char('/') + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(QByteArray(size, 'x'));
  return path;
}

QByteArray headOf(const QByteArray& request) { return request.left(request.indexOf("\r\n\r\n") + 2); }
QByteArray bodyOf(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

// Both kinds against the loopback server: the request line, the headers,
// the body byte for byte, and what happens to the file.
TEST(ZevraHelperSend, UploadsEachKindAsItsEndpointExpects) {
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  setAddresses({{QStringLiteral("usageUpload"), server.url()}, {QStringLiteral("crashUpload"), server.url() + "/"}});
  const QString uuid = GetUUID();
  ASSERT_TRUE(uuid.isEmpty() || QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{32}$")).match(uuid).hasMatch());

  struct Case {
    const char* kind;
    QByteArray requestLine;
    const char* field;
    const char* fileName;
    bool userAgent;
    bool kept;
  } cases[] = {
      {"dbg", "POST /usage3.php?h=" + uuid.toLatin1() + "&v=" JX_FULL_VERSION "&r=0000 HTTP/1.1\r\n", "file",
       "uxlog3.txt", true, false},
      {"crash", "POST /recv_p2pcrash.php?software=macime HTTP/1.1\r\n", "report", "crashreport.zip", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString path = makeFile(QStringLiteral("log"), 0);
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("line 1\r\n\x00\xfe", 10));
    }
    const qsizetype before = server.requests().size();
    const HelperRun r = runHelper({QStringLiteral("send"), path, QString::fromLatin1(c.kind)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("200"));
    ASSERT_EQ(server.requests().size(), before + 1);
    const QByteArray req = server.requests().last();
    EXPECT_TRUE(req.startsWith(c.requestLine)) << req.left(120).constData();
    EXPECT_TRUE(
        headOf(req).contains("\r\nContent-Type: multipart/form-data; "
                             "boundary=---------------------------14737809831466499882746641449\r\n"));
    EXPECT_EQ(headOf(req).contains("\r\nUser-Agent: mac_ime\r\n"), c.userAgent);
    const QByteArray expected = QByteArray("\r\n-----------------------------14737809831466499882746641449\r\n") +
                                "Content-Disposition: form-data; name=\"" + c.field + "\"; filename=\"" + c.fileName +
                                "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n" +
                                QByteArray("line 1\r\n\x00\xfe", 10) +
                                "\r\n-----------------------------14737809831466499882746641449--\r\n";
    EXPECT_EQ(bodyOf(req), expected);
    EXPECT_EQ(QFile::exists(path), c.kept);
  }
}

// The result numbers: what is printed, whether anything reached the
// server and whether the file is left.
TEST(ZevraHelperSend, ResultNumbersAndTheFileAfterwards) {
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  const QString live = server.url();
  const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(jxqt::LoopbackHttpServer::closedPort());
  enum FileKind { Regular, Missing, Folder };
  struct Case {
    const char* name;
    FileKind file;
    qint64 size;
    const char* kind;
    QString endpoint;
    int status;
    QByteArray out;
    bool reachesServer;
    bool kept;
  } cases[] = {
      {"largest accepted", Regular, 2097151, "dbg", live, 200, "200", true, false},
      {"one byte too large", Regular, 2097152, "dbg", live, 200, "-10001", false, false},
      {"empty", Regular, 0, "crash", live, 200, "-10001", false, false},
      {"missing", Missing, 0, "dbg", live, 200, "-10000", false, false},
      {"a folder", Folder, 0, "dbg", live, 200, "-10000", false, true},
      {"kind in capitals", Regular, 5, "DBG", live, 200, "-20000", false, true},
      {"no kind", Regular, 5, nullptr, live, 200, "-20000", false, true},
      {"empty endpoint", Regular, 5, "dbg", QString(), 200, "-20000", false, true},
      {"server error", Regular, 5, "dbg", live, 500, "500", true, false},
      {"crash answered 500", Regular, 5, "crash", live, 500, "500", true, true},
      {"closed port", Regular, 5, "dbg", closed, 200, "030000", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setAddresses({{QStringLiteral("usageUpload"), c.endpoint}, {QStringLiteral("crashUpload"), c.endpoint}});
    server.answer(c.status);
    QString path = makeFile(QStringLiteral("f"), c.size);
    if (c.file == Missing) {
      QFile::remove(path);
    } else if (c.file == Folder) {
      QFile::remove(path);
      ASSERT_TRUE(QDir().mkdir(path));
    }
    QStringList args{QStringLiteral("send"), path};
    if (c.kind) args << QString::fromLatin1(c.kind);
    const qsizetype before = server.requests().size();
    const HelperRun r = runHelper(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);  // and never a line break
    EXPECT_EQ(server.requests().size(), before + (c.reachesServer ? 1 : 0));
    EXPECT_EQ(QFileInfo::exists(path), c.kept);
  }
}

// A table of installed sources with JXInput's and the Zevra rows, but not
// the Zevra Wubi ones.
class ZevraHelperSources : public ::testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    const QString dir = QString::fromStdString(jxtest::MakeTempDir("table"));
    m_table = dir + QStringLiteral("/InputSources.plist");
    QVariantList rows;
    for (const auto& [id, kind, parent] :
         {std::tuple{kJX, JXInputSources::kKindInputMethod, QString()},
          std::tuple{kJXMode, JXInputSources::kKindInputMode, kJX},
          std::tuple{kZevra, JXInputSources::kKindInputMethod, QString()},
          std::tuple{kZevraMode, JXInputSources::kKindInputMode, kZevra},
          std::tuple{QStringLiteral("com.apple.keylayout.US"), JXInputSources::kKindKeyboardLayout, QString()}})
      rows << QVariantMap{
          {QStringLiteral("id"), id}, {QStringLiteral("kind"), kind}, {QStringLiteral("parent"), parent}};
    ASSERT_TRUE(JXPropertyList::writeFile(m_table, rows));
    JXInputSources::setInstalledSourcesPathForTesting(m_table);
  }
  void TearDown() override { JXInputSources::setInstalledSourcesPathForTesting({}); }

  static void clearRegistry() { QFile::remove(JXFolders::userConfig() + QStringLiteral("/inputSources.plist")); }

  QString m_table;
};

TEST_F(ZevraHelperSources, VerbsEnableAndSelectTheirRow) {
  struct Case {
    const char* verb;
    QStringList enabled;
    QString current;
    bool menuAdded;
  } cases[] = {
      {"useJX", {kJX}, kJXMode, true},   {"useZevra", {kZevra}, kZevraMode, true},
      {"selectNow", {kZevra}, {}, true}, {"useZevraWB", {}, {}, true},  // not installed: no source changes
      {"USEJX", {}, {}, false},                                         // verbs are compared byte for byte
      {"nothing", {}, {}, false},        {"", {}, {}, false},
  };
  const QString airport = QStringLiteral("/System/Library/CoreServices/Menu Extras/AirPort.menu");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    clearRegistry();
    ASSERT_TRUE(JXPropertyList::writeFile(ZVMenuBarPreferencePath(),
                                          QVariantMap{{QStringLiteral("menuExtras"), QStringList{airport}}}));
    ZVTools tools;
    bool keepRunning = true;
    EXPECT_TRUE(ZVRunVerb(tools, {QString::fromLatin1(c.verb)}, keepRunning).isEmpty());
    EXPECT_FALSE(keepRunning);
    EXPECT_EQ(JXInputSources::enabledSources(), c.enabled);
    EXPECT_EQ(JXInputSources::currentSource(), c.current);
    const auto menu = JXPropertyList::readDictionary(ZVMenuBarPreferencePath());
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->value(QStringLiteral("menuExtras")).toStringList().contains(kZVTextInputMenu), c.menuAdded);
  }
}

// Has this process handle, at the end of the scope, every notice it posted
// before: a waiter that comes later (the test's next run) would act on one
// still on its way as on a new notice. A notice posted before a round trip
// to the bus daemon reaches this process before the round trip's answer,
// and waits then among the process's pending events.
struct NoticesHandledAtTheEnd {
  NoticesHandledAtTheEnd() = default;
  NoticesHandledAtTheEnd(const NoticesHandledAtTheEnd&) = delete;
  NoticesHandledAtTheEnd& operator=(const NoticesHandledAtTheEnd&) = delete;
  ~NoticesHandledAtTheEnd() {
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    EXPECT_EQ(QDBusConnection::sessionBus().call(ping, QDBus::Block, 30000).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
};

// One test for the waiting verbs, in process and as the program: the
// notice is seen by every process on the bus, so two tests posting it side
// by side would act on each other, and a run of it hears none of the
// notices an earlier run posted (its waiters act on any).
TEST_F(ZevraHelperSources, WaitingVerbsActOnEachLogoutNotice) {
  // Made first, so that it ends after the waiters: what it handles reaches
  // none of them.
  const NoticesHandledAtTheEnd drained;
  clearRegistry();
  auto tools = std::make_unique<ZVTools>();
  bool keepRunning = false;
  ZVRunVerb(*tools, {QStringLiteral("select")}, keepRunning);
  EXPECT_TRUE(keepRunning);
  // A notice of another name selects nothing.
  JXDistributedNotificationCenter::defaultCenter().post({QStringLiteral("com.apple.logout"), {}, {}});
  int seen = 0;
  const int token = JXDistributedNotificationCenter::defaultCenter().addObserver(
      QStringLiteral("com.apple.logout"), [&](const JXNotification&) { ++seen; });
  JXDistributedNotificationCenter::defaultCenter().post({QStringLiteral("com.apple.logout"), {}, {}});
  ASSERT_TRUE(jxqt::spinUntil([&] { return seen >= 1; }));
  JXDistributedNotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_TRUE(JXInputSources::currentSource().isEmpty());
  EXPECT_TRUE(JXInputSources::enabledSources().isEmpty());

  JXDistributedNotificationCenter::defaultCenter().post({ZVTools::kLogoutContinued, {}, {}});
  ASSERT_TRUE(jxqt::spinUntil([&] { return JXInputSources::currentSource() == kZevraMode; }));
  EXPECT_EQ(JXInputSources::enabledSources(), QStringList{kZevra});

  // The user switches away; the next notice selects again.
  ASSERT_TRUE(JXInputSources::enable(QStringLiteral("com.apple.keylayout.US")));
  ASSERT_TRUE(JXInputSources::select(QStringLiteral("com.apple.keylayout.US")));
  JXDistributedNotificationCenter::defaultCenter().post({ZVTools::kLogoutContinued, {}, {}});
  EXPECT_TRUE(jxqt::spinUntil([&] { return JXInputSources::currentSource() == kZevraMode; }));
  tools.reset();

  // The program: "selectJX" keeps running and selects JXInput's mode (from
  // the shipped table) once the notice arrives, printing nothing.
  JXInputSources::setInstalledSourcesPathForTesting({});
  clearRegistry();
  QProcess p;
  p.start(QStringLiteral(JX_ZEVRA_HELPER), {QStringLiteral("selectJX")});
  ASSERT_TRUE(p.waitForStarted());
  // The program may not be listening yet: post until it has acted (the
  // posts after the one it acted on are handled here at the test's end).
  auto& center = JXDistributedNotificationCenter::defaultCenter();
  QDeadlineTimer repost(0);
  const bool selected = jxqt::spinUntil([&] {
    if (repost.hasExpired()) {
      center.post({ZVTools::kLogoutContinued, {}, {}});
      repost.setRemainingTime(100);
    }
    return JXInputSources::currentSource() == kJXMode;
  });
  EXPECT_TRUE(selected);
  EXPECT_EQ(JXInputSources::enabledSources(), QStringList{kJX});
  EXPECT_EQ(p.state(), QProcess::Running);
  p.kill();
  p.waitForFinished();
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST(ZevraHelperMenu, InsertionIndex) {
  const QString a = QStringLiteral("/System/Library/CoreServices/Menu Extras/AirPort.menu");
  const QString b = QStringLiteral("/System/Library/CoreServices/Menu Extras/Battery.menu");
  struct Case {
    QStringList extras;
    std::optional<qsizetype> index;
  } cases[] = {
      {{a, b, kZVClockMenu, a}, 2},
      {{kZVClockMenu}, 0},
      {{a, b, a, b, a}, 3},
      {{a, b}, 0},
      {{a}, 0},
      {{}, 0},
      {{a, kZVTextInputMenu, kZVClockMenu}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZVInputMenuInsertionIndex(c.extras), c.index) << c.extras.join(',').toStdString();
}

TEST(ZevraHelperMenu, PreferenceFileGetsTheMenuOnce) {
  jxqt::app();
  // Starts without the file, whatever the helper runs before left.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString path = ZVMenuBarPreferencePath();
  ZVTools tools;
  // No file: nothing is written.
  tools.selectShowInputMenuInMenuBarNeedsReload(true);
  EXPECT_FALSE(QFile::exists(path));

  const QString airport = QStringLiteral("/System/Library/CoreServices/Menu Extras/AirPort.menu");
  ASSERT_TRUE(JXPropertyList::writeFile(
      path,
      QVariantMap{{QStringLiteral("menuExtras"), QStringList{airport, kZVClockMenu}}, {QStringLiteral("other"), 5}}));
  tools.selectShowInputMenuInMenuBarNeedsReload(true);
  auto dict = JXPropertyList::readDictionary(path);
  ASSERT_TRUE(dict.has_value());
  EXPECT_EQ(dict->value(QStringLiteral("menuExtras")).toStringList(),
            (QStringList{airport, kZVTextInputMenu, kZVClockMenu}));
  EXPECT_EQ(dict->value(QStringLiteral("other")).toInt(), 5);

  // Already there: the file's bytes stay as they are.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  tools.selectShowInputMenuInMenuBarNeedsReload(true);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
}

}  // namespace
