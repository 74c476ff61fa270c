// The preferences program's store for what is not a preference pair: the
// engine's "Setting" section of env.ini (read only), the installed cell
// dictionaries, the custom phrases, the installed skins and the symbol
// substitutions. loadConfig reads them all into one configuration
// dictionary; saveConfig writes three of them back. Main thread only.
//
// Files, in the per-user folder (GetUserImPath()):
// - Phrases.ini, the engine's custom-phrase file: UTF-16 with a byte-order
//   mark, one "trigger,position=phrase" line each; a negative position on
//   every line means custom phrases are off.
// - skin.plist: {SkinArray: [{id, name, version, date, author, desc,
//   isSysSkin}]}, listing the skins whose files lie in "Skin/".
// - symbolSubsitute.plist: [{key, value, isCheck}].
// - autoEngUserSet.plist: [{name, identifier, iconPath, isCheck, from}].
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class JXInputConfig {
 public:
  static JXInputConfig& sharedInstance();

  // Rebuilds the configuration: encSet, jxDictArray, SkinID, phraseArray
  // with PhraseEnabled, SkinArray.
  void loadConfig();

  QVariant objectForKey(const QString& key) const { return values_.value(key); }
  void setObject(const QVariant& value, const QString& key) { values_.insert(key, value); }
  void removeObjectForKey(const QString& key) { values_.remove(key); }

  // Writes "SkinArray", "phraseArray" or "symbolSubsituteArray"; false for
  // any other key and when the write fails.
  bool saveConfig(const QString& key);

  // The readers behind loadConfig.
  static QVariantMap dictionaryFromIni();  // "Setting" of env.ini
  static QVariantList dictArrFromIni();    // scdlist.ini with scdlist_version.ini
  // The phrases of Phrases.ini; `enabled` is cleared when a position is
  // negative. Empty optional when the file is missing or holds no pair.
  static std::optional<QVariantList> phrasesArr(bool* enabled);
  static QVariantList skinArray();

  // A text file decoded as UTF-8, else GB18030, else UTF-16 (the first
  // giving more than 5 characters; else the last attempt's text), with a
  // leading byte-order mark and the carriage return of every CR LF dropped.
  // Empty optional when the file cannot be read.
  static std::optional<QString> readText(const QString& path);

  // The Phrases.ini text for `phrases` (trigger, position, phrase; the
  // position negated when `enabled` is false).
  static QString phrasesText(const QVariantList& phrases, bool enabled);

  static QString phrasesPath();
  static QString userPath(const QString& name);

 private:
  JXInputConfig() = default;
  QVariantMap values_;
};
