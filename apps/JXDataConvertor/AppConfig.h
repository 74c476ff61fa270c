// Every source and target path of the import of the earlier input method's
// data, computed once from the resources folder, the per-user folder and the
// configuration folder, then overridden key by key from "argv.plist" in the
// converter's own resources (the folder JXDataConvertor inside the resources
// folder). Single-threaded, like the whole converter.
//
// Paths whose names begin with jx are the earlier input method's files (the
// sources); those beginning with aim are this system's files (the targets).
// An override replaces only the path it names: moving imeAppSupportFolder
// moves no target.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

// One cell dictionary the earlier input method had installed.
struct JXCellDictInfo {
  QString name;
  QString path;
  QString type;
};

class AppConfig {
 public:
  // The paths of the installed system: JXFolders' resources, per-user and
  // configuration folders; made on first use.
  static const AppConfig& sharedInstance();

  // The paths over the given folders (no trailing slash), with the
  // overrides of <resources>/JXDataConvertor/argv.plist; logs the start-up
  // lines.
  AppConfig(const QString& resourcesFolder, const QString& supportFolder, const QString& preferencesFolder);

  // The names of the paths, in the order they are listed.
  static const QStringList& propertyNames();
  // The path called `name`; empty for a name that is none.
  QString value(const QString& name) const;

  QString imeAppResourcesPath() const { return value("imeAppResourcesPath"); }
  QString imeAppSupportFolder() const { return value("imeAppSupportFolder"); }
  QString stdSymbolSubsitutePath() const { return value("stdSymbolSubsitutePath"); }
  QString jxCnUserDictPath() const { return value("jxCnUserDictPath"); }
  QString jxEnUserDictPath() const { return value("jxEnUserDictPath"); }
  QString jxSettingsPath() const { return value("jxSettingsPath"); }
  QString jxCellDictsFolder() const { return value("jxCellDictsFolder"); }
  QString jxPhrasesPath() const { return value("jxPhrasesPath"); }
  QString ruzuPyPath() const { return value("ruzuPyPath"); }
  QString aimCnUserDictPath() const { return value("aimCnUserDictPath"); }
  QString aimEnUserDictPath() const { return value("aimEnUserDictPath"); }
  QString aimCellDictsFolder() const { return value("aimCellDictsFolder"); }
  QString aimPhrasesPath() const { return value("aimPhrasesPath"); }
  QString aimSettingsPath() const { return value("aimSettingsPath"); }
  QString aimFuzzyFilePath() const { return value("aimFuzzyFilePath"); }
  QString aimSkinsRecordPath() const { return value("aimSkinsRecordPath"); }
  QString aimSymbolSubsitutePath() const { return value("aimSymbolSubsitutePath"); }

  // The cell dictionaries listed under "DictArray" in the earlier input
  // method's preferences, each found in jxCellDictsFolder or else in the
  // resources folder; those found in neither are left out. Nothing when the
  // list is missing or empty or none is found. Read at each call.
  std::optional<std::vector<JXCellDictInfo>> jxCellDictInfos() const;

  // Whether a file that is there but cannot be taken is named on standard
  // error ("<path> not read: <why>"); a missing file never is.
  enum class Naming { Named, Quiet };

  // The dictionary of the property list at `path`, read without changing
  // the file (the earlier input method's files stay as they are). Nothing
  // when it is missing, no regular file, larger than 1 MiB, no property
  // list or no dictionary.
  static std::optional<QVariantMap> readDictionary(const QString& path, Naming naming = Naming::Named);
  // The same for a top-level array.
  static std::optional<QVariantList> readArray(const QString& path, Naming naming = Naming::Named);

 private:
  std::map<QString, QString> m_values;
};
