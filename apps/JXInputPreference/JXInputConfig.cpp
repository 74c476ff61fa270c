#include "JXInputConfig.h"

#include "JXAtomicFile.h"
#include "JXPropertyList.h"
#include "ZVFolders.h"
#include "ini/ZVIniEncoding.h"
#include "ini/ZevraIniParser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

const QString kDefaultSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");

// Strips what the INI reader cannot take from an engine-written file: a
// byte-order mark in front, the carriage return of each CR LF pair, and the
// line feed that ends the file (the reader would add it to the last value).
QString normalised(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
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

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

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

// The INI reader's rules (";" comments, continuation lines, a later key
// replacing an earlier one), except that the phrase is everything after the
// first "=": the engine reads the whole line, so a phrase holding "=" must
// survive a load and a save.
std::optional<QVariantList> JXInputConfig::phrasesArr(bool* enabled) {
  const auto text = readText(phrasesPath());
  if (!text) return std::nullopt;
  std::vector<std::pair<QString, QString>> pairs;
  std::map<QString, size_t> index;
  std::optional<size_t> last;
  for (const QString& line : text->split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char(';'))) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
      if (last) pairs[*last].second += QLatin1Char('\n') + line;
      continue;
    }
    const QString key = line.left(eq);
    auto [it, added] = index.emplace(key, pairs.size());
    if (added) pairs.emplace_back(key, QString());
    pairs[it->second].second = line.mid(eq + 1);
    last = it->second;
  }
  if (pairs.empty()) return std::nullopt;
  QVariantList out;
  for (const auto& [key, value] : pairs) {
    QVariantMap entry{{QStringLiteral("phraseValue"), value.trimmed()}};
    const QStringList parts = key.split(QLatin1Char(','));
    if (parts.size() == 2) {
      const int position = parts[1].toInt();
      if (position < 0 && enabled) *enabled = false;
      entry.insert(QStringLiteral("phraseKey"), parts[0]);
      entry.insert(QStringLiteral("phrasePosition"), QString::number(std::abs(position)));
    }
    out << entry;
  }
  return out;
}

QString JXInputConfig::phrasesText(const QVariantList& phrases, bool enabled) {
  // One line per trigger and position; a repeated pair keeps the later
  // phrase in the earlier place.
  std::vector<std::pair<QString, QString>> lines;
  std::map<QString, size_t> index;
  for (const QVariant& v : phrases) {
    const QVariantMap entry = v.toMap();
    const QString trigger = entry.value(QStringLiteral("phraseKey")).toString();
    const QString phrase = entry.value(QStringLiteral("phraseValue")).toString();
    if (isBlank(trigger) || isBlank(phrase)) continue;
    const int position = entry.value(QStringLiteral("phrasePosition")).toInt();
    const QString key = trigger + QLatin1Char(',') + QString::number(enabled ? position : -position);
    auto [it, added] = index.emplace(key, lines.size());
    if (added) lines.emplace_back(key, QString());
    lines[it->second].second = phrase;
  }
  QString text;
  for (const auto& [key, phrase] : lines) text += key + QLatin1Char('=') + phrase + QLatin1Char('\n');
  return text.trimmed() + QLatin1Char('\n');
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
