#include "platform/JXProcess.h"
#include "JXQtTestApp.h"
#include "platform/JXProcessList.h"

#include "testsupport/jx_test_support.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(JXProcess, RunsWithAnArgumentVectorAndCapturesOutput) {
  jxqt::app();
  // Shell syntax in an argument stays plain text.
  auto r = JXProcess::run(QStringLiteral("/bin/echo"), {QStringLiteral("a b; echo $HOME `id`")});
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, QByteArray("a b; echo $HOME `id`\n"));

  auto err = JXProcess::run(QStringLiteral("/bin/ls"), {QStringLiteral("/no/such/path")});
  EXPECT_TRUE(err.finished);
  EXPECT_NE(err.exitCode, 0);
  EXPECT_FALSE(err.standardError.isEmpty());

  EXPECT_FALSE(JXProcess::run(QStringLiteral("/no/such/program"), {}).started);

  // A working folder: the program starts there; a missing one starts nothing.
  auto here = JXProcess::run(QStringLiteral("/bin/pwd"), {}, 30000, QStringLiteral("/usr/bin"));
  EXPECT_EQ(here.standardOutput, QByteArray("/usr/bin\n"));
  EXPECT_FALSE(JXProcess::run(QStringLiteral("/bin/pwd"), {}, 30000, QStringLiteral("/no/such/folder")).started);

  auto slow = JXProcess::run(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}, 200);
  EXPECT_TRUE(slow.started);
  EXPECT_FALSE(slow.finished);
}

TEST(JXProcessList, FindsAProgramByItsExecutableNotByMention) {
  jxqt::app();
  // A copy of sleep under a private folder, and a second process that only
  // mentions that path in its arguments. Its name is this process's own:
  // test processes running beside this one start copies of their own.
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("proc"));
  const QString name = QStringLiteral("ZevraTestService-%1").arg(QCoreApplication::applicationPid());
  const QString exe = dir + QLatin1Char('/') + name;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));

  QProcess mention;
  mention.start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), exe});
  ASSERT_TRUE(mention.waitForStarted());
  EXPECT_FALSE(JXProcessList::isRunningPath(exe));
  EXPECT_FALSE(JXProcessList::isRunningName(name));

  QProcess real;
  real.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(real.waitForStarted());
  EXPECT_TRUE(JXProcessList::isRunningPath(exe));
  EXPECT_TRUE(JXProcessList::isRunningName(name));
  EXPECT_FALSE(JXProcessList::isRunningPath(dir + QStringLiteral("/ZevraTest")));
  EXPECT_FALSE(JXProcessList::isRunningName(QStringLiteral("ZevraTest")));
  real.kill();
  real.waitForFinished();
  mention.kill();
  mention.waitForFinished();
  EXPECT_FALSE(JXProcessList::isRunningPath(exe));
}

}  // namespace
