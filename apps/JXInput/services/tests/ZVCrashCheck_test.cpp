// The crash check over a fixture reports folder: which report is chosen,
// its stamped copy, the helper's argument vector, the record that keeps a
// report from being sent twice, and the ping.
#include "apps/JXInput/services/ZVCrashCheck.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVPrograms.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXLoopbackHttpServer.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct Launch {
  QString program;
  QStringList arguments;
};

class CrashCheckTest : public testing::Test {
 protected:
  // Order matters here: the reports folder is emptied, the install date is set ten days back, and
  // the launcher is replaced by a recorder that returns true. No helper process runs, and each
  // test can inspect what would have been started.
  void SetUp() override {
    jxqt::app();
    m_now = QDateTime::currentDateTime();
    QDir(ZVCrashCheck::reportsFolder()).removeRecursively();
    ZVCrashCheck::setInstallDateForTesting(m_now.addDays(-10));
    ZVCrashCheck::setLauncherForTesting([this](const QString& program, const QStringList& arguments) {
      m_launches.push_back({program, arguments});
      return true;
    });
    // The sender stored here is the one the ping test expects as app=org.example.editor. The
    // second test clears it to show that nothing is sent without it.
    ZVStatistician::setPubDataValue(QStringLiteral("org.example.editor"), QStringLiteral("lastSender"));
    // No report sent yet: a stamp an earlier test or start left would hold
    // this test's reports back.
    ZVStatistician::setPubDataValue(QString(), QStringLiteral("JXInputlastCrash"));
    // Waits for the writes above to land, so the check reads these values and not ones from an
    // earlier test.
    ZVStatistician::waitForBackgroundWrites();
  }
  // Restores the real launcher and install date, so later tests do not inherit this fixture's
  // recorder or its date.
  void TearDown() override {
    ZVCrashCheck::setLauncherForTesting(nullptr);
    ZVCrashCheck::setInstallDateForTesting(QDateTime());
  }
  // Writes text at a path relative to the reports folder, creating any subfolders, then backdates
  // its modification time to modified. It returns the full path.
  QString report(const QString& relative, const QDateTime& modified, const QByteArray& text = "crash text\n") {
    const QString path = ZVCrashCheck::reportsFolder() + QLatin1Char('/') + relative;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Without the flush, buffered bytes written at close would move the modification time past the
    // value set next.
    EXPECT_TRUE(f.flush());  // the write's own date comes first
    EXPECT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    return path;
  }

  QDateTime m_now;
  std::vector<Launch> m_launches;
};

