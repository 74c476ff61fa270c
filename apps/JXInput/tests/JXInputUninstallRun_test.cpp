// The uninstaller's notice reaching a running input method: when it then
// ends (SIGTERM), it saves what it learned and removes the user's data,
// never following a link out of the per-user folder. Without the notice
// the data stays.
#include "JXInputProcessRun.h"
#include "apps/JXInput/JXInputMain.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXDistributedObjectClient.h"
#include "platform/JXFolders.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The notice tells every input method on the bus to delete its user's
// data: these tests post on a bus of their own.
const bool kPrivateBus = jxtest::usePrivateSessionBus();

// Runs the program; with `notice`, posts the uninstaller's notice once it
// is ready and waits until a call made after it is answered (the program
// handles the bus's messages in order, so it has seen the notice).
bool runAndEnd(bool notice) {
  const QString name = QStringLiteral("JXInput_uninstall_%1").arg(QCoreApplication::applicationPid());
  bool posted = false;
  return jxtest::runJXInputUntil(QStringLiteral(JX_INPUT_PROGRAM), name, [&] {
    if (notice && !posted)
      posted = JXDistributedNotificationCenter::defaultCenter().post(
          JXNotification{QStringLiteral("kJXNotifyDeleteUserInfo"), QString(), {}});
    const auto server = JXDistributedObjectClient::connect(JXInputNotifyServerName(name));
    return server && server->call(QStringLiteral("preferencesInZevraInput")).has_value();
  });
}

TEST(JXInputUninstallRun, TheNoticeThenSigtermRemovesTheUsersDataButNotWhatItLinksTo) {
  ASSERT_TRUE(kPrivateBus);
  jxqt::app();
  const QString userData = JXFolders::userData();
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  QFile keep(outside.path() + QStringLiteral("/keep.txt"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  ASSERT_TRUE(QFile::link(outside.path(), userData + QStringLiteral("/outside")));

  ASSERT_TRUE(runAndEnd(false));
  EXPECT_TRUE(QFileInfo(userData).isDir()) << "no notice: the data stays";

  ASSERT_TRUE(runAndEnd(true));
  EXPECT_FALSE(QFileInfo::exists(userData));
  EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/keep.txt")));
}

}  // namespace
