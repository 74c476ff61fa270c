#include "JXInputConfig.h"

#include "ZVPhrasesText.h"
#include "auxdict/t_abbrParser.h"
#include "base/ZVRegularFile.h"
#include "common/ZVFolders.h"
#include "platform/JXAtomicFile.h"
#include "platform/JXPropertyList.h"
#include "ui/skin/ini/ZVIniEncoding.h"
#include "ui/skin/ini/ZevraIniParser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDefaultSkinId = QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456");

// The text without the byte-order mark in front of it.
QString withoutMark(QString text) {
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

// Strips what the INI reader cannot take from an engine-written file: a
// byte-order mark in front, the carriage return of each CR LF pair, and the
// line feeds that end the file (the reader would add each to the last
// value; the engine's and the converter's writers end a section with an
// empty line).
QString normalised(const QString& decoded) {
  QString text = withoutMark(decoded);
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
  static JXInputConfig* const config = new JXInputConfig;  // never destroyed
  return *config;
}

QString JXInputConfig::userPath(const QString& name) { return GetUserImPath() + name; }

// The engine's own name for the file (one file, one name).
QString JXInputConfig::phrasesPath() { return userPath(QStringLiteral("Phrases.ini")); }

QString JXInputConfig::phrasesBackupPath() { return userPath(QStringLiteral("Backup/Phrases.ini")); }

namespace {

// What the user is told about a file that could not be read.
QString ReadReason(const ZVFileBytes& file) {
  switch (file.status) {
    case ZVReadStatus::NotRegular:
      return QStringLiteral("不是普通文件");
    case ZVReadStatus::TooLarge:
      return QStringLiteral("文件过大");
    default:
      return QStringLiteral("无法读取（%1）").arg(QString::fromStdString(ZVReadStatusText(file.status, file.error)));
  }
}

}  // namespace

namespace {

// The text of the bytes as decodeText decodes it, the mark and every line
// break kept.
std::optional<QString> decoded(const std::string& bytes) {
  std::optional<std::string> first;  // the first decoding that succeeded
  if (zvini::IsValidUtf8(bytes)) {
    if (zvini::Utf16Length(bytes) > 5) return QString::fromStdString(bytes);
    first = bytes;
  }
  std::string text;
  if (zvini::DecodeGb18030(bytes, text)) {
    if (zvini::Utf16Length(text) > 5) return QString::fromStdString(text);
    if (!first) first = text;
  }
  text.clear();
  if (zvini::DecodeUtf16(bytes, text)) return QString::fromStdString(text);
  if (first) return QString::fromStdString(*first);
  return std::nullopt;
}

// The text of Phrases.ini's bytes as JXInput decodes them: by the mark they
// start with (as decoded() takes such a file), else by JXInput's rule for a
// file without one (UTF-8 when the file is valid UTF-8, else GBK), whole.
std::optional<QString> phrasesDecoded(const std::string& bytes) {
  if (t_abbrParser::IsMarked(bytes)) return decoded(bytes);
  std::u16string text;
  if (!t_abbrParser::UnmarkedText(bytes, text)) return std::nullopt;
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Why Phrases.ini's bytes give no text, and how the user makes them
// readable: JXInput takes the file by its byte-order mark, else whole as
// UTF-8 when it is valid UTF-8, else whole as GBK, so a file that is
// neither (two encodings mixed, a damaged byte) is read by neither the page
// nor JXInput until it is saved again in one encoding.
QString phrasesUndecodable() {
  return QStringLiteral(
      "无法识别文件的编码。JXInput 按文件开头的字节顺序标记（BOM）读取此文件；没有标记时，"
      "整个文件是有效的 UTF-8 就按 UTF-8 读取，否则整个按 GBK 读取，此文件无法这样完整读出。"
      "请用文本编辑器将它另存为 UTF-16 或带 BOM 的 UTF-8 编码，然后重新打开本程序。");
}

using Decoder = std::optional<QString> (*)(const std::string& bytes);

// The file's text as `decode` gives it, or why there is none.
std::optional<QString> readDecoded(const QString& path, JXInputConfig::ReadFailure* failure, Decoder decode = decoded) {
  using Failure = JXInputConfig::ReadFailure;
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), zvini::kMaxIniFileBytes);
  if (file.status != ZVReadStatus::Ok) {
    if (failure != nullptr)
      *failure = {file.status == ZVReadStatus::Missing ? Failure::Missing : Failure::Unreadable,
                  file.status == ZVReadStatus::Missing ? QStringLiteral("文件不存在") : ReadReason(file)};
    return std::nullopt;
  }
  auto text = decode(file.bytes);
  if (!text && failure != nullptr) *failure = {Failure::Undecodable, QStringLiteral("无法识别文件的编码")};
  return text;
}

}  // namespace

std::optional<QString> JXInputConfig::decodeText(const std::string& bytes) {
  const auto text = decoded(bytes);
  if (!text) return std::nullopt;
  return normalised(*text);
}

std::optional<QString> JXInputConfig::readText(const QString& path, ReadFailure* failure) {
  const auto text = readDecoded(path, failure);
  if (!text) return std::nullopt;
  return normalised(*text);
}

