#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

#include "AppConfig.h"
#include "UserSettings.h"
#include "platform/JXProcess.h"
#include "platform/JXPropertyList.h"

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

// The folder of a target, made when missing; folders made here are private
// (0700), as the user's data in them is.
bool MakeFolderOf(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    if (!QFileInfo(at).isDir() && ::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  return QFileInfo(folder).isDir();
}

// Writes one INI target; a failure (also a value the format cannot hold on
// one line) is logged with its reason and leaves the file as it was.
bool WriteIni(const ZVIniDocument& document, const QString& path) {
  std::string error;
  if (ZevraIniParser::writeDictionary(document, ZevraIniParser::kUTF16StringEncoding, path.toStdString(), &error))
    return true;
  qWarning("%s not written: %s", qUtf8Printable(path), error.c_str());
  return false;
}

}  // namespace

void convert(const AppConfig& config) {
  const auto preferences = AppConfig::readDictionary(config.jxSettingsPath());
  if (!preferences) return;
  std::optional<QVariantList> defaultSymbols;
  if (BoolReading(preferences->value(QStringLiteral("UseFanTiSymbol"))))
    defaultSymbols = AppConfig::readArray(config.stdSymbolSubsitutePath());
  const Translation t = Translate(*preferences, defaultSymbols);
  if (t.symbolListMissing) ReportMissingSymbolList();
  // Each value left out is named; the other settings are written.
  for (const std::string& why : t.leftOut) qWarning("setting left out: %s", why.c_str());

  if (!t.skins.isEmpty() && MakeFolderOf(config.aimSkinsRecordPath()))
    JXPropertyList::writeFile(config.aimSkinsRecordPath(), QVariantMap{{QStringLiteral("SkinArray"), t.skins}});
  if (!t.symbols.isEmpty() && MakeFolderOf(config.aimSymbolSubsitutePath()))
    JXPropertyList::writeFile(config.aimSymbolSubsitutePath(), t.symbols);
  if (!t.fuzzy.empty()) {
    ZVIniDocument fuzzy;
    fuzzy.setSection("Fuzzy") = t.fuzzy;
    const QString path = config.aimFuzzyFilePath();
    if (WriteIni(fuzzy, path)) qInfo(" NSUnicodeStringEncoding toFuzzyFilePath : %s", qUtf8Printable(path));
  }
  // UTF-16 with its byte-order mark: the engine reads an INI file without
  // one as code page 936, which would garble every non-ASCII value.
  ZVIniDocument env;
  env.setSection("Setting") = t.setting;
  WriteIni(env, config.aimSettingsPath());
}

}  // namespace UserSettings
