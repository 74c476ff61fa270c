/*
 * Finds a program's newest crash report, stamps a copy and hands it to ZevraHelper, then records
 * its date and sends a ping. A report qualifies when its path under reportsFolder() contains the
 * program name and its date lies after a threshold and before now. The threshold is the stored
 * per-program date, or the installation date. The check can run on a detached thread. g_seams
 * therefore guards the two test seams, which launch() and installDate() read and which tests may
 * set at the same time.
 */
#include "ZVCrashCheck.h"

#include "common/ZVBundleInfo.h"
#include "common/ZVPrograms.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXAtomicFile.h"
#include "platform/JXBundle.h"
#include "platform/JXFolders.h"
#include "platform/JXProcess.h"
#include "platform/JXWebRequest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include <mutex>
#include <new>
#include <thread>

namespace ZVCrashCheck {

namespace {

constexpr int kPingTimeoutMs = 20000;
// A report larger than this is sent as it is, unstamped.
constexpr qint64 kMaxStampedReport = 16 * 1024 * 1024;

std::mutex g_seams;
Launcher g_launcher;
QDateTime g_installDate;

// The launcher is copied under the lock and called after it is released, so a launcher that sets a
// seam itself cannot block on g_seams; an empty launcher falls back to starting the program
// detached.
bool launch(const QString& program, const QStringList& arguments) {
  Launcher launcher;
  {
    std::lock_guard<std::mutex> guard(g_seams);
    launcher = g_launcher;
  }
  return launcher ? launcher(program, arguments) : JXProcess::startDetached(program, arguments);
}

// Without a "crashPing" address nothing is sent. "crash.gif" is joined with exactly one slash, so
// a base of ".../ping" and one of ".../ping/" both give ".../ping/crash.gif".
void sendPing(const QString& program, const QString& sender) {
  const QString base = JXAddresses::address(QStringLiteral("crashPing"));
  if (base.isEmpty()) return;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("h"), GetUUID());
  query.addQueryItem(QStringLiteral("r"), GetQuDao());
  query.addQueryItem(QStringLiteral("v"), GetInputMethodVersion().value_or(QString()));
  query.addQueryItem(QStringLiteral("app"), sender);
  query.addQueryItem(QStringLiteral("ime"), program);
  query.addQueryItem(QStringLiteral("src"), QStringLiteral("mac"));
  const QString url =
      base + (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("crash.gif");
  JXWebRequest::get(url, query, kPingTimeoutMs);  // the answer is not examined
}

}  // namespace

QString reportsFolder() { return JXFolders::userData() + QStringLiteral("/crash-reports"); }

// A valid date set for tests wins over the bundle's modification date.
QDateTime installDate() {
  {
    std::lock_guard<std::mutex> guard(g_seams);
    if (g_installDate.isValid()) return g_installDate;
  }
  const JXBundle bundle = JXBundle::main();
  const QString bundleFolder = bundle.bundleFolder();
  return QFileInfo(bundleFolder.isEmpty() ? bundle.resourcesFolder() : bundleFolder).lastModified();
}

void setLauncherForTesting(Launcher launcher) {
  std::lock_guard<std::mutex> guard(g_seams);
  g_launcher = std::move(launcher);
}

void setInstallDateForTesting(const QDateTime& date) {
  std::lock_guard<std::mutex> guard(g_seams);
  g_installDate = date;
}

// The size is checked before opening, so a report over 16 MiB is never read, and the read is
// capped at the same limit. Every failure, including a missing cross-process folder, returns the
// original path, so the caller always has something to send.
QString markDeviceInfo(const QString& path) {
  QFile report(path);
  if (report.size() > kMaxStampedReport || !report.open(QIODevice::ReadOnly)) return path;
  const QByteArray body = report.read(kMaxStampedReport);
  if (report.error() != QFileDevice::NoError) return path;
  const QString folder = JXFolders::crossProcess();
  if (folder.isEmpty()) return path;
  QByteArray stamped =
      QStringLiteral("Full Version:    %1\n").arg(GetInputMethodVersion().value_or(QString())).toUtf8();
  stamped += QStringLiteral("Hardware Model:  %1\n").arg(GetHardwareModel()).toUtf8();
  stamped += QStringLiteral("UUID:            %1\n").arg(GetUUID()).toUtf8();
  stamped += body;
  const QString out = folder + QLatin1Char('/') + QFileInfo(path).fileName();
  return JXAtomicFile::write(out, stamped) ? out : path;
}

QString checkCrashReportNow(const QString& program) {
  if (program.isEmpty()) return {};
  const auto sender = ZVStatistician::getPubDataByKey(QStringLiteral("lastSender"));
  if (!sender || sender->toString().isEmpty()) return {};
  const QString lastKey = program + QStringLiteral("lastCrash");
  const QDateTime stored = ZVStatistician::getPubDataByKey(lastKey).value_or(QVariant()).toDateTime();
  const QDateTime installed = installDate();
  const QDateTime now = QDateTime::currentDateTime();
  // The stored date counts only when it lies between the installation and
  // now; a report is never older than the installation.
  QDateTime threshold = installed;
  // Example: installed 10:00, now 14:00. A stored 12:00 gives a threshold of 12:00. A stored 09:00
  // or 15:00 gives 10:00, the installation.
  if (stored.isValid() && !(installed.isValid() && stored < installed) && stored <= now) threshold = stored;

  const QString folder = reportsFolder();
  QString chosen;
  QDateTime chosenDate;
  QDirIterator it(folder, {QStringLiteral("*.crash")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // Links are not followed out of the reports folder.
    if (info.isSymLink()) continue;
    const QString relative = QDir(folder).relativeFilePath(path);
    // A plain substring test: the program name may appear in a sub-folder's name or in the file
    // name.
    if (!relative.contains(program)) continue;
    // Whole seconds, as the stored date keeps them.
    QDateTime date = info.lastModified();
    // Dropping the milliseconds makes a report modified at 12:00:00.400 equal a stored 12:00:00,
    // so the `<=` test below skips the report already sent.
    date = date.addMSecs(-date.time().msec());
    if (!date.isValid() || date >= now) continue;
    if (threshold.isValid() && date <= threshold) continue;
    if (!chosenDate.isValid() || date > chosenDate) {
      chosen = path;
      chosenDate = date;
    }
  }
  if (chosen.isEmpty()) return {};

  const QString stamped = markDeviceInfo(chosen);
  launch(ZVProgramPath(QStringLiteral("ZevraHelper")), {QStringLiteral("send"), stamped, QStringLiteral("crash")});
  // The date is stored whether or not the launch succeeded, and the write is awaited before the
  // ping is sent.
  ZVStatistician::setPubDataValue(chosenDate, lastKey);
  ZVStatistician::waitForBackgroundWrites();
  sendPing(program, sender->toString());
  return stamped;
}

// Any std::exception from creating the thread is swallowed, and so is bad_alloc inside it; the
// caller never waits for the check.
void checkCrashReportFrom(const QString& program) {
  try {
    std::thread([program] {
      try {
        checkCrashReportNow(program);
      } catch (const std::bad_alloc&) {
      }
    }).detach();
  } catch (const std::exception&) {
  }
}

}  // namespace ZVCrashCheck
