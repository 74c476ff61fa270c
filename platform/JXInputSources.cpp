#include "JXInputSources.h"

#include "JXDistributedNotificationCenter.h"
#include "JXFolders.h"
#include "JXPropertyList.h"

#include <QCoreApplication>

namespace {

const QString kEnabled = QStringLiteral("enabled");
const QString kCurrent = QStringLiteral("current");

QString registryPath() { return JXFolders::userConfig() + QStringLiteral("/inputSources.plist"); }

QVariantMap load() { return JXPropertyList::readDictionary(registryPath()).value_or(QVariantMap()); }

bool save(const QVariantMap& reg) { return JXPropertyList::writeFile(registryPath(), reg); }

void announce(const QString& current) {
  if (!QCoreApplication::instance()) return;
  JXDistributedNotificationCenter::defaultCenter().post(
      {JXInputSources::kInputSourceChanged, QString(), {{kCurrent, current}}});
}

}  // namespace

namespace JXInputSources {

QStringList enabledSources() { return load().value(kEnabled).toStringList(); }

QString currentSource() { return load().value(kCurrent).toString(); }

bool enable(const QString& id) {
  if (id.isEmpty()) return false;
  QVariantMap reg = load();
  QStringList enabled = reg.value(kEnabled).toStringList();
  if (enabled.contains(id)) return true;
  enabled << id;
  reg[kEnabled] = enabled;
  return save(reg);
}

bool disable(const QString& id) {
  QVariantMap reg = load();
  QStringList enabled = reg.value(kEnabled).toStringList();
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
  if (!reg.value(kEnabled).toStringList().contains(id)) return false;
  const bool changed = reg.value(kCurrent).toString() != id;
  reg[kCurrent] = id;
  if (!save(reg)) return false;
  if (changed) announce(id);
  return true;
}

}  // namespace JXInputSources
