#include "JXFolders.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/ZVCrossProcessDir.h"
#include "base/ZVEnvFolder.h"

namespace {

QString envFolder(const char* name) { return QString::fromStdString(ZVEnvFolder(name)); }

// A per-user folder: its parents made as usual when missing, the folder
// itself made 0700, and an existing one of ours (not a link) closed to
// others, since it holds what the user typed and learned.
QString userFolder(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray p = path.toUtf8();
  ::mkdir(p.constData(), 0700);
  const int fd = ::open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) != 0) ::fchmod(fd, 0700);
    ::close(fd);
  }
  return path;
}

// A private folder we may trust: made here when missing, then checked
// without following links; one of ours left open to others is closed.
bool privateFolder(const QString& path) {
  const QByteArray p = path.toUtf8();
  if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(p.constData(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0) return ::chmod(p.constData(), 0700) == 0;
  return true;
}

std::mutex g_testPlugInsLock;
QString g_testPlugIns;

}  // namespace

namespace JXFolders {

QString home() {
  QString h = envFolder("HOME");
  if (!h.isEmpty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return QString::fromUtf8(pw->pw_dir);
  return QStringLiteral("/");
}

QString dataHome() {
  const QString base = envFolder("XDG_DATA_HOME");
  return base.isEmpty() ? home() + QStringLiteral("/.local/share") : base;
}

QString userDataPath() { return dataHome() + QStringLiteral("/JXInput"); }

QString userConfigPath() {
  QString base = envFolder("XDG_CONFIG_HOME");
  if (base.isEmpty()) base = home() + QStringLiteral("/.config");
  return base + QStringLiteral("/JXInput");
}

QString userData() { return userFolder(userDataPath()); }

QString userConfig() { return userFolder(userConfigPath()); }

QString runtime() { return envFolder("XDG_RUNTIME_DIR"); }

QString userCache() {
  const QString base = envFolder("XDG_CACHE_HOME");
  return base.isEmpty() ? home() + QStringLiteral("/.cache") : base;
}

QString executableDir() { return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath(); }

QString resources() { return QDir::cleanPath(executableDir() + QStringLiteral("/../share/jxinput")); }

QString plugIns() {
  {
    std::lock_guard<std::mutex> guard(g_testPlugInsLock);
    if (!g_testPlugIns.isEmpty()) return g_testPlugIns;
  }
  return QDir::cleanPath(executableDir() + QStringLiteral("/../lib/jxinput/plugins"));
}

void setPlugInsForTesting(const QString& folder) {
  std::lock_guard<std::mutex> guard(g_testPlugInsLock);
  g_testPlugIns = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString crossProcess() {
  // The engine's rule, so that both name the same folder.
  QString path = QString::fromStdString(ZVCrossProcessDir::Path());
  path.chop(1);  // the trailing '/'
  if (privateFolder(path)) return path;
  qWarning("cross-process folder %s cannot be used (not a private folder of this user)", qUtf8Printable(path));
  return QString();
}

}  // namespace JXFolders
