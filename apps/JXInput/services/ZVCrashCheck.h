// The crash check: finds the newest crash report of a program in the
// crash-report folder, stamps a copy with the machine's identity, hands the
// copy to ZevraHelper's upload verb and sends the crash ping to the address
// named "crashPing" (nothing without one). Each report is sent once: the
// date of the newest one sent is kept per program in the public
// statistics, and reports older than the installation are never sent.
// Nothing in the system calls it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace ZVCrashCheck {

// The work of checkCrashReportFrom, on a thread of its own.
void checkCrashReportFrom(const QString& program);
// The same on the calling thread; the path handed to ZevraHelper, or empty
// when nothing was sent.
QString checkCrashReportNow(const QString& program);

// A stamped copy of the report at `path` in the private cross-process
// folder, or `path` itself when it cannot be read or the copy not written.
QString markDeviceInfo(const QString& path);

// The folder searched for "*.crash" files (all sub-folders):
// crash-reports/ in the per-user data folder.
QString reportsFolder();
// The installation's date: the bundle folder's modification date, else the
// resources folder's.
QDateTime installDate();

// Tests: what starts ZevraHelper (program path, arguments), and the date
// taken as the installation's (invalid: the real one).
using Launcher = std::function<bool(const QString&, const QStringList&)>;
void setLauncherForTesting(Launcher launcher);
void setInstallDateForTesting(const QDateTime& date);

}  // namespace ZVCrashCheck
