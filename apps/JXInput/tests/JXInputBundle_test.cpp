// The update hand-over in the real program: JXInput run from a temporary
// bundle (<bundle>/Contents as its install prefix) swaps in the newer
// Contents that the report names when SIGTERM ends it, never runs the
// switch program, and at its next start removes the old Contents.
#include "JXInputProcessRun.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A runnable Contents: the program and a link to the build's resources.
bool makeContents(const QString& contents) {
  const QString built = QStringLiteral(JX_INPUT_PROGRAM);
  const QString resources = QFileInfo(built).absolutePath() + QStringLiteral("/../share/jxinput");
  return QDir().mkpath(contents + QStringLiteral("/bin")) && QDir().mkpath(contents + QStringLiteral("/share")) &&
         QFile::copy(built, contents + QStringLiteral("/bin/JXInput")) &&
         QFile::link(QDir::cleanPath(resources), contents + QStringLiteral("/share/jxinput"));
}

TEST(JXInputBundleTest, SigtermSwapsInTheNewerContents) {
  jxqt::app();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bundle = dir.path() + QStringLiteral("/JXInput.app");
  ASSERT_TRUE(makeContents(bundle + QStringLiteral("/Contents")));
  const QString fresh = bundle + QStringLiteral("/Contents1.0.0.1");
  ASSERT_TRUE(makeContents(fresh));
  QFile marker(fresh + QStringLiteral("/fresh"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  const QString switchProgram = dir.path() + QStringLiteral("/switch");
  QFile sw(switchProgram);
  ASSERT_TRUE(sw.open(QIODevice::WriteOnly));
  sw.write("#!/bin/sh\ntouch \"$0.ran\"\n");
  sw.close();
  ASSERT_TRUE(JXPropertyList::writeFile(bundle + QStringLiteral("/Contents/report"),
                                        QVariantMap{{QStringLiteral("newContentsPath"), fresh},
                                                    {QStringLiteral("switchPath"), switchProgram},
                                                    {QStringLiteral("needNotify"), QStringLiteral("YES")}}));

  const QString name = QStringLiteral("JXInput_bundle_%1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(jxtest::runJXInputUntil(bundle + QStringLiteral("/Contents/bin/JXInput"), name));
  EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/Contents/fresh")));
  EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/.Contents/report")));
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_FALSE(QFileInfo::exists(switchProgram + QStringLiteral(".ran")));
  EXPECT_FALSE(QFileInfo(switchProgram).isExecutable());

  // The next start removes the old Contents (off the main thread).
  const QString old = bundle + QStringLiteral("/.Contents");
  EXPECT_TRUE(jxtest::runJXInputUntil(bundle + QStringLiteral("/Contents/bin/JXInput"), name,
                                      [&] { return !QFileInfo::exists(old); }));
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/Contents/fresh")));
}

}  // namespace
