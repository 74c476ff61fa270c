// The program itself in its own process: a word committed before SIGTERM,
// or before the daemon of its session bus ends (which ends the program as
// SIGTERM does), is learned, saved at the end and first for its pinyin
// after a restart; a
// word chosen before a SIGKILL survives once the timed save ran, and the
// chosen word never reaches the program's output; without a system table
// the program names the file and the reason (on both of its outputs), never
// says it is ready and ends non-zero; a hostile cell dictionary in the
// user's list does not stop it; a second program for a name one already
// serves says so and ends.
#include "JXInputProcessRun.h"
#include "JXInputTestClient.h"
#include "common/ZVFolders.h"
#include "platform/tests/JXQtTestApp.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/jx_zcel.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace JXInputRestart_test {
namespace {

// Starts JXInput serving `name` and waits until it is ready.
bool startProgram(QProcess& program, const QString& name, QByteArray* out = nullptr) {
  return jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name, out);
}

// The newest save of a user dictionary in the user folders of the test's
// process, a new one (JX_RUN_IN_A_NEW_PROCESS); an invalid time before the
// first.
QDateTime newestUserDictSave() {
  QDateTime newest;
  for (const char* folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    QDirIterator it(qEnvironmentVariable(folder), {QStringLiteral("ruzu_usr_v1.bin")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QDateTime t = QFileInfo(it.next()).lastModified();
      if (!newest.isValid() || t > newest) newest = t;
    }
  }
  return newest;
}

// Types `pinyin` into a fresh session and returns the first page.
QStringList pageFor(const char* pinyin, JXInputTestClient& client) {
  if (!client.open() || !client.activate() || !client.type(pinyin)) return {};
  return client.lastPage();
}

// The place of the first two-character word (a whole-input word for a
// two-syllable pinyin) that is not already first on the page; -1 when none.
qsizetype wholeWordNotFirst(const QStringList& page) {
  for (qsizetype i = 1; i < page.size(); ++i)
    if (page[i].size() == 2) return i;
  return -1;
}

// Starts the program again and expects `word` first for `pinyin`.
void expectFirstAfterRestart(const QString& name, const char* pinyin, const QString& word) {
  QProcess program;
  ASSERT_TRUE(startProgram(program, name));
  JXInputTestClient client(name);
  EXPECT_EQ(pageFor(pinyin, client).value(0), word);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(30000));
}

// Types `pinyin` and chooses the first whole-input word that is not first
// on the page; the word once committed, empty (a failure added) otherwise.
QString chooseWordNotFirst(const char* pinyin, JXInputTestClient& client) {
  const QStringList page = pageFor(pinyin, client);
  const qsizetype pick = wholeWordNotFirst(page);
  if (page.size() < 3 || pick <= 0) {
    ADD_FAILURE() << "no word to choose on the page: " << page.join(QLatin1Char(' ')).toStdString();
    return {};
  }
  if (!client.type(QByteArray::number(pick + 1).constData()) || client.committed != page[pick]) {
    ADD_FAILURE() << "choosing " << page[pick].toStdString() << " committed " << client.committed.toStdString();
    return {};
  }
  return page[pick];
}

