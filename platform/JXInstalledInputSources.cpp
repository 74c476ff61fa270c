/*
 * Reads installedInputSources.plist from the resources on every call and turns each dictionary row
 * into a Source; keyboardLayouts filters that same result by type.
 */
#include "JXInstalledInputSources.h"

#include "JXFolders.h"
#include "JXPropertyList.h"

#include <QDir>

namespace JXInstalledInputSources {

std::vector<Source> installed() {
  const QString folder = JXFolders::resources();
  const auto list = JXPropertyList::readArray(folder + QStringLiteral("/installedInputSources.plist"));
  std::vector<Source> out;
  if (!list) return out;
  for (const QVariant& v : *list) {
    const QVariantMap m = v.toMap();
    Source s;
    s.id = m.value(QStringLiteral("id")).toString();
    s.type = m.value(QStringLiteral("type")).toString();
    s.parent = m.value(QStringLiteral("parent")).toString();
    s.localizedName = m.value(QStringLiteral("localizedName")).toString();
    s.xkbLayout = m.value(QStringLiteral("xkbLayout")).toString();
    // Icons are named relative to the resources folder.
    const QString icon = m.value(QStringLiteral("icon")).toString();
    // Relative icon names are joined to the resources folder without cleaning, so "icons/us.png"
    // becomes <resources>/icons/us.png; absolute names are kept as they are.
    if (!icon.isEmpty()) s.iconPath = QDir::isAbsolutePath(icon) ? icon : folder + QLatin1Char('/') + icon;
    // Rows without an id are dropped, but a row with an unknown type is kept.
    if (!s.id.isEmpty()) out.push_back(std::move(s));
  }
  return out;
}

std::vector<Source> keyboardLayouts() {
  std::vector<Source> out;
  for (Source& s : installed())
    if (s.type == kTypeKeyboardLayout) out.push_back(std::move(s));
  return out;
}

}  // namespace JXInstalledInputSources
