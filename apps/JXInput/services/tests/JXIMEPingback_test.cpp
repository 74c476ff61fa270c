// The reports to the service against a loopback server: the install report
// and its marker, the daily report's query, its once-a-day record and
// retries, the reply's version notice, and silence without an address.
#include "apps/JXInput/services/JXIMEPingback.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXBundle.h"
#include "platform/JXMachineInfo.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXLoopbackHttpServer.h"
#include "platform/tests/JXQtTestApp.h"
#include "platform/window/JXScheduler.h"

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace JXIMEPingback_test {
namespace {

void configure(const QString& address) {
  QVariantMap addresses;
  if (!address.isEmpty()) addresses.insert(QStringLiteral("pingback"), address);
  ASSERT_TRUE(JXPropertyList::writeFile(JXAddresses::filePath(), addresses));
}

void plantMarker() {
  const QString marker = JXIMEPingback::installMarkerPath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The request line's target: "/path?query".
QString target(const QByteArray& request) {
  const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
  return words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
}

TEST(JXIMEPingback, InstallReportRemovesTheMarkerOnlyAfterA2xx) {
  // It drives the program's one pingback, whose timer and records live for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  struct Case {
    const char* name;
    bool marker;
    int status;  // 0: nothing listens
    bool markerAfter;
    int requests;
  };
  const Case cases[] = {
      {"no marker", false, 200, false, 0}, {"200", true, 200, false, 1}, {"204", true, 204, false, 1},
      {"404", true, 404, true, 1},         {"500", true, 500, true, 1},  {"no answer", true, 0, true, 0},
  };
  qsizetype seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(JXIMEPingback::installMarkerPath());
    if (c.marker) plantMarker();
    configure(c.status == 0 ? QStringLiteral("http://127.0.0.1:%1").arg(jxqt::LoopbackHttpServer::closedPort())
                            : server.url());
    server.answer(c.status == 0 ? 200 : c.status);
    EXPECT_EQ(JXIMEPingback::sharedInstance().sendInstallPingbackNow(), !c.markerAfter && c.marker);
    EXPECT_EQ(QFileInfo::exists(JXIMEPingback::installMarkerPath()), c.markerAfter);
    const QList<QByteArray> requests = server.requests();
    EXPECT_EQ(requests.size() - seen, c.requests);
    for (qsizetype i = seen; i < requests.size(); ++i) {
      const QString expected =
          QStringLiteral("/macjxinstall.gif?h=%1&v=%2").arg(GetUUID(), GetInputMethodVersion().value_or(QString()));
      EXPECT_EQ(target(requests[i]), expected);
      EXPECT_TRUE(requests[i].startsWith("GET "));
    }
    seen = requests.size();
  }
  EXPECT_EQ(GetUUID().size(), 32);
}

TEST(JXIMEPingback, DailyReportOncePerAnsweredDay) {
  // It drives the program's one pingback, whose timer and records live for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  configure(server.url());
  JXManualScheduler scheduler;
  JXScheduler::setMain(&scheduler);
  QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
  JXIMEPingback& pb = JXIMEPingback::sharedInstance();
  pb.setClockForTesting([&] { return now; });
  pb.setSynchronousForTesting(true);

  server.answer(500);
  pb.startPingbackAfter(0);
  scheduler.runPending();  // the first firing is at once
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_FALSE(QFileInfo::exists(JXIMEPingback::pingbackRecordPath())) << "a 500 records no day";

  // The query's keys in order, wc "0" without a count for yesterday.
  const QUrl url(target(server.requests()[0]));
  EXPECT_EQ(url.path(), QStringLiteral("/macjxversion.txt"));
  QStringList keys;
  for (const auto& [k, v] : QUrlQuery(url).queryItems()) keys << k;
  EXPECT_EQ(keys, (QStringList{"sv", "md", "h", "v", "wc", "imli"}));
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("wc")), QStringLiteral("0"));
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("h")), GetUUID());
  // The machine is named by the id derived for this application, never by
  // the machine id itself.
  const QString machine = JXMachineInfo::machineIdentifier();
  EXPECT_EQ(GetUUID(), JXMachineInfo::reportIdentifier());
  if (!machine.isEmpty()) {
    EXPECT_NE(QUrlQuery(url).queryItemValue(QStringLiteral("h")).toUpper(), machine);
    EXPECT_FALSE(server.requests()[0].toUpper().contains(machine.toLatin1()));
  }

  server.answer(200, "version=0.0.1\n");
  scheduler.advance(JXIMEPingback::kPingbackInterval);  // tried again after a failure
  ASSERT_EQ(server.requests().size(), 2);
  const auto record = JXPropertyList::readDictionary(JXIMEPingback::pingbackRecordPath());
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->value(QStringLiteral("lastPingBackDay")).toString(), QStringLiteral("2026-03-01"));

  scheduler.advance(3 * JXIMEPingback::kPingbackInterval);  // the same day: nothing
  EXPECT_EQ(server.requests().size(), 2);

  now = now.addDays(1);
  scheduler.advance(JXIMEPingback::kPingbackInterval);
  EXPECT_EQ(server.requests().size(), 3);
  scheduler.advance(JXIMEPingback::kPingbackInterval);
  EXPECT_EQ(server.requests().size(), 3);

  pb.stopTimer();
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  pb.setClockForTesting(nullptr);
  pb.setSynchronousForTesting(false);
  JXScheduler::setMain(nullptr);
}

