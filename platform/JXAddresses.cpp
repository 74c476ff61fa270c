#include "JXAddresses.h"

#include "JXFolders.h"
#include "JXPropertyList.h"

namespace JXAddresses {

QString filePath() { return JXFolders::userConfig() + QStringLiteral("/addresses.plist"); }

QString address(const QString& name) {
  const auto dict = JXPropertyList::readDictionary(filePath());
  if (!dict) return {};
  const QVariant v = dict->value(name);
  if (v.typeId() != QMetaType::QString) return {};
  return v.toString().trimmed();
}

}  // namespace JXAddresses
