// The program itself: started windowless it waits for a request, and the
// delegate's default end of the program leaves the main loop with status 0.
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "common/ZVPreferenceLauncher.h"
#include "common/ZVPrograms.h"

#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zvpref;

namespace {

// The preferences window's panes seed the per-user symbol list when they
// load it: a sign, seen from outside, that the window opened.
bool windowOpened() { return QFile::exists(preftest::userFile(QStringLiteral("symbolSubsitute.plist"))); }

TEST(JXInputPreferenceProgram, WaitsWithoutAWindowUntilARequestComes) {
  preftest::BusLock lock;
  preftest::BusSpy spy;
  for (const char* args : {"", "-psn_0_1"}) {
    QFile::remove(preftest::userFile(QStringLiteral("symbolSubsitute.plist")));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(JX_PREFERENCE_PROGRAM),
                  *args ? QStringList{QString::fromLatin1(args)} : QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    // Wait until it listens: its answer to a change request is not needed,
    // only that a request posted now reaches it.
    ASSERT_TRUE(
        jxqt::spinUntil([&] { return isZevraPreferenceProessExist() || program.state() != QProcess::Running; }));
    ASSERT_TRUE(spy.settle());
    EXPECT_EQ(program.state(), QProcess::Running) << args;
    EXPECT_FALSE(windowOpened()) << args;

    QVariantMap request = ZevraPreferenceAppDelegate::defaultPreferences();
    request.remove(kCurrentFont);
    request.insert(kXibName, kPreferencesWindow);
    // The program may still be starting its bus connection: repeat the
    // request (a second one for an open window opens nothing) until the
    // window is there.
    EXPECT_TRUE(jxqt::spinUntil(
        [&] {
          JXDistributedNotificationCenter::defaultCenter().post({kLoadXib, {}, request});
          return jxqt::spinUntil(windowOpened, 200);
        },
        20000))
        << args;
    EXPECT_EQ(program.state(), QProcess::Running) << args;
    program.kill();
    program.waitForFinished(10000);
  }
}

TEST(JXInputPreferenceProgram, TheLastWindowClosingEndsTheMainLoopWithStatusZero) {
  preftest::BusLock lock;
  jxqt::guiApp();
  ZevraPreferenceAppDelegate delegate;  // the program's own end
  delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference"), QStringLiteral("-ZVPreferences")});
  delegate.loadXib(kAboutWindow, {});
  int stillRunning = -1;
  QTimer::singleShot(0, [&] {
    delegate.window(kAboutWindow)->close();
    // Closing one of two windows does not end the program.
    QTimer::singleShot(0, [&] {
      stillRunning = 1;
      delegate.window(kPreferencesWindow)->close();
    });
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(stillRunning, 1);
}

}  // namespace
