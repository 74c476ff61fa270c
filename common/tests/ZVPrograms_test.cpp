#include "ZVPrograms.h"

#include <jx_test_support.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(ZVPrograms, ServiceCheckFindsTheProgramNotAMention) {
  static int argc = 1;
  static char name[] = "common_tests";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("agent"));
  const QString exe = dir + QStringLiteral("/ZevraService");
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_FALSE(isZevraServiceProcessExit());

  QProcess mention;
  mention.start(QStringLiteral("/usr/bin/tail"), {QStringLiteral("-f"), exe});
  ASSERT_TRUE(mention.waitForStarted());
  EXPECT_FALSE(isZevraServiceProcessExit());

  QProcess agent;
  agent.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(agent.waitForStarted());
  EXPECT_TRUE(isZevraServiceProcessExit());
  EXPECT_FALSE(isZevraPreferenceProessExist());
  agent.kill();
  mention.kill();
  agent.waitForFinished();
  mention.waitForFinished();
}

}  // namespace
