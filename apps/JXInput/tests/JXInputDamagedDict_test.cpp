// A damaged user dictionary at start-up: the engine sets it aside and loads
// a copy in its place, and the report of what it loaded shows in the status
// toast (started in process as the program starts, a GUI application drawn
// offscreen).
#include "JXInputProcessRun.h"
#include "JXInputSessionTest.h"
#include "JXInputTestClient.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ZevraInputController.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "apps/JXInput/windows/tests/StatusToastFit.h"
#include "common/ZVFolders.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "testsupport/jx_engineFiles.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "testsupport/jx_test_support.h"

namespace JXInputDamagedDict_test {
namespace {

const QByteArray kDamaged(4096, 'Z');

// Starts JXInput serving `name` and waits until it is ready.
bool startProgram(QProcess& program, const QString& name) {
  return jxtest::startJXInput(program, QStringLiteral(JX_INPUT_PROGRAM), name);
}

// Starts the program under its own name, types `nihao` (the first key loads
// the dictionaries), checks a page came back and that SIGTERM ends it
// normally.
void servesAndEndsOnSigterm(const char* tag) {
  QProcess program;
  const QString name = JXInputTestName(tag);
  ASSERT_TRUE(startProgram(program, name));
  {
    JXInputTestClient client(name);
    ASSERT_TRUE(client.open() && client.activate());
    EXPECT_TRUE(client.type("nihao")) << "the program stopped answering";
    EXPECT_FALSE(client.lastPage().isEmpty());
    EXPECT_EQ(client.escape(), true);
  }
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Starts the input method in process, types a letter (the engine checks its
// dictionaries as it converts) and waits for the toast's report, one that
// holds `mark`.
QString reportShown(const QString& name, const QString& mark = QStringLiteral("无效")) {
  std::unique_ptr<IMKServer> server = JXInputStartUp(name);
  if (!server) return QStringLiteral("(no start)");
  JXInputTestClient client(name);
  if (!client.open() || !client.activate() || !client.type("a")) return QStringLiteral("(no typing)");
  StatusToast* toast = nullptr;
  jxqt::spinUntil(
      [&] {
        toast = ZevraInputController::toast();
        return toast != nullptr && toast->isVisible() && toast->tipView()->title().contains(mark);
      },
      10000);
  if (toast == nullptr || !toast->isVisible()) return QString();
  // The report is the user's only notice: it shows whole.
  EXPECT_TRUE(toastShowsWholeText(*toast));
  return toast->tipView()->title();
}

TEST(JXInputDamagedDictTest, TheCopyLoadedInPlaceOfADamagedDictionaryShowsInTheToast) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString data = GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin");
  // A whole dictionary, saved by the program at its end after a word was
  // chosen.
  {
    QProcess program;
    const QString name = JXInputTestName("dict");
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

  const QString report = reportShown(JXInputTestName("dict_in"));
  EXPECT_TRUE(report.contains(QStringLiteral("已载入备份"))) << report.toStdString();
  // It names the damaged file and the copy loaded by their paths, written
  // as the user's folder is (once with a doubled slash).
  EXPECT_TRUE(report.contains(data + QStringLiteral("无效"))) << report.toStdString();
  EXPECT_TRUE(report.endsWith(data + QStringLiteral(".bak"))) << report.toStdString();
}

TEST(JXInputDamagedDictTest, ADamagedDictionaryWithoutCopiesIsReportedInTheToast) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString data = GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin");
  ASSERT_TRUE(writeFile(data, kDamaged));
  const QString report = reportShown(JXInputTestName("dict_none"));
  EXPECT_TRUE(report.contains(QStringLiteral("没有可读的备份"))) << report.toStdString();
  EXPECT_TRUE(report.contains(data + QStringLiteral("无效"))) << report.toStdString();
}

// A folder in place of the dictionary is left as it is, and the toast says
// that nothing learned can be kept, naming it.
TEST(JXInputDamagedDictTest, AFolderInPlaceOfTheDictionaryIsToldInTheToast) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString data = GetUserImPath() + QStringLiteral("ruzu_usr_v1.bin");
  ASSERT_TRUE(QDir().mkpath(data));
  ASSERT_TRUE(writeFile(data + QStringLiteral("/inside"), "inside"));
  const QString report = reportShown(JXInputTestName("dict_folder"), QStringLiteral("无法保存"));
  EXPECT_TRUE(report.startsWith(QStringLiteral("用户词库文件") + data + QStringLiteral("的位置上是一个文件夹")))
      << report.toStdString();
  QFile inside(data + QStringLiteral("/inside"));
  ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
  EXPECT_EQ(inside.readAll(), QByteArray("inside"));
}

// A dictionary larger than the engine's file reader takes (10 GiB, sparse)
// was once left in place without a word, and nothing learned was kept: it
// is set aside as a damaged one is, with the same report.
TEST(JXInputDamagedDictTest, ADictionaryOverTheReadersCapIsSetAsideAndReportedInTheToast) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString folder = GetUserImPath();
  const QString data = folder + QStringLiteral("ruzu_usr_v1.bin");
  QDir(folder + QStringLiteral("Backup")).removeRecursively();
  {
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(qint64(10) << 30));
  }
  const QString report = reportShown(JXInputTestName("dict_huge"));
  EXPECT_TRUE(report.contains(QStringLiteral("没有可读的备份"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("/ruzu_usr_v1.bin无效"))) << report.toStdString();
  EXPECT_LT(QFileInfo(data).size(), qint64(1) << 20);
  const QFileInfoList aside = QDir(folder + QStringLiteral("Backup")).entryInfoList(QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(aside.front().size(), qint64(10) << 30);
  QDir(folder + QStringLiteral("Backup")).removeRecursively();
}

// The peak of the process's resident memory in KiB since the last reset
// (VmHWM); -1 when the system does not tell it or allow the reset.
long peakMemoryKiB(bool reset) {
  if (reset) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return -1;
  }
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A zero-filled file larger than any image but under the file reader's cap
// (3 GiB, sparse) under the name `name` in the user's folder, with no other
// dictionary file: it is judged by its size at start and set aside with the
// report, without being read.
void setAsideUnreadOverTheImageCap(const QString& name, const char* tag) {
  const QString folder = GetUserImPath();
  const QString file = folder + name;
  const qint64 size = qint64(3) << 30;
  QDir(folder + QStringLiteral("Backup")).removeRecursively();
  // The large file goes whatever the outcome.
  const std::shared_ptr<void> removeLarge(nullptr, [&](void*) {
    if (QFileInfo(file).size() == size) QFile::remove(file);
    QDir(folder + QStringLiteral("Backup")).removeRecursively();
  });
  {
    QFile large(file);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(large.resize(size));
  }
  const long before = peakMemoryKiB(true);
  QElapsedTimer clock;
  clock.start();
  const QString report = reportShown(JXInputTestName(tag));
  const qint64 elapsed = clock.elapsed();
  const long peak = peakMemoryKiB(false);
  ::testing::Test::RecordProperty("report_ms", QString::number(elapsed).toStdString());
  ::testing::Test::RecordProperty("peak_growth_kib", QString::number(peak - before).toStdString());
  EXPECT_TRUE(report.contains(QStringLiteral("没有可读的备份"))) << report.toStdString();
  EXPECT_TRUE(report.contains(file + QStringLiteral("无效"))) << report.toStdString();
  // Not read whole: the peak of resident memory grew far less than the file.
  if (before >= 0 && peak >= 0) {
    EXPECT_LT(peak - before, 512L * 1024);
  }
  EXPECT_LT(QFileInfo(file).size(), qint64(1) << 20);
  const QFileInfoList aside = QDir(folder + QStringLiteral("Backup")).entryInfoList(QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(aside.front().size(), size);
}

// A zero-filled dictionary over the image cap was once read whole before its
// header was looked at: the first key waited half a minute and the program
// took gigabytes.
TEST(JXInputDamagedDictTest, ADictionaryOverTheImageCapIsSetAsideUnread) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  setAsideUnreadOverTheImageCap(QStringLiteral("ruzu_usr_v1.bin"), "dict_3g");
}

// With no dictionary, the side copy an interrupted save left is read in its
// place: one of zeros over the image cap was read whole without a word (up
// to a minute at the first key, gigabytes of memory) and left in place.
TEST(JXInputDamagedDictTest, ASideCopyOverTheImageCapIsSetAsideUnread) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  setAsideUnreadOverTheImageCap(QStringLiteral("ruzu_usr_v1.bin.zvbak"), "side_3g");
}

// A side copy cut in half, with no dictionary beside it, once gave an empty
// dictionary without a word and was gone after the next save: it is set
// aside, the report names it, and a readable per-application copy loads.
TEST(JXInputDamagedDictTest, ASideCopyCutInHalfIsSetAsideAndACopyLoads) {
  // It starts the whole input method, whose engine lives for the process.
  JX_RUN_IN_A_NEW_PROCESS();
  jxqt::guiApp();
  const QString folder = GetUserImPath();
  const QString data = folder + QStringLiteral("ruzu_usr_v1.bin");
  const QString side = data + QStringLiteral(".zvbak");
  const QString app = folder + QStringLiteral("usrapp/ruzu_usr_v1.abcd.bin");
  // A whole dictionary, saved by the program at its end after a word was
  // chosen.
  {
    QProcess program;
    const QString name = JXInputTestName("side");
    ASSERT_TRUE(startProgram(program, name));
    JXInputTestClient client(name);
    ASSERT_TRUE(client.open() && client.activate() && client.type("shishi2"));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
  }
  QFile whole(data);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  whole.close();
  ASSERT_GT(bytes.size(), 100);
  QDir(folder + QStringLiteral("Backup")).removeRecursively();
  QDir().mkpath(folder + QStringLiteral("usrapp"));
  ASSERT_TRUE(writeFile(app, bytes));
  ASSERT_TRUE(QFile::remove(data));
  const QByteArray halfOf = bytes.left(bytes.size() / 2);
  ASSERT_TRUE(writeFile(side, halfOf));

  const QString report = reportShown(JXInputTestName("side_in"));
  EXPECT_TRUE(report.contains(side + QStringLiteral("无效"))) << report.toStdString();
  EXPECT_TRUE(report.endsWith(QStringLiteral("已载入备份") + app)) << report.toStdString();
  const QFileInfoList aside = QDir(folder + QStringLiteral("Backup")).entryInfoList(QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile kept(aside.front().absoluteFilePath());
  EXPECT_TRUE(kept.open(QIODevice::ReadOnly) && kept.readAll() == halfOf);
  EXPECT_TRUE(QFileInfo(data).isFile());
}

// A dictionary whose header passes the plain checks (known magic, counts
// consistent) but announces far more records than the file or any image
// holds: once the image was sized from a wrapped 32-bit estimate and the
// program died at the first key, at every start. The program now serves,
// and the file is set aside.
TEST(JXInputDamagedDictTest, ADictionaryWhoseCountsDoNotFitIsSetAsideAndTheProgramServes) {
  jxqt::guiApp();
  // The program runs in user folders of this test's own: the engine of
  // this process may save its dictionary into the process's folders.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString folder = GetUserImPath();
  QByteArray content;
  QDataStream out(&content, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint32(0x554401D3);  // the V1 magic
  for (int i = 0; i < 16; ++i) out << quint8(0);
  out << qint32(2) << qint32(150994947) << qint32(16767222) << quint32(100) << quint32(6) << qint32(8);
  out << qint32(0);  // no syllable names
  for (const quint16 id : {200, 100}) {
    // One pinyin of one id, with one one-character word.
    out << quint32(1) << quint16(2) << id << quint16(2) << quint16(0x4F60) << quint16(1) << quint16(0) << quint32(1);
  }
  const std::string checked = jxtest::CheckedEngineFile(content.toStdString());
  const QByteArray crafted(checked.data(), static_cast<qsizetype>(checked.size()));
  ASSERT_TRUE(writeFile(folder + QStringLiteral("ruzu_usr_v1.bin"), crafted));

  ASSERT_NO_FATAL_FAILURE(servesAndEndsOnSigterm("dict_counts"));
  // The file is kept, set aside, and no longer where the program loads it.
  bool setAside = false;
  for (const QFileInfo& f : QDir(folder + QStringLiteral("Backup")).entryInfoList(QDir::Files)) {
    QFile file(f.absoluteFilePath());
    setAside = setAside || (file.open(QIODevice::ReadOnly) && file.readAll() == crafted);
  }
  EXPECT_TRUE(setAside);
  QFile now(folder + QStringLiteral("ruzu_usr_v1.bin"));
  EXPECT_FALSE(now.open(QIODevice::ReadOnly) && now.readAll() == crafted);
}

// A FIFO where the user dictionary belongs: the engine never waits on it,
// sets it aside as a damaged dictionary, serves the first key and ends on
// SIGTERM.
TEST(JXInputDamagedDictTest, AFifoAsTheDictionaryIsSetAsideAndTheProgramServes) {
  jxqt::guiApp();
  // The program runs in user folders of this test's own: the engine of
  // this process may save its dictionary into the process's folders.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString folder = GetUserImPath();
  const QString data = folder + QStringLiteral("ruzu_usr_v1.bin");
  ASSERT_EQ(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);

  ASSERT_NO_FATAL_FAILURE(servesAndEndsOnSigterm("dict_fifo"));
  // The FIFO is in Backup, and no longer where the program loads from.
  bool setAside = false;
  for (const QFileInfo& f : QDir(folder + QStringLiteral("Backup")).entryInfoList(QDir::System | QDir::Files)) {
    struct stat st {};
    setAside =
        setAside || (::lstat(QFile::encodeName(f.absoluteFilePath()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }
  EXPECT_TRUE(setAside);
  struct stat st {};
  EXPECT_FALSE(::lstat(QFile::encodeName(data).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// FIFOs where the settings and the custom phrases belong are unreadable
// files: the program becomes ready on the defaults, serves and ends on
// SIGTERM.
TEST(JXInputDamagedDictTest, FifosAsTheSettingsAndPhraseFilesLeaveTheProgramServing) {
  jxqt::guiApp();
  // The program runs in user folders of this test's own: the engine of
  // this process may save its settings into the process's folders.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString folder = GetUserImPath();
  for (const char* file : {"env.ini", "Phrases.ini"})
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1String(file)).constData(), 0600), 0);
  ASSERT_NO_FATAL_FAILURE(servesAndEndsOnSigterm("fifo_files"));
}

}  // namespace

}  // namespace JXInputDamagedDict_test
