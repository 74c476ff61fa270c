#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "AppConfig.h"
#include "JXProcess.h"
#include "JXPropertyList.h"
#include "UserSettings.h"

// The settings step's files: reading the preferences and the default symbol
// list, writing the targets.
namespace UserSettings {

namespace {

void ReportMissingSymbolList() {
  static const char c_message[] = " symbolSubsitute.plist not found !";
  qInfo("%s", c_message);
  // Shown through the desktop's notice program when there is one; not
  // awaited.
  const QString notifier = QStandardPaths::findExecutable(QStringLiteral("notify-send"));
  if (!notifier.isEmpty()) JXProcess::startDetached(notifier, {QString::fromUtf8(c_message)});
}

bool MakeFolderOf(const QString& path) { return QDir().mkpath(QFileInfo(path).absolutePath()); }

}  // namespace

void convert(const AppConfig& config) {
  const auto preferences = AppConfig::readDictionary(config.jxSettingsPath());
  if (!preferences) return;
  std::optional<QVariantList> defaultSymbols;
  if (BoolReading(preferences->value(QStringLiteral("UseFanTiSymbol"))))
    defaultSymbols = AppConfig::readArray(config.stdSymbolSubsitutePath());
  const Translation t = Translate(*preferences, defaultSymbols);
  if (t.symbolListMissing) ReportMissingSymbolList();

  if (!t.skins.isEmpty() && MakeFolderOf(config.aimSkinsRecordPath()))
    JXPropertyList::writeFile(config.aimSkinsRecordPath(), QVariantMap{{QStringLiteral("SkinArray"), t.skins}});
  if (!t.symbols.isEmpty() && MakeFolderOf(config.aimSymbolSubsitutePath()))
    JXPropertyList::writeFile(config.aimSymbolSubsitutePath(), t.symbols);
  if (!t.fuzzy.empty()) {
    ZVIniDocument fuzzy;
    fuzzy.setSection("Fuzzy") = t.fuzzy;
    const QString path = config.aimFuzzyFilePath();
    ZevraIniParser::writeDictionary(fuzzy, ZevraIniParser::kUTF16StringEncoding, path.toStdString());
    qInfo(" NSUnicodeStringEncoding toFuzzyFilePath : %s", qUtf8Printable(path));
  }
  // UTF-16 with its byte-order mark: the engine reads an INI file without
  // one as code page 936, which would garble every non-ASCII value.
  ZVIniDocument env;
  env.setSection("Setting") = t.setting;
  ZevraIniParser::writeDictionary(env, ZevraIniParser::kUTF16StringEncoding, config.aimSettingsPath().toStdString());
}

}  // namespace UserSettings
