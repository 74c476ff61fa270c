/*
 * Loads the per-user property-list files and seeds missing copies. Each public loader names a file
 * and a user folder. loadList picks the copy to read and writes any missing one, and asMap or
 * asList keeps the result only when its root has the expected type. The custom-phrase copier
 * chooses its source the same way but copies bytes instead of parsing them. The contacts layout
 * and the English-helper ban list are read from the shipped resources only.
 */
#include "ZVListFiles.h"

#include "ZVFolders.h"
#include "platform/JXAtomicFile.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "platform/limits/JXIniLimits.h"

#include "base/ZVRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString resource(const QString& name) { return JXFolders::resources() + QLatin1Char('/') + name; }

// Reads the copy to use and seeds the one that was missing.
std::optional<QVariant> loadList(const QString& syncFolder, const QString& userFolder, const QString& name) {
  const QString user = userFolder + QLatin1Char('/') + name;
  // With a sync folder the account copy is the target; without one the per-user copy is, so the
  // resource seeds it directly.
  const QString target = syncFolder.isEmpty() ? user : syncFolder + QLatin1Char('/') + name;
  // An existing target is read as it is: if it fails to parse, the result is empty and no other
  // copy is tried.
  if (QFile::exists(target)) return JXPropertyList::readFile(target);
  // Example: signed in, with no account copy but a per-user copy present, the per-user copy is
  // read and written into the account folder.
  const QString source = !syncFolder.isEmpty() && QFile::exists(user) ? user : resource(name);
  auto value = JXPropertyList::readFile(source);
  if (!value) return std::nullopt;
  QDir().mkpath(QFileInfo(target).absolutePath());
  JXPropertyList::writeFile(target, *value);  // a failed seed still returns what was read
  return value;
}

std::optional<QVariantMap> asMap(const std::optional<QVariant>& v) {
  // A root of the wrong type, such as a list where a map is expected, gives an empty result.
  if (!v || v->typeId() != QMetaType::QVariantMap) return std::nullopt;
  return v->toMap();
}

std::optional<QVariantList> asList(const std::optional<QVariant>& v) {
  if (!v || v->typeId() != QMetaType::QVariantList) return std::nullopt;
  return v->toList();
}

QString userFolder() { return ZVGetUserLibAppSupportFolder(); }
QString wbUserFolder() { return ZVGetWBUserLibAppSupportFolder() + QStringLiteral("/ZevraWB"); }

}  // namespace

std::optional<QVariantMap> ZVGetSymbolSet(const QString& sync) {
  return asMap(loadList(sync, userFolder(), QStringLiteral("symbolset2.plist")));
}

std::optional<QVariantList> ZVGetAutoEngUserSetArray(const QString& sync) {
  return asList(loadList(sync, userFolder(), QStringLiteral("autoEngUserSet.plist")));
}

std::optional<QVariantList> ZVGetSymbolSubsituteArray(const QString& sync) {
  return asList(loadList(sync, userFolder(), QStringLiteral("symbolSubsitute.plist")));
}

std::optional<QVariantMap> ZVWBGetSymbolSet(const QString& sync) {
  return asMap(loadList(sync, wbUserFolder(), QStringLiteral("symbolset2.plist")));
}

std::optional<QVariantList> ZVWBGetAutoEngUserSetArray(const QString& sync) {
  return asList(loadList(sync, wbUserFolder(), QStringLiteral("autoEngUserSet.plist")));
}

int ZVCopyAbbrUserSetFile(const QString& sync, const QString& fileName) {
  // Rejects an empty name or one with a slash, so the copy stays directly in the chosen folder;
  // this case also answers 0.
  if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))) return 0;
  const QString user = GetUserImPath() + fileName;
  const QString target = sync.isEmpty() ? user : sync + QLatin1Char('/') + fileName;
  if (QFile::exists(target)) return 0;
  const QString source = !sync.isEmpty() && QFile::exists(user) ? user : resource(QStringLiteral("phrases_user.ini"));
  // Copied only from a regular file, read without blocking and at most as
  // large as an INI file may be: a FIFO or device in its place would hold
  // JXInput's start. As before, whether the copy worked is not the answer.
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(source).toStdString(),
                                             static_cast<std::uint64_t>(jxlimits::kMaxIniFileBytes));
  if (file.status != ZVReadStatus::Ok) {
    qWarning("%s not read: %s", qUtf8Printable(source), ZVReadStatusText(file.status, file.error).c_str());
    return 1;
  }
  QDir().mkpath(QFileInfo(target).absolutePath());
  JXAtomicFile::write(target, QByteArray::fromStdString(file.bytes));
  return 1;
}

std::optional<QVariantList> ZVGetContactsLayout() {
  return JXPropertyList::readArray(resource(QStringLiteral("contacts.Layout")));
}

std::optional<QVariantList> ZVGetForbidEnHelperArray() {
  return JXPropertyList::readArray(resource(QStringLiteral("forbidEnHelper.plist")));
}

QString ZVHasAuthContactsFilePath() { return GetUserImPath() + QStringLiteral(".authContacts"); }