TEST(JXInputRestartTest, WordCommittedBeforeSigtermIsFirstAfterRestart) {
  jxqt::app();
  // The program learns into user folders of this test's own: the words
  // other tests' programs learned stay out of its pages.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString name = QStringLiteral("JXInput_restart_%1").arg(QCoreApplication::applicationPid());
  QString chosen;
  {
    QProcess program;
    ASSERT_TRUE(startProgram(program, name));
    JXInputTestClient client(name);
    const QStringList page = pageFor("shishi", client);
    ASSERT_GE(page.size(), 3);
    const qsizetype pick = wholeWordNotFirst(page);
    ASSERT_GT(pick, 0) << page.join(QLatin1Char(' ')).toStdString();
    chosen = page[pick];
    ASSERT_TRUE(client.type(QByteArray::number(pick + 1).constData()));
    ASSERT_EQ(client.committed, chosen);
    program.terminate();  // SIGTERM
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
  expectFirstAfterRestart(name, "shishi", chosen);
}

// The end of the session (a logout) ends the program's session bus: the
// program then ends as on SIGTERM, with status 0, having saved the word
// chosen just before.
TEST(JXInputRestartTest, WordChosenBeforeItsSessionBusEndsIsFirstAfterRestart) {
  jxqt::app();
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString tag = QString::number(QCoreApplication::applicationPid());
  const QString name = QStringLiteral("JXInput_busend_") + tag;
  // The program's session bus: a daemon of the test's own, ended below.
  QProcess daemon;
  const QString address = jxqt::startBusDaemon(daemon);
  ASSERT_FALSE(address.isEmpty());
  QString chosen;
  {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    program.setProcessEnvironment(env);
    ASSERT_TRUE(startProgram(program, name));
    const QString clientBus = QStringLiteral("jx-busend-client-") + tag;
    {
      JXInputTestClient client(name, QDBusConnection::connectToBus(address, clientBus));
      chosen = chooseWordNotFirst("shishi", client);
    }
    QDBusConnection::disconnectFromBus(clientBus);
    ASSERT_FALSE(chosen.isEmpty());
    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(30000));
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program outlived its session bus";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
  expectFirstAfterRestart(name, "shishi", chosen);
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

TEST(JXInputRestartTest, WordChosenBeforeSigkillIsFirstOnceTheTimedSaveRan) {
  jxqt::app();
  // The program learns into user folders of this test's own: the words
  // other tests' programs learned stay out of its pages.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString name = QStringLiteral("JXInput_kill_%1").arg(QCoreApplication::applicationPid());
  // A pinyin of its own: the test before learned a word for "shishi" in the
  // same folders when the program runs whole.
  QString chosen;
  {
    QProcess program;
    QByteArray printed;
    ASSERT_TRUE(startProgram(program, name, &printed));
    JXInputTestClient client(name);
    const QStringList page = pageFor("shiyan", client);
    ASSERT_GE(page.size(), 3);
    const qsizetype pick = wholeWordNotFirst(page);
    ASSERT_GT(pick, 0) << page.join(QLatin1Char(' ')).toStdString();
    chosen = page[pick];
    const QDateTime before = newestUserDictSave();
    ASSERT_TRUE(client.type(QByteArray::number(pick + 1).constData()));
    ASSERT_EQ(client.committed, chosen);
    // The client stays active: only the timed save can keep the word.
    ASSERT_TRUE(jxqt::spinUntil(
        [&] {
          const QDateTime now = newestUserDictSave();
          return now.isValid() && (!before.isValid() || now > before);
        },
        30000))
        << "nothing was saved while the client stayed active";
    program.kill();  // SIGKILL
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    printed += program.readAllStandardOutput() + program.readAllStandardError();
    EXPECT_FALSE(printed.contains(chosen.toUtf8())) << "the chosen word was printed";
  }
  expectFirstAfterRestart(name, "shiyan", chosen);
}

TEST(JXInputRestartTest, WithoutAUsableSystemTableItNamesTheFileAndIsNeverReady) {
  jxqt::app();
  const QString resources =
      QFileInfo(QStringLiteral(JX_INPUT_PROGRAM)).absolutePath() + QStringLiteral("/../share/jxinput");
  ASSERT_TRUE(QFileInfo::exists(resources + QStringLiteral("/ruzu_hz.bin")));
  const struct {
    const char* file;
    bool removed;  // removed, or else replaced by a few zero bytes
    const char* reason;
  } cases[] = {
      {"ruzu_hz.bin", true, "missing"}, {"ruzu_py.bin", false, "refused"}, {"ruzu_core.bin", false, "refused"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The program finds its system data beside its own folder: a copy of it
    // beside a linked data folder that lacks or spoils one table.
    const QString root = QString::fromStdString(jxtest::MakeTempDir("broken_install"));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")) && QDir(root).mkpath(QStringLiteral("share")));
    const QString data = QString::fromStdString(jxtest::LinkFolder("data", resources.toStdString()));
    ASSERT_TRUE(QDir().rename(data, root + QStringLiteral("/share/jxinput")));
    const QString table = root + QStringLiteral("/share/jxinput/") + QLatin1String(c.file);
    ASSERT_TRUE(QFile::remove(table));
    if (!c.removed) {
      QFile spoiled(table);
      ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly));
      spoiled.write(QByteArray(16, '\0'));
    }
    const QString copy = root + QStringLiteral("/bin/JXInput");
    ASSERT_TRUE(QFile::copy(QStringLiteral(JX_INPUT_PROGRAM), copy));

    // Cross-process objects of its own, so no earlier run's tables are found.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString run = QString::fromStdString(jxtest::MakeRuntimeDir("run"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("TMPDIR"), run);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(copy);
    program.setArguments({QStringLiteral("JXInput_broken_%1_%2").arg(QCoreApplication::applicationPid()).arg(n++)});
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    if (!program.waitForFinished(60000)) {
      program.kill();
      program.waitForFinished(10000);
      ADD_FAILURE() << "the program served without its table";
      continue;
    }
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_FALSE(out.contains("ready")) << out.toStdString();
    EXPECT_TRUE(err.contains(QByteArray("share/jxinput/") + c.file)) << err.toStdString();
    EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
    // The engine's own line on standard output names them as well.
    const QByteArray failed = QStringLiteral("加载辞典失败: ").toUtf8();
    const qsizetype at = out.indexOf(failed);
    ASSERT_GE(at, 0) << out.toStdString();
    const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
    EXPECT_TRUE(line.contains(QByteArray("share/jxinput/") + c.file)) << line.toStdString();
    EXPECT_TRUE(line.contains(c.reason)) << line.toStdString();
  }
}

// A second program for a connection one already serves ends at once and
// says that another JXInput serves this session, not only that the name
// could not be served.
TEST(JXInputRestartTest, ASecondProgramSaysAnotherAlreadyServesTheSessionAndEnds) {
  jxqt::app();
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString name = QStringLiteral("JXInput_second_%1").arg(QCoreApplication::applicationPid());
  QProcess first;
  ASSERT_TRUE(startProgram(first, name));
  QProcess second;
  second.start(QStringLiteral(JX_INPUT_PROGRAM), {name});
  ASSERT_TRUE(second.waitForStarted(10000));
  const bool ended = second.waitForFinished(60000);
  if (!ended) {
    second.kill();
    second.waitForFinished(10000);
  }
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(30000));
  ASSERT_TRUE(ended) << "the second program kept running";
  const QByteArray out = second.readAllStandardOutput();
  const QByteArray err = second.readAllStandardError();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(second.exitCode(), 0);
  EXPECT_FALSE(out.contains("ready")) << out.toStdString();
  EXPECT_TRUE(err.contains("another JXInput already serves this session")) << err.toStdString();
  EXPECT_TRUE(err.contains(name.toUtf8())) << err.toStdString();
}

}  // namespace

}  // namespace JXInputRestart_test
