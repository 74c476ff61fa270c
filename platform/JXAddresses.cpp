#include "JXAddresses.h"

#include "JXFolders.h"
#include "JXPropertyList.h"

namespace JXAddresses {

QString filePath() { return JXFolders::userConfig() + QStringLiteral("/addresses.plist"); }

QString address(const QString& name) {
  // Read where it would be, without making the folder: asking for an
  // address (the uninstaller does, after removing that folder) leaves
  // nothing behind.
  const auto dict = JXPropertyList::readDictionary(JXFolders::userConfigPath() + QStringLiteral("/addresses.plist"));
  if (!dict) return {};
  const QVariant v = dict->value(name);
  if (v.typeId() != QMetaType::QString) return {};
  return v.toString().trimmed();
}

}  // namespace JXAddresses
