// A damaged user dictionary at start-up: the engine sets it aside and loads
// a copy in its place, and the report of what it loaded shows in the status
// toast (started in process as the program starts, a GUI application drawn
// offscreen).
#include "JXInputMain.h"
#include "JXInputProcessRun.h"
#include "JXInputTestClient.h"
#include "JXQtGuiTestApp.h"
#include "StatusToast.h"
#include "ZVFolders.h"
#include "ZevraInputController.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "jx_test_support.h"

namespace JXInputDamagedDict_test {
namespace {

const QByteArray kDamaged(4096, 'Z');

// Starts JXInput serving `name` and waits until it is ready.
bool startProgram(QProcess& program, const QString& name) {
  return jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Starts the input method in process, types a letter (the engine checks its
// dictionaries as it converts) and waits for the toast's report.
QString reportShown(const QString& name) {
  std::unique_ptr<IMKServer> server = JXInputStartUp(name);
  if (!server) return QStringLiteral("(no start)");
  JXInputTestClient client(name);
  if (!client.open() || !client.activate() || !client.type("a")) return QStringLiteral("(no typing)");
  StatusToast* toast = nullptr;
  jxqt::spinUntil(
      [&] {
        toast = ZevraInputController::toast();
        return toast != nullptr && toast->isVisible() && toast->tipView()->title().contains(u"无效");
      },
      10000);
  return toast != nullptr && toast->isVisible() ? toast->tipView()->title() : QString();
}

TEST(JXInputDamagedDictTest, TheCopyLoadedInPlaceOfADamagedDictionaryShowsInTheToast) {
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString data = GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin");
  // A whole dictionary, saved by the program at its end after a word was
  // chosen.
  {
    QProcess program;
    const QString name = QStringLiteral("JXInput_dict_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(startProgram(program, name));
    JXInputTestClient client(name);
    ASSERT_TRUE(client.open() && client.activate() && client.type("shishi2"));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  ASSERT_TRUE(QFile::exists(data));
  // The synchronisation's backup is the whole file; the file itself is
  // damaged.
  ASSERT_TRUE(QFile::copy(data, data + QStringLiteral(".bak")));
  ASSERT_TRUE(writeFile(data, kDamaged));

  const QString report = reportShown(QStringLiteral("JXInput_dict_in_%1").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(report.contains(QStringLiteral("已载入备份"))) << report.toStdString();
  // It names the damaged file and the copy loaded.
  EXPECT_TRUE(report.contains(QStringLiteral("/ruzu_usr_v1.bin无效"))) << report.toStdString();
  EXPECT_TRUE(report.endsWith(QStringLiteral("/ruzu_usr_v1.bin.bak"))) << report.toStdString();
}

TEST(JXInputDamagedDictTest, ADamagedDictionaryWithoutCopiesIsReportedInTheToast) {
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString data = GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin");
  ASSERT_TRUE(writeFile(data, kDamaged));
  const QString report = reportShown(QStringLiteral("JXInput_dict_none_%1").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(report.contains(QStringLiteral("没有可读的备份"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("/ruzu_usr_v1.bin无效"))) << report.toStdString();
}

}  // namespace

}  // namespace JXInputDamagedDict_test
