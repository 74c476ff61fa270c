#include "common/ZVPrograms.h"

#include "testsupport/jx_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The checks are given names of the test's own: an agent or a preferences
// program of the system running on the machine (another test's, a user's)
// must not change the answers.
TEST(ZVPrograms, ServiceCheckFindsTheProgramNotAMention) {
  static int argc = 1;
  static char name[] = "common_tests";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const QString program = QStringLiteral("ZevraService-test-%1").arg(QCoreApplication::applicationPid());
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("agent"));
  const QString exe = dir + QLatin1Char('/') + program;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_FALSE(isZevraServiceProcessExit(program));

  QProcess mention;
  mention.start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), exe});
  ASSERT_TRUE(mention.waitForStarted());
  EXPECT_FALSE(isZevraServiceProcessExit(program));

  QProcess agent;
  agent.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(agent.waitForStarted());
  EXPECT_TRUE(isZevraServiceProcessExit(program));
  // The preferences check asks for the programs folder's file exactly: a
  // program of that name elsewhere is not it.
  EXPECT_FALSE(isZevraPreferenceProessExist(program));
  agent.kill();
  mention.kill();
  agent.waitForFinished();
  mention.waitForFinished();
}

}  // namespace
