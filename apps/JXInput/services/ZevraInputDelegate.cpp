#include "ZevraInputDelegate.h"

#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/windows/ZVNotification.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/JXBundle.h"
#include "platform/JXPropertyList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <thread>

namespace {

bool g_deleteUserInfo = false;

// A path's entry as it is, links not followed.
bool isRealFolder(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList versionParts(const QString& v) { return v.split(QLatin1Char('.')); }

}  // namespace

ZevraInputDelegate& ZevraInputDelegate::sharedInstance() {
  static ZevraInputDelegate* const instance = new ZevraInputDelegate;  // never destroyed
  return *instance;
}

void ZevraInputDelegate::setFlagDeleteUserInfo(bool on) { g_deleteUserInfo = on; }

// A link is removed as a link, never entered: QDir::removeRecursively
// does so for the links inside the folder, and the folder itself, when it
// is a link, loses the link alone (it would empty the link's target).
// The statistics' writes still queued land first: one landing while the
// folder goes would keep it (a file made after the listing), and one
// landing after would make it again with the file in it.
bool ZevraInputDelegate::DeleteUserInfo() {
  ZVStatistician::waitForBackgroundWrites();
  const QString folder = QDir::cleanPath(GetUserImPath());
  if (QFileInfo(folder).isSymLink()) return QFile::remove(folder);
  return QDir(folder).removeRecursively();
}

QString ZevraInputDelegate::bundleFolder() const {
  return m_bundleForTesting.isEmpty() ? JXBundle::main().bundleFolder() : m_bundleForTesting;
}

bool ZevraInputDelegate::rename(const QString& from, const QString& to) const {
  if (m_rename) return m_rename(from, to);
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool ZevraInputDelegate::applicationShouldTerminate() {
  if (ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine()) {
    engine->remove_fat();
    engine->saveUsrDict();
  }
  // The statistics' writer is a thread of its own that the process's end
  // stops wherever it is: what it still holds (the counters, pub.dat)
  // lands before JXInput ends.
  ZVStatistician::waitForBackgroundWrites();
  if (g_deleteUserInfo) DeleteUserInfo();
  installNewContents();
  return true;
}

// The update hand-over. The report is the update agent's, but any process
// of the user could have written it: it may name only a real folder
// directly inside the bundle folder, other than Contents and .Contents.
// The swap is two renames, undone when the second fails, and the switch
// program the report names is never run (nothing here can check it).
void ZevraInputDelegate::installNewContents() {
  const QString bundle = bundleFolder();
  if (bundle.isEmpty()) return;
  const QString contents = bundle + QStringLiteral("/Contents");
  const QString oldContents = bundle + QStringLiteral("/.Contents");
  const QString reportPath = contents + QStringLiteral("/report");
  if (!isRegularFile(reportPath)) return;
  const auto report = JXPropertyList::readDictionary(reportPath);
  if (!report) return;
  const QString named = report->value(QStringLiteral("newContentsPath")).toString();
  const QString newContents = named.isEmpty() ? QString() : QDir::cleanPath(named);
  const QString switchPath = report->value(QStringLiteral("switchPath")).toString();
  qInfo("update report: new contents named %d, present %d, a folder %d", !newContents.isEmpty(),
        QFileInfo::exists(newContents), isRealFolder(newContents));
  if (newContents.isEmpty() || !isRealFolder(newContents)) return;
  const QFileInfo candidate(newContents);
  const QString name = candidate.fileName();
  if (QDir::cleanPath(candidate.absolutePath()) != QDir::cleanPath(bundle) || name == QStringLiteral("Contents") ||
      name == QStringLiteral(".Contents") || name.isEmpty() || name == QStringLiteral("..")) {
    qWarning("update report: the new contents are not a folder of the bundle; nothing is installed");
    return;
  }
  const QString folder = bundle + QLatin1Char('/') + name;
  if (!checkNewContents(folder)) {
    QFile::remove(reportPath);
    QDir(folder).removeRecursively();
    return;
  }
  if (isRealFolder(oldContents)) QDir(oldContents).removeRecursively();
  if (!rename(contents, oldContents)) return;
  if (!rename(folder, contents)) {
    rename(oldContents, contents);  // never leave the bundle without Contents
    return;
  }
  if (!switchPath.isEmpty()) qInfo("update report: its switch program is not run");
}

bool ZevraInputDelegate::checkNewContents(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (!name.startsWith(QStringLiteral("Contents")) || name == QStringLiteral("Contents")) return false;
  const QStringList fresh = versionParts(name.mid(8));
  const QStringList installed = versionParts(GetInputMethodVersion().value_or(QString()));
  if (fresh.size() <= 3 || installed.size() <= 3) return false;
  for (int i = 0; i < 4; ++i) {
    bool ok1 = false, ok2 = false;
    const qlonglong a = fresh[i].toLongLong(&ok1);
    const qlonglong b = installed[i].toLongLong(&ok2);
    if (!ok1 || !ok2) return false;
    if (a != b) return a > b;
  }
  return false;
}

int ZevraInputDelegate::isMoveFolder() const {
  const QString bundle = bundleFolder();
  const auto info = JXPropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
  const QString version = info ? info->value(QStringLiteral("CFBundleFullVersion")).toString() : QString();
  const int c = QString::compare(QStringLiteral("2.6"), version);
  return c > 0 ? 1 : c < 0 ? 2 : 0;
}

QVariantMap ZevraInputDelegate::updateNotice(const QString& version) {
  const QVariantMap hide{{QStringLiteral("kNotifyButtonTitle"), QStringLiteral("隐藏")}};
  const QVariantMap details{{QStringLiteral("kNotifyButtonTitle"), QStringLiteral("详情")},
                            {QStringLiteral("kNotifyButtonActionType"), QStringLiteral("2")},
                            {QStringLiteral("kZVNotifyButtonAdditionalInformation"),
                             QVariantMap{{QStringLiteral("kUpdateMode"), QStringLiteral("Silent")},
                                         {QStringLiteral("kUpdateVersion"), version}}}};
  return {{QStringLiteral("type"), 2},
          {QStringLiteral("title"), QStringLiteral("泽维输入法 更新成功")},
          {QStringLiteral("subtitle"), QStringLiteral("新版本 %1").arg(version)},
          {QStringLiteral("buttons"), QVariantList{hide, details}}};
}

bool ZevraInputDelegate::notificationUserUpdateInfoNow() {
  const QString bundle = bundleFolder();
  if (bundle.isEmpty()) return false;
  const QString oldContents = bundle + QStringLiteral("/.Contents");
  const QString reportPath = oldContents + QStringLiteral("/report");
  if (!QFileInfo::exists(reportPath)) return false;
  const auto report = isRegularFile(reportPath) ? JXPropertyList::readDictionary(reportPath) : std::nullopt;
  const bool notify = report && report->value(QStringLiteral("needNotify")).toString() == QStringLiteral("YES");
  if (notify) {
    // Shown on the main loop: the notification centre's windows live there.
    const QVariantMap notice = updateNotice(GetInputMethodVersion().value_or(QString()));
    const QVariantList buttons = notice.value(QStringLiteral("buttons")).toList();
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [notice, buttons] {
            ZVNotification::notificationWithTitle(
                notice.value(QStringLiteral("title")).toString(), notice.value(QStringLiteral("subtitle")).toString(),
                buttons.value(0).toMap(), buttons.value(1).toMap(), notice.value(QStringLiteral("type")).toInt());
          },
          Qt::QueuedConnection);
  }
  if (isRealFolder(oldContents)) QDir(oldContents).removeRecursively();
  return notify;
}

void ZevraInputDelegate::notificationUserUpdateInfo() {
  try {
    std::thread([this] {
      try {
        notificationUserUpdateInfoNow();
      } catch (const std::bad_alloc&) {
      }
    }).detach();
  } catch (const std::exception&) {
  }
}