// Only JXInput_b qualifies as the newest. JXInput_old (-20 days) is before the install date (-10),
// and JXInput_e is after now. Other_c belongs to another program, and JXInput_d lacks .crash.
// JXInput_a (-5 days) is older than b (-1 day). Finding b in deep/ shows that subfolders are
// searched.
TEST_F(CrashCheckTest, SendsTheNewestReportOnceStamped) {
  report(QStringLiteral("JXInput_old.crash"), m_now.addDays(-20));  // before the installation
  report(QStringLiteral("JXInput_a.crash"), m_now.addDays(-5));
  report(QStringLiteral("deep/JXInput_b.crash"), m_now.addDays(-1), "the report\n");
  report(QStringLiteral("Other_c.crash"), m_now.addSecs(-3600));  // another program
  report(QStringLiteral("JXInput_d.log"), m_now.addSecs(-3600));  // not a crash report
  report(QStringLiteral("JXInput_e.crash"), m_now.addDays(1));    // dated after now

  const QString sent = ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput"));
  // The stamped copy keeps the report's file name but sits directly in the cross-process folder,
  // without the deep/ subfolder.
  const QString stamped = JXFolders::crossProcess() + QStringLiteral("/JXInput_b.crash");
  EXPECT_EQ(sent.toStdString(), stamped.toStdString());
  ASSERT_EQ(m_launches.size(), 1u);
  EXPECT_EQ(m_launches[0].program, ZVProgramPath(QStringLiteral("ZevraHelper")));
  // The helper must receive exactly send, the stamped path and crash, in that order.
  EXPECT_EQ(
      m_launches[0].arguments.join(QLatin1Char(' ')).toStdString(),
      QStringList({QStringLiteral("send"), stamped, QStringLiteral("crash")}).join(QLatin1Char(' ')).toStdString());
  QFile copy(stamped);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The copy starts with three header lines whose values are aligned by padding, followed by the
  // report's text unchanged.
  const QString expected = QStringLiteral("Full Version:    %1\nHardware Model:  %2\nUUID:            %3\nthe report\n")
                               .arg(GetInputMethodVersion().value_or(QString()), GetHardwareModel(), GetUUID());
  EXPECT_EQ(QString::fromUtf8(copy.readAll()), expected);
  // Neither the group nor others may read the stamped copy.
  EXPECT_EQ(QFileInfo(stamped).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
  const QDateTime stored =
      ZVStatistician::getPubDataByKey(QStringLiteral("JXInputlastCrash")).value_or(QVariant()).toDateTime();
  // The stored stamp is the sent report's own date, one day back, compared to the second, not the
  // time of sending.
  EXPECT_EQ(stored.toSecsSinceEpoch(), m_now.addDays(-1).toSecsSinceEpoch());

  // A second run sends nothing new; a newer report is sent then.
  EXPECT_TRUE(ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput")).isEmpty());
  EXPECT_EQ(m_launches.size(), 1u);
  // A report one minute old is newer than the stamp (-1 day), so it is sent and the launcher runs
  // a second time.
  report(QStringLiteral("JXInput_f.crash"), m_now.addSecs(-60));
  EXPECT_TRUE(
      ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput")).endsWith(QStringLiteral("/JXInput_f.crash")));
  EXPECT_EQ(m_launches.size(), 2u);
}

// The threshold is the later of the install date and the stored stamp. With -10 days against -30
// days, the report at -20 days is still skipped.
TEST_F(CrashCheckTest, NothingIsSentBeforeTheInstallationOrWithoutASender) {
  report(QStringLiteral("JXInput_old.crash"), m_now.addDays(-20));
  // A stored date before the installation does not lower the threshold.
  ZVStatistician::setPubDataValue(m_now.addDays(-30), QStringLiteral("JXInputlastCrash"));
  ZVStatistician::waitForBackgroundWrites();
  EXPECT_TRUE(ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput")).isEmpty());
  EXPECT_TRUE(m_launches.empty());

  report(QStringLiteral("JXInput_new.crash"), m_now.addDays(-1));
  // The report at -1 day passes the date threshold, so only the empty sender keeps it from being
  // sent.
  ZVStatistician::setPubDataValue(QString(), QStringLiteral("lastSender"));
  ZVStatistician::waitForBackgroundWrites();
  EXPECT_TRUE(ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput")).isEmpty());
  EXPECT_TRUE(m_launches.empty());
}

TEST_F(CrashCheckTest, PingsTheConfiguredAddress) {
  jxqt::LoopbackHttpServer server;
  server.answer(200);
  ASSERT_TRUE(
      JXPropertyList::writeFile(JXAddresses::filePath(), QVariantMap{{QStringLiteral("crashPing"), server.url()}}));
  report(QStringLiteral("JXInput_a.crash"), m_now.addDays(-1));
  ASSERT_FALSE(ZVCrashCheck::checkCrashReportNow(QStringLiteral("JXInput")).isEmpty());
  ASSERT_EQ(server.requests().size(), 1);
  // Keeps only the request line, cut at its first carriage return.
  const QByteArray line = server.requests()[0].left(server.requests()[0].indexOf('\r'));
  // The trailing space after src=mac must be followed by the HTTP version, which proves the query
  // ends there.
  const QByteArray expected = "GET /crash.gif?h=" + GetUUID().toUtf8() + "&r=" + GetQuDao().toUtf8() +
                              "&v=" + GetInputMethodVersion().value_or(QString()).toUtf8() +
                              "&app=org.example.editor&ime=JXInput&src=mac ";
  EXPECT_TRUE(line.startsWith(expected)) << line.toStdString();
}

// An unreadable report goes out as it is.
TEST_F(CrashCheckTest, UnreadableReportIsSentUnstamped) {
  const QString path = report(QStringLiteral("JXInput_a.crash"), m_now.addDays(-1));
  // A path that cannot be read comes back unchanged, with no stamped copy made.
  EXPECT_EQ(ZVCrashCheck::markDeviceInfo(path + QStringLiteral(".missing")), path + QStringLiteral(".missing"));
}

}  // namespace
