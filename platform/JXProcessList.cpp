#include "JXProcessList.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// Calls `match` with the executable path of every process of this user
// until it answers true.
bool anyExecutable(const std::function<bool(const QString&)>& match) {
  const uid_t me = ::getuid();
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    bool numeric = false;
    pid.toUInt(&numeric);
    if (!numeric) continue;
    const QString dir = QStringLiteral("/proc/") + pid;
    struct stat st {};
    if (::stat(dir.toUtf8().constData(), &st) != 0 || st.st_uid != me) continue;
    char buf[4096];
    const ssize_t n = ::readlink((dir + QStringLiteral("/exe")).toUtf8().constData(), buf, sizeof buf - 1);
    if (n <= 0) continue;
    QString exe = QString::fromUtf8(buf, n);
    // A program whose file was replaced while it runs still counts.
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    if (match(exe)) return true;
  }
  return false;
}

}  // namespace

namespace JXProcessList {

bool isRunningPath(const QString& path) {
  if (path.isEmpty()) return false;
  const QString canonical = QFileInfo(path).canonicalFilePath();
  const QString wanted = canonical.isEmpty() ? path : canonical;
  return anyExecutable([&](const QString& exe) { return exe == wanted; });
}

bool isRunningName(const QString& baseName) {
  if (baseName.isEmpty() || baseName.contains(QLatin1Char('/'))) return false;
  return anyExecutable([&](const QString& exe) { return QFileInfo(exe).fileName() == baseName; });
}

}  // namespace JXProcessList