void JXInputConfig::loadConfig() {
  m_values.clear();
  m_values.insert(QStringLiteral("encSet"), dictionaryFromIni());
  m_values.insert(QStringLiteral("jxDictArray"), dictArrFromIni());
  m_values.insert(QStringLiteral("SkinID"), kDefaultSkinId);
  bool enabled = true;
  ReadFailure failure;
  m_phrasesError.clear();
  m_keptPhrases.clear();
  m_filePhrases.clear();
  if (auto phrases = phrasesArr(&enabled, &failure, &m_keptPhrases)) {
    m_values.insert(QStringLiteral("phraseArray"), *phrases);
    m_filePhrases = *phrases;
  } else if (failure.kind != ReadFailure::Missing) {
    m_phrasesError = phrasesPath() + QStringLiteral("：") + failure.reason;
  }
  m_filePhrasesEnabled = enabled;
  m_values.insert(QStringLiteral("PhraseEnabled"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
  m_values.insert(QStringLiteral("SkinArray"), skinArray());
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

std::optional<QVariantList> JXInputConfig::phrasesArr(bool* enabled, ReadFailure* failure, QStringList* kept) {
  if (failure != nullptr) *failure = {};
  // Every line break as it stands: JXInput ends a line at CR, LF or CR LF,
  // and an empty line at the end can be part of a phrase.
  const auto text = readDecoded(phrasesPath(), failure, phrasesDecoded);
  if (!text) {
    if (failure != nullptr && failure->kind == ReadFailure::Undecodable) failure->reason = phrasesUndecodable();
    return std::nullopt;
  }
  QVariantList phrases = ZVPhrasesFromText(withoutMark(*text), enabled, kept);
  if (phrases.isEmpty()) return std::nullopt;
  return phrases;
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
                                     QVariantMap{{QStringLiteral("SkinArray"), m_values.value(key).toList()}});
  }
  if (key == QLatin1String("phraseArray")) return savePhrases();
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

bool JXInputConfig::savePhrases() {
  m_saveError.clear();
  if (!m_phrasesError.isEmpty()) {
    m_saveError = m_phrasesError;
    return false;
  }
  const bool enabled = m_values.value(QStringLiteral("PhraseEnabled")).toInt() != 0;
  QStringList refused;
  const QString text =
      ZVPhrasesText(m_values.value(QStringLiteral("phraseArray")).toList(), enabled, m_keptPhrases, &refused);
  // A phrase JXInput would read otherwise than it stands: nothing is
  // written, so that JXInput offers what it offered before.
  if (!refused.isEmpty()) {
    constexpr qsizetype kNamed = 5;
    m_saveError = QStringLiteral("以下自定义短语无法按原样保存：\n") + refused.mid(0, kNamed).join(QLatin1Char('\n'));
    if (refused.size() > kNamed) m_saveError += QStringLiteral("\n……共%1条").arg(refused.size());
    return false;
  }
  // A lone surrogate would make the whole file undecodable, a NUL ends the
  // engine's line; the pairs kept as they were read go back as they are.
  qsizetype keptNuls = 0;
  for (const QString& source : m_keptPhrases) keptNuls += source.count(QChar(0));
  if (!text.isValidUtf16() || text.count(QChar(0)) > keptNuls) {
    m_saveError = QStringLiteral("短语中含有无法保存的字符");
    return false;
  }
  // The file being replaced: it must read, and it is kept as the backup.
  const std::string path = QFile::encodeName(phrasesPath()).toStdString();
  const ZVFileBytes old = ZVReadRegularFile(path, zvini::kMaxIniFileBytes);
  if (old.status != ZVReadStatus::Ok && old.status != ZVReadStatus::Missing) {
    m_saveError = phrasesPath() + QStringLiteral("：") + ReadReason(old);
    return false;
  }
  if (old.status == ZVReadStatus::Ok) {
    if (!phrasesDecoded(old.bytes)) {
      m_saveError = phrasesPath() + QStringLiteral("：") + phrasesUndecodable();
      return false;
    }
    // The file as it was before this run's first save over it: the bytes
    // this run wrote itself are not kept again, so that the saves of one
    // edit leave the file from before them in the backup. What was written
    // is known to this run only.
    if (!m_written || old.bytes != *m_written) {
      QDir().mkpath(QFileInfo(phrasesBackupPath()).absolutePath());
      if (!JXAtomicFile::write(phrasesBackupPath(), QByteArray::fromStdString(old.bytes))) {
        m_saveError = phrasesBackupPath() + QStringLiteral("：无法写入备份");
        return false;
      }
    }
  }
  // UTF-16 in the machine's order (little-endian here) with its mark.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  QDir().mkpath(QFileInfo(phrasesPath()).absolutePath());
  if (!JXAtomicFile::write(phrasesPath(), bytes)) {
    m_saveError = phrasesPath() + QStringLiteral("：无法写入");
    return false;
  }
  m_written = bytes.toStdString();
  m_filePhrases = m_values.value(QStringLiteral("phraseArray")).toList();
  m_filePhrasesEnabled = enabled;
  return true;
}
