// The custom phrases the input method seeds at its first start: the
// shipped phrases_user.ini goes to the engine's own file name, Phrases.ini,
// and its phrases are offered while typing.
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "apps/JXInput/JXInputMain.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

namespace {

TEST(JXInputPhraseSeedTest, AFreshUserFolderGetsTheShippedPhrasesUnderTheEnginesName) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString sync = ZVStatistician::getSynUserPath();
  const QString folder = sync.isEmpty() ? GetUserImPath() : sync + QLatin1Char('/');
  // Fresh as at a first start (an earlier test of this process may have
  // started the input method already).
  QFile::remove(folder + QStringLiteral("Phrases.ini"));
  const QString name = JXInputTestName("seed");
  const std::unique_ptr<IMKServer> server = JXInputStartUp(name);
  ASSERT_TRUE(server);
  EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Phrases.ini")).isFile());
  EXPECT_FALSE(QDir(folder).entryList(QDir::Files).contains(QStringLiteral("phrases.ini")));
  // "dh,1=电话" of the shipped file, offered first.
  JXInputTestClient client(name);
  ASSERT_TRUE(client.open());
  ASSERT_TRUE(client.activate());
  ASSERT_TRUE(client.type("dh"));
  const QStringList page = client.lastPage();
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(page.first(), QStringLiteral("电话")) << page.join(QLatin1Char('|')).toStdString();
}

}  // namespace
