// A program bundle: the Info.plist description in a resources folder, the
// resources beside it and its localized-strings table. The description is
// read when the bundle is made; a JXBundle is a value and may be copied to
// and used from any thread.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class JXBundle {
 public:
  // The bundle of the installed input method: the resources folder of
  // JXFolders. Reads the files at each call.
  static JXBundle main();

  // The bundle whose resources are in `folder` (no trailing slash).
  explicit JXBundle(QString folder);

  const QString& resourcesFolder() const { return m_folder; }

  // The bundle folder when the programs run from a bundle, an install
  // prefix <bundle>/Contents (resources in Contents/share/jxinput); empty
  // otherwise.
  QString bundleFolder() const;

  // The Info.plist dictionary; empty optional when it is missing or bad.
  const std::optional<QVariantMap>& infoDictionary() const { return m_info; }

  // The Info.plist value of `key` as text; empty optional when absent or
  // not a string.
  std::optional<QString> infoString(const QString& key) const;

  // The full path of the resource `name`, or empty when it does not exist.
  QString pathForResource(const QString& name) const;

  // The text of `key` in the localized-strings table (Localizable.plist, a
  // dictionary of key to text), or `fallback` when the table lacks it.
  QString localizedString(const QString& key, const QString& fallback = {}) const;

 private:
  QString m_folder;
  std::optional<QVariantMap> m_info;
  std::optional<QVariantMap> m_strings;
};

// Compares two version texts: runs of digits compare by value, so 5.10 is
// greater than 5.9. Negative, zero or positive as a is less, equal, greater.
int CompareVersionText(const QString& a, const QString& b);
