/*
 * Keeps the enabled and current input-source ids in a dictionary property list in the per-user
 * configuration folder, and reads the installed-source table from the resources or from a test
 * path. Each public call loads the whole registry afresh, changes it in memory and writes it back
 * in full, so nothing is cached between calls. select and disable post kInputSourceChanged only
 * after the save succeeds and only when the current source actually changed. Selection consults
 * the installed table, so an input mode can be chosen through its enabled input method.
 */
#include "JXInputSources.h"

#include "JXDistributedNotificationCenter.h"
#include "JXFolders.h"
#include "JXPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kEnabled = QStringLiteral("enabled");
const QString kCurrent = QStringLiteral("current");

QString registryPath() { return JXFolders::userConfig() + QStringLiteral("/inputSources.plist"); }

// A missing or unreadable registry reads as an empty dictionary, so readers see no enabled sources
// and no current one instead of an error.
QVariantMap load() { return JXPropertyList::readDictionary(registryPath()).value_or(QVariantMap()); }

bool save(const QVariantMap& reg) { return JXPropertyList::writeFile(registryPath(), reg); }

void announce(const QString& current) {
  // Without a Qt application instance the post is skipped silently; the saved registry change
  // still stands.
  if (!QCoreApplication::instance()) return;
  JXDistributedNotificationCenter::defaultCenter().post(
      {JXInputSources::kInputSourceChanged, QString(), {{kCurrent, current}}});
}

// More rows than any real table holds are a damaged file.
constexpr qsizetype kMaxInstalled = 4096;

bool knownKind(const QString& kind) {
  return kind == JXInputSources::kKindInputMethod || kind == JXInputSources::kKindInputMode ||
         kind == JXInputSources::kKindKeyboardLayout;
}

// The text value of `key`, empty when absent or not text.
QString text(const QVariantMap& m, const char* key) {
  const QVariant v = m.value(QLatin1String(key));
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Whether `id` may become current with the enabled sources `enabled`.
bool selectable(const QString& id, const QStringList& enabled) {
  if (enabled.contains(id)) return true;
  // An input mode that is not itself enabled still qualifies when its parent input method is; the
  // installed table is read from disk on each call.
  for (const JXInputSources::Source& s : JXInputSources::installedSources())
    if (s.id == id && s.kind == JXInputSources::kKindInputMode && enabled.contains(s.parent)) return true;
  return false;
}

}  // namespace

namespace JXInputSources {

QString& testTablePath() {
  static QString path;
  return path;
}

void setInstalledSourcesPathForTesting(const QString& path) { testTablePath() = path; }

QString installedSourcesPath() {
  if (!testTablePath().isEmpty()) return testTablePath();
  return JXFolders::resources() + QStringLiteral("/InputSources.plist");
}

QList<Source> installedSources() { return installedSourcesFrom(installedSourcesPath()); }

QList<Source> installedSourcesFrom(const QString& path) {
  QList<Source> out;
  const auto rows = JXPropertyList::readArray(path);
  // A missing or unparseable file, or one with more than kMaxInstalled rows, yields an empty list
  // rather than a partial one.
  if (!rows || rows->size() > kMaxInstalled) return out;
  const QDir base = QFileInfo(path).absoluteDir();
  for (const QVariant& row : *rows) {
    const QVariantMap m = row.toMap();
    Source s{text(m, "id"), text(m, "kind"), text(m, "parent"), text(m, "localizedName"), {}};
    if (s.id.isEmpty() || !knownKind(s.kind)) continue;
    const QString icon = text(m, "icon");
    // Icon names resolve against the table's own folder, so "icons/a.png" in /x/InputSources.plist
    // becomes /x/icons/a.png.
    if (!icon.isEmpty()) s.iconPath = QDir::cleanPath(base.absoluteFilePath(icon));
    out << s;
  }
  return out;
}

QStringList enabledSources() { return load().value(kEnabled).toStringList(); }

QString currentSource() { return load().value(kCurrent).toString(); }

bool enable(const QString& id) {
  if (id.isEmpty()) return false;
  QVariantMap reg = load();
  QStringList enabled = reg.value(kEnabled).toStringList();
  // An id that is already enabled counts as success without rewriting the file.
  if (enabled.contains(id)) return true;
  enabled << id;
  reg[kEnabled] = enabled;
  return save(reg);
}

bool disable(const QString& id) {
  QVariantMap reg = load();
  QStringList enabled = reg.value(kEnabled).toStringList();
  // Disabling an id that is not enabled still rewrites the registry; when the id was current, the
  // current key is dropped and an empty current source is announced.
  const bool wasCurrent = reg.value(kCurrent).toString() == id;
  enabled.removeAll(id);
  reg[kEnabled] = enabled;
  if (wasCurrent) reg.remove(kCurrent);
  if (!save(reg)) return false;
  if (wasCurrent) announce(QString());
  return true;
}

bool select(const QString& id) {
  QVariantMap reg = load();
  if (id.isEmpty() || !selectable(id, reg.value(kEnabled).toStringList())) return false;
  // Selecting the source that is already current saves the registry but posts nothing.
  const bool changed = reg.value(kCurrent).toString() != id;
  reg[kCurrent] = id;
  if (!save(reg)) return false;
  if (changed) announce(id);
  return true;
}

}  // namespace JXInputSources
