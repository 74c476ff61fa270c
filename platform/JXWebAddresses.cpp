/*
 * Reads addresses.plist from the user configuration folder on every call; an unreadable dictionary
 * gives an empty address.
 */
#include "JXWebAddresses.h"

#include "JXFolders.h"
#include "JXPropertyList.h"

namespace JXWebAddresses {

QString address(const QString& name) {
  const auto table = JXPropertyList::readDictionary(JXFolders::userConfig() + QStringLiteral("/addresses.plist"));
  if (!table) return QString();
  return table->value(name).toString().trimmed();
}

}  // namespace JXWebAddresses
