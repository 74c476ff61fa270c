#include "JXInputConfig.h"

#include "JXAtomicFile.h"
#include "JXPropertyList.h"
#include "ZVFolders.h"
#include "ZVPhrasesText.h"
#include "ini/ZVIniEncoding.h"
#include "ini/ZevraIniParser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDefaultSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");

// Strips what the INI reader cannot take from an engine-written file: a
// byte-order mark in front, the carriage return of each CR LF pair, and the
// line feeds that end the file (the reader would add each to the last
// value; the engine's and the converter's writers end a section with an
// empty line).
QString normalised(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

std::optional<ZVIniDocument> readIni(const QString& path) {
  const auto text = JXInputConfig::readText(path);
  if (!text) return std::nullopt;
  return ZevraIniParser::dictionaryFromIniString(text->toStdString());
}

QVariantMap sectionMap(const ZVIniSection& section) {
  QVariantMap out;
  for (const auto& [k, v] : section.entries()) out.insert(QString::fromStdString(k), QString::fromStdString(v));
  return out;
}

}  // namespace

JXInputConfig& JXInputConfig::sharedInstance() {
  static JXInputConfig config;
  return config;
}

QString JXInputConfig::userPath(const QString& name) { return GetUserImPath() + name; }

// The engine's own name for the file (one file, one name).
QString JXInputConfig::phrasesPath() { return userPath(QStringLiteral("Phrases.ini")); }

std::optional<QString> JXInputConfig::readText(const QString& path) {
  std::string bytes;
  if (!zvini::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes)) return std::nullopt;
  std::string text;
  bool found = false;
  if (zvini::IsValidUtf8(bytes)) {
    text = bytes;
    found = zvini::Utf16Length(text) > 5;
  }
  if (!found) {
    text.clear();
    found = zvini::DecodeGb18030(bytes, text) && zvini::Utf16Length(text) > 5;
  }
  if (!found) {
    text.clear();
    if (!zvini::DecodeUtf16(bytes, text)) text.clear();
  }
  return normalised(QString::fromStdString(text));
}

void JXInputConfig::loadConfig() {
  values_.clear();
  values_.insert(QStringLiteral("encSet"), dictionaryFromIni());
  values_.insert(QStringLiteral("jxDictArray"), dictArrFromIni());
  values_.insert(QStringLiteral("SkinID"), kDefaultSkinId);
  bool enabled = true;
  if (auto phrases = phrasesArr(&enabled)) values_.insert(QStringLiteral("phraseArray"), *phrases);
  values_.insert(QStringLiteral("PhraseEnabled"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
  values_.insert(QStringLiteral("SkinArray"), skinArray());
}

QVariantMap JXInputConfig::dictionaryFromIni() {
  const auto doc = readIni(userPath(QStringLiteral("env.ini")));
  if (!doc) return {};
  const ZVIniSection* setting = doc->section("Setting");
  return setting ? sectionMap(*setting) : QVariantMap();
}

QVariantList JXInputConfig::dictArrFromIni() {
  QVariantMap counts;  // id to scdcitem
  if (const auto versions = readIni(userPath(QStringLiteral("scdlist_version.ini")))) {
    for (const auto& entry : versions->entries()) {
      if (!entry.isSection) continue;
      const std::string* id = entry.section.find("id");
      const std::string* items = entry.section.find("scdcitem");
      if (id && items) counts.insert(QString::fromStdString(*id), QString::fromStdString(*items));
    }
  }
  QVariantList out;
  const auto list = readIni(userPath(QStringLiteral("scdlist.ini")));
  if (!list) return out;
  for (const auto& entry : list->entries()) {
    if (!entry.isSection || !entry.section.find("name")) continue;
    QVariantMap row = sectionMap(entry.section);
    const QString id = row.value(QStringLiteral("id")).toString();
    if (counts.contains(id)) row.insert(QStringLiteral("phraseCount"), counts.value(id));
    row.insert(QStringLiteral("isEnabled"), QStringLiteral("yes"));
    out << row;
  }
  return out;
}

std::optional<QVariantList> JXInputConfig::phrasesArr(bool* enabled) {
  const auto text = readText(phrasesPath());
  if (!text) return std::nullopt;
  QVariantList phrases = ZVPhrasesFromText(*text, enabled);
  if (phrases.isEmpty()) return std::nullopt;
  return phrases;
}

QString JXInputConfig::phrasesText(const QVariantList& phrases, bool enabled) {
  return ZVPhrasesText(phrases, enabled);
}

QVariantList JXInputConfig::skinArray() {
  const QVariantList listed = JXPropertyList::readDictionary(userPath(QStringLiteral("skin.plist")))
                                  .value_or(QVariantMap())
                                  .value(QStringLiteral("SkinArray"))
                                  .toList();
  QVariantList out;
  const QDir folder(userPath(QStringLiteral("Skin")));
  const QStringList names =
      folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& name : names) {
    // A hidden file (nothing before its first ".") names no skin.
    const QString id = name.section(QLatin1Char('.'), 0, 0);
    if (id.isEmpty()) continue;
    for (const QVariant& entry : listed)
      if (entry.toMap().value(QStringLiteral("id")).toString() == id) out << entry;
  }
  return out;
}

bool JXInputConfig::saveConfig(const QString& key) {
  if (key == QLatin1String("SkinArray")) {
    return JXPropertyList::writeFile(userPath(QStringLiteral("skin.plist")),
                                     QVariantMap{{QStringLiteral("SkinArray"), values_.value(key).toList()}});
  }
  if (key == QLatin1String("phraseArray")) {
    const bool enabled = values_.value(QStringLiteral("PhraseEnabled")).toInt() != 0;
    const QString text = phrasesText(values_.value(key).toList(), enabled);
    // UTF-16 in the machine's order (little-endian here) with its mark.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QDir().mkpath(QFileInfo(phrasesPath()).absolutePath());
    return JXAtomicFile::write(phrasesPath(), bytes);
  }
  if (key == QLatin1String("symbolSubsituteArray")) {
    const QString path = userPath(QStringLiteral("symbolSubsitute.plist"));
    const auto list = JXPropertyList::readArray(path);
    if (!list) return false;
    QVariantList out;
    for (const QVariant& v : *list) {
      QVariantMap entry = v.toMap();
      entry.insert(QStringLiteral("isCheck"), QStringLiteral("0"));
      out << entry;
    }
    return JXPropertyList::writeFile(path, out);
  }
  return false;
}
