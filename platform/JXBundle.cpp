/*
 * Builds a bundle value from a resources folder. The constructor reads Info.plist and
 * Localizable.plist once, into optional maps that the lookups then use without going back to disk.
 * The enclosing bundle folder and resource paths are worked out from the folder text. A free
 * function compares version texts, treating digit runs as numbers.
 */
#include "JXBundle.h"

#include "JXFolders.h"
#include "JXPropertyList.h"

#include <QDir>
#include <QFileInfo>

JXBundle JXBundle::main() { return JXBundle(JXFolders::resources()); }

JXBundle::JXBundle(QString folder)
    : m_folder(std::move(folder)),
      m_info(JXPropertyList::readDictionary(m_folder + QStringLiteral("/Info.plist"))),
      m_strings(JXPropertyList::readDictionary(m_folder + QStringLiteral("/Localizable.plist"))) {}

QString JXBundle::bundleFolder() const {
  if (m_folder.isEmpty()) return {};
  // The resources are <prefix>/share/jxinput; a bundle is a prefix named
  // Contents.
  const QFileInfo prefix(QDir::cleanPath(m_folder + QStringLiteral("/../..")));
  if (prefix.fileName() != QStringLiteral("Contents")) return {};
  return prefix.absolutePath();
}

std::optional<QString> JXBundle::infoString(const QString& key) const {
  if (!m_info) return std::nullopt;
  auto it = m_info->constFind(key);
  if (it == m_info->cend() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

QString JXBundle::pathForResource(const QString& name) const {
  // Any name containing "..", even "a..b", is refused so a name cannot climb out of the folder;
  // names with "/" into subfolders pass.
  if (name.isEmpty() || name.contains(QStringLiteral(".."))) return {};
  const QString path = m_folder + QLatin1Char('/') + name;
  return QFileInfo::exists(path) ? path : QString();
}

QString JXBundle::localizedString(const QString& key, const QString& fallback) const {
  if (!m_strings) return fallback;
  auto it = m_strings->constFind(key);
  // A value that is not text still goes through toString, which may give empty text rather than
  // the fallback.
  return it == m_strings->cend() ? fallback : it->toString();
}

int CompareVersionText(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      // Compare the digit runs by value: skip leading zeros, then the
      // longer run is larger, else the first differing digit decides.
      while (i < a.size() && a[i] == QLatin1Char('0')) ++i;
      while (j < b.size() && b[j] == QLatin1Char('0')) ++j;
      qsizetype ei = i, ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      for (; i < ei; ++i, ++j)
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  // When one text is a prefix of the other, the longer is greater: "5.1" is less than "5.1.2".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}
