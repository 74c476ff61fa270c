#include "ZVFolders.h"

#include "platform/JXFolders.h"

#include <QDir>
#include <QFileInfo>

// Found from the environment at each call, as the platform layer and the
// programs a program starts find it, so that all of them name one folder.
QString ZVGetUserLibAppSupportFolder() { return JXFolders::userData(); }

QString GetUserImPath() { return ZVGetUserLibAppSupportFolder() + QLatin1Char('/'); }

QString GetAddressBookFilePath() { return GetUserImPath() + QStringLiteral("peopleArray.book"); }

QString ZVGetWBUserLibAppSupportFolder() {
  static const QString folder = [] {
    const QString f = JXFolders::dataHome() + QStringLiteral("/Zevra/WBInputMethod");
    QDir().mkpath(f);
    return f;
  }();
  return folder;
}

QString GetWBUserImPath() { return ZVGetWBUserLibAppSupportFolder() + QLatin1Char('/'); }

qint64 GetFileSize(const QString& path) {
  QString p = path;
  if (p.startsWith(QLatin1Char('~'))) p = JXFolders::home() + p.mid(1);
  const QFileInfo info(p);
  return info.exists() ? info.size() : 0;
}
