#include "AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/ZVRegularFile.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"

namespace {

// The property lists read here (the earlier input method's preferences,
// the default symbol list, the overrides) are a few kilobytes; far larger
// is no such file and is refused before it is parsed.
constexpr quint64 c_largestPropertyList = 1 << 20;

QString Join(const QString& folder, const QString& name) { return QDir::cleanPath(folder + QLatin1Char('/') + name); }

// A regular file only, read without blocking and within the cap, whose
// top-level value is of `kind`. A file that is there but cannot be taken
// (unreadable, too large, no property list, another kind of value) is named
// with the reason unless `naming` is quiet; a missing one is nothing to say.
std::optional<QVariant> ReadPropertyList(const QString& path, QMetaType::Type kind, AppConfig::Naming naming) {
  const auto refuse = [&](const std::string& why) {
    if (naming == AppConfig::Naming::Named) qWarning("%s not read: %s", qUtf8Printable(path), why.c_str());
    return std::nullopt;
  };
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), c_largestPropertyList);
  if (file.status == ZVReadStatus::Missing) return std::nullopt;
  if (file.status != ZVReadStatus::Ok) return refuse(ZVReadStatusText(file.status, file.error));
  auto value = JXPropertyList::fromData(QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())));
  if (!value) return refuse("not a property list");
  if (value->typeId() != kind)
    return refuse(kind == QMetaType::QVariantMap ? "the property list holds no dictionary"
                                                 : "the property list holds no array");
  return value;
}

}  // namespace

const AppConfig& AppConfig::sharedInstance() {
  static const AppConfig* const config =
      new AppConfig(JXFolders::resources(), JXFolders::userData(), JXFolders::userConfig());  // never destroyed
  return *config;
}

const QStringList& AppConfig::propertyNames() {
  static const QStringList names = {
      "imeAppResourcesPath", "imeAppSupportFolder",   "stdSymbolSubsitutePath", "jxCnUserDictPath", "jxEnUserDictPath",
      "jxSettingsPath",      "jxCellDictsFolder",     "jxPhrasesPath",          "ruzuPyPath",       "aimCnUserDictPath",
      "aimEnUserDictPath",   "aimCellDictsFolder",    "aimPhrasesPath",         "aimSettingsPath",  "aimFuzzyFilePath",
      "aimSkinsRecordPath",  "aimSymbolSubsitutePath"};
  return names;
}

AppConfig::AppConfig(const QString& resourcesFolder, const QString& supportFolder, const QString& preferencesFolder) {
  const QString resources = QDir::cleanPath(resourcesFolder);
  const QString support = QDir::cleanPath(supportFolder);
  const QString preferences = QDir::cleanPath(preferencesFolder);
  m_values = {
      {"imeAppResourcesPath", resources},
      {"imeAppSupportFolder", support},
      // The default list shipped with the preferences program.
      {"stdSymbolSubsitutePath", Join(resources, "symbolSubsitute.plist")},
      {"jxCnUserDictPath", Join(preferences, "com.kelvane.inputmethod.JXInput.cn_dict_user")},
      {"jxEnUserDictPath", Join(preferences, "com.kelvane.inputmethod.JXInput.en_dict_user")},
      {"jxSettingsPath", Join(preferences, "com.kelvane.inputmethod.JXInput.plist")},
      {"jxCellDictsFolder", Join(support, "Dict")},
      {"jxPhrasesPath", Join(support, "Dict/speccandpy.dic")},
      {"ruzuPyPath", Join(resources, "ruzu_py.bin")},
      {"aimCnUserDictPath", Join(support, "ruzu_usr_v1.bin")},
      {"aimEnUserDictPath", Join(support, "ruzu_eng.bin")},
      {"aimCellDictsFolder", Join(support, "scd")},
      // The engine's custom-phrase file, under the one name every program uses.
      {"aimPhrasesPath", Join(support, "Phrases.ini")},
      {"aimSettingsPath", Join(support, "env.ini")},
      {"aimFuzzyFilePath", Join(support, "Fuzzy.dat")},
      {"aimSkinsRecordPath", Join(support, "skin.plist")},
      {"aimSymbolSubsitutePath", Join(support, "symbolSubsitute.plist")},
  };

  // Overrides, key by key. Only text names a path: any other value would
  // later be taken for one, so it is skipped like an unknown key.
  if (const auto overrides = readDictionary(Join(resources, "JXDataConvertor/argv.plist"))) {
    for (auto it = overrides->cbegin(); it != overrides->cend(); ++it) {
      const auto slot = m_values.find(it.key());
      if (slot == m_values.end() || it.value().typeId() != QMetaType::QString) {
        qInfo(" don't have the property named '%s'", qUtf8Printable(it.key()));
        continue;
      }
      slot->second = it.value().toString();
    }
  }

  qInfo(" _imeAppSupportFolder : %s", qUtf8Printable(imeAppSupportFolder()));
  qInfo("    _jxCnUserDictPath : %s", qUtf8Printable(jxCnUserDictPath()));
  qInfo("    _jxEnUserDictPath : %s", qUtf8Printable(jxEnUserDictPath()));
  qInfo("      _jxSettingsPath : %s", qUtf8Printable(jxSettingsPath()));
  qInfo(" _stdSymbolSubsitutePath : %s", qUtf8Printable(stdSymbolSubsitutePath()));
}

QString AppConfig::value(const QString& name) const {
  const auto it = m_values.find(name);
  return it == m_values.end() ? QString() : it->second;
}

std::optional<std::vector<JXCellDictInfo>> AppConfig::jxCellDictInfos() const {
  // The settings step has named a settings file it could not read.
  const auto settings = readDictionary(jxSettingsPath(), Naming::Quiet);
  if (!settings) return std::nullopt;
  const QVariant list = settings->value("DictArray");
  if (list.typeId() != QMetaType::QVariantList) return std::nullopt;
  std::vector<JXCellDictInfo> infos;
  for (const QVariant& element : list.toList()) {
    if (element.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap entry = element.toMap();
    const QString fileName = entry.value("fileName").toString();
    if (fileName.isEmpty()) continue;
    QString path = Join(jxCellDictsFolder(), fileName);
    if (!QFileInfo(path).isFile()) path = Join(imeAppResourcesPath(), fileName);
    if (!QFileInfo(path).isFile()) continue;
    infos.push_back({entry.value("title").toString(), path, entry.value("type").toString()});
  }
  if (infos.empty()) return std::nullopt;
  return infos;
}

std::optional<QVariantMap> AppConfig::readDictionary(const QString& path, Naming naming) {
  const auto value = ReadPropertyList(path, QMetaType::QVariantMap, naming);
  if (!value) return std::nullopt;
  return value->toMap();
}

std::optional<QVariantList> AppConfig::readArray(const QString& path, Naming naming) {
  const auto value = ReadPropertyList(path, QMetaType::QVariantList, naming);
  if (!value) return std::nullopt;
  return value->toList();
}
