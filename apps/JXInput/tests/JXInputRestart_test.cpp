// The program itself in its own process: a word committed before SIGTERM
// is learned, saved at the end and first for its pinyin after a restart; a
// hostile cell dictionary in the user's list does not stop it.
#include "JXInputTestClient.h"
#include "JXQtTestApp.h"
#include "ZVFolders.h"
#include "jx_zcel.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Starts JXInput serving `name` and waits until it says it is ready.
bool startProgram(QProcess& program, const QString& name) {
  program.setProgram(QStringLiteral(JX_INPUT_PROGRAM));
  program.setArguments({name});
  program.start();
  if (!program.waitForStarted(10000)) return false;
  QByteArray out;
  const bool ready = jxqt::spinUntil(
      [&] {
        out += program.readAllStandardOutput();
        return out.contains("ready\n") || program.state() != QProcess::Running;
      },
      30000);
  return ready && program.state() == QProcess::Running;
}

// Types `pinyin` into a fresh session and returns the first page.
QStringList pageFor(const char* pinyin, JXInputTestClient& client) {
  if (!client.open() || !client.activate() || !client.type(pinyin)) return {};
  return client.lastPage();
}

TEST(JXInputRestartTest, WordCommittedBeforeSigtermIsFirstAfterRestart) {
  jxqt::app();
  const QString name = QStringLiteral("JXInput_restart_%1").arg(QCoreApplication::applicationPid());
  QString chosen;
  {
    QProcess program;
    ASSERT_TRUE(startProgram(program, name));
    JXInputTestClient client(name);
    const QStringList page = pageFor("shishi", client);
    ASSERT_GE(page.size(), 3);
    // A whole-input word that is not already first.
    qsizetype pick = -1;
    for (qsizetype i = 1; i < page.size() && pick < 0; ++i)
      if (page[i].size() == 2) pick = i;
    ASSERT_GT(pick, 0) << page.join(QLatin1Char(' ')).toStdString();
    chosen = page[pick];
    ASSERT_TRUE(client.type(QByteArray::number(pick + 1).constData()));
    ASSERT_EQ(client.committed, chosen);
    program.terminate();  // SIGTERM
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
  QProcess program;
  ASSERT_TRUE(startProgram(program, name));
  JXInputTestClient client(name);
  EXPECT_EQ(pageFor("shishi", client).value(0), chosen);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(30000));
}

// Listed dictionaries whose headers announce more words than their files
// hold, with ruzu_ext.bin missing: the first key rebuilds the extension
// dictionary without them and the program goes on converting.
TEST(JXInputRestartTest, ListedDictionaryWithImpossibleCountsDoesNotStopTheProgram) {
  jxqt::app();
  const QString folder = GetUserImPath();
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/scd")));
  auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  };
  auto bytes = [](const std::vector<unsigned char>& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
  };
  ASSERT_TRUE(write(QStringLiteral("scd/L9.zcel"), bytes(jxtest::ZcelWithCounts(u"L9", 0x7FFFFFFF, 0))));
  ASSERT_TRUE(write(QStringLiteral("scd/L8.zcel"), bytes(jxtest::ZcelWithCounts(u"L8", 0x7FFFFFFF, 0x7FFFFFFF))));
  ASSERT_TRUE(write(QStringLiteral("scdlist.ini"),
                    QByteArrayLiteral("[scdlist]\r\nversion=2\r\n\r\n[scd0]\r\nid=L9\r\n\r\n[scd1]\r\nid=L8\r\n")));
  QFile::remove(folder + QStringLiteral("/ruzu_ext.bin"));

  const QString name = QStringLiteral("JXInput_cell_%1").arg(QCoreApplication::applicationPid());
  QProcess program;
  ASSERT_TRUE(startProgram(program, name));
  JXInputTestClient client(name);
  EXPECT_FALSE(pageFor("nihao", client).isEmpty());
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ruzu_ext.bin")));
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

}  // namespace