// The timer's firing sends from another thread and reads the answer on the
// main thread.
TEST(JXIMEPingback, DailyAnswerIsReadOnTheMainThread) {
  // It drives the program's one pingback, whose timer and records live for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::app();
  jxqt::LoopbackHttpServer server;
  configure(server.url());
  server.answer(200, "version=999.0.0.0\n");
  JXIMEPingback::sharedInstance().sendPingback();
  EXPECT_TRUE(jxqt::spinUntil([] { return QFileInfo::exists(JXIMEPingback::pingbackRecordPath()); }));
  EXPECT_EQ(server.requests().size(), 1);
  ZVStatistician::waitForBackgroundWrites();
  EXPECT_EQ(ZVStatistician::getPubDataByKey(QStringLiteral("JXInputNewVersion")).value_or(QVariant()).toString(),
            QStringLiteral("YES"));
  JXIMEPingback::sharedInstance().sendPingback();  // answered today: nothing more
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(JXIMEPingback, DailyQueryCarriesYesterdaysCount) {
  // It drives the program's one pingback, whose timer and records live for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::app();
  ZVStatistician::sharedInstance().setValue(
      QVariantMap{{ZVStatistician::stringFromDate(QDate::currentDate().addDays(-1)), 42}}, QStringLiteral("wc"));
  EXPECT_EQ(JXIMEPingback::sharedInstance().dailyQuery().queryItemValue(QStringLiteral("wc")), QStringLiteral("42"));
}

TEST(JXIMEPingback, ReplyPairsAndNewVersion) {
  jxqt::app();
  const QVariantMap pairs = JXIMEPingback::pingbackDictWithData("a=1\nb=2=3 c\r\nd= a=4\n");
  EXPECT_EQ(pairs.value(QStringLiteral("a")).toString(), QStringLiteral("4"));  // a later key replaces
  EXPECT_EQ(pairs.value(QStringLiteral("b")).toString(), QStringLiteral("2"));
  EXPECT_EQ(pairs.value(QStringLiteral("d")).toString(), QString());
  EXPECT_FALSE(pairs.contains(QStringLiteral("c")));
  EXPECT_TRUE(JXIMEPingback::pingbackDictWithData("version=1\xff\xfe").isEmpty());  // not UTF-8

  const QString installed = GetInputMethodVersion().value_or(QString());
  ASSERT_FALSE(installed.isEmpty());
  struct Case {
    QString version;
    bool newer;
  };
  const Case cases[] = {
      {installed, false}, {QStringLiteral("999.4.0.1000"), true}, {QStringLiteral("0.1"), false}, {QString(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.toStdString());
    ZVStatistician::setPubDataValue(QStringLiteral("NO"), QStringLiteral("JXInputNewVersion"));
    ZVStatistician::waitForBackgroundWrites();
    const QVariantMap reply = c.version.isEmpty() ? QVariantMap{} : QVariantMap{{QStringLiteral("version"), c.version}};
    EXPECT_EQ(JXIMEPingback::checkIfHaveNewVersion(reply), c.newer);
    ZVStatistician::waitForBackgroundWrites();
    EXPECT_EQ(ZVStatistician::getPubDataByKey(QStringLiteral("ZevraInputNewVersion")).value_or(QVariant()).toString(),
              c.version);
    EXPECT_EQ(ZVStatistician::getPubDataByKey(QStringLiteral("JXInputNewVersion")).value_or(QVariant()).toString(),
              c.newer ? QStringLiteral("YES") : QStringLiteral("NO"));
  }
}

TEST(JXIMEPingback, NothingIsSentWithoutAnAddress) {
  // It drives the program's one pingback, whose timer and records live for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::app();
  plantMarker();
  for (bool emptyFile : {false, true}) {
    if (emptyFile) configure(QString());
    EXPECT_FALSE(JXIMEPingback::sharedInstance().sendInstallPingbackNow());
    EXPECT_FALSE(JXIMEPingback::sharedInstance().sendPingbackNow());
    EXPECT_TRUE(QFileInfo::exists(JXIMEPingback::installMarkerPath()));
    EXPECT_FALSE(QFileInfo::exists(JXIMEPingback::pingbackRecordPath()));
  }
}

}  // namespace

}  // namespace JXIMEPingback_test
