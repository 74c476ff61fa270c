// The reports in the real program: with the install marker present, a run
// with the service's address sends the install report (the marker goes)
// and the day's report; a run without the address file sends nothing and
// leaves the marker.
#include "JXInputProcessRun.h"
#include "apps/JXInput/services/JXIMEPingback.h"
#include "platform/JXAddresses.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXLoopbackHttpServer.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace JXInputPingbackRun_test {
namespace {

bool runUntil(const std::function<bool()>& done) {
  return jxtest::runJXInputUntil(QStringLiteral(JX_INPUT_PROGRAM),
                                 QStringLiteral("JXInput_pingback_%1").arg(QCoreApplication::applicationPid()), done);
}

void plantMarker() {
  const QString marker = JXIMEPingback::installMarkerPath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(JXInputPingbackRun, SendsBothReportsOnlyWithTheAddress) {
  jxqt::app();
  // The day's record an earlier run left would keep this one from sending.
  QFile::remove(JXIMEPingback::pingbackRecordPath());
  plantMarker();
  QFile::remove(JXAddresses::filePath());
  ASSERT_TRUE(runUntil([] { return true; }));
  EXPECT_TRUE(QFileInfo::exists(JXIMEPingback::installMarkerPath()));
  EXPECT_FALSE(QFileInfo::exists(JXIMEPingback::pingbackRecordPath()));

  jxqt::LoopbackHttpServer server;
  server.answer(200, "version=0.1\n");
  ASSERT_TRUE(
      JXPropertyList::writeFile(JXAddresses::filePath(), QVariantMap{{QStringLiteral("pingback"), server.url()}}));
  ASSERT_TRUE(runUntil([&] {
    return !QFileInfo::exists(JXIMEPingback::installMarkerPath()) &&
           QFileInfo::exists(JXIMEPingback::pingbackRecordPath());
  }));
  const QList<QByteArray> requests = server.requests();
  ASSERT_EQ(requests.size(), 2);
  QStringList paths;
  for (const QByteArray& r : requests) paths << QString::fromLatin1(r.mid(4, r.indexOf('?') - 4));
  paths.sort();
  EXPECT_EQ(paths, (QStringList{QStringLiteral("/macjxinstall.gif"), QStringLiteral("/macjxversion.txt")}));
  QFile::remove(JXIMEPingback::pingbackRecordPath());
  QFile::remove(JXAddresses::filePath());
}

}  // namespace

}  // namespace JXInputPingbackRun_test
