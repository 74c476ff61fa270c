// The preferences program's store for what is not a preference pair: the
// engine's "Setting" section of env.ini (read only), the installed cell
// dictionaries, the custom phrases, the installed skins and the symbol
// substitutions. loadConfig reads them all into one configuration
// dictionary; saveConfig writes three of them back. Main thread only.
//
// Files, in the per-user folder (GetUserImPath()):
// - Phrases.ini, the engine's custom-phrase file: UTF-16 with a byte-order
//   mark, one "trigger,position=phrase" line each; a negative position on
//   every line means custom phrases are off. Pairs the page cannot show
//   (a trigger starting with white space or holding a CR, a key without
//   one comma) are written back as they stand. A file that could not be read
//   or decoded is never rewritten; before each rewrite the file being
//   replaced is kept as Backup/Phrases.ini (one copy, replaced each time).
// - skin.plist: {SkinArray: [{id, name, version, date, author, desc,
//   isSysSkin}]}, listing the skins whose files lie in "Skin/".
// - symbolSubsitute.plist: [{key, value, isCheck}].
// - autoEngUserSet.plist: [{name, identifier, iconPath, isCheck, from}].
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>

class JXInputConfig {
 public:
  // Why a text file gave no text.
  struct ReadFailure {
    enum Kind { Missing, Unreadable, Undecodable } kind = Missing;
    QString reason;  // for the user, Chinese
  };

  static JXInputConfig& sharedInstance();

  // Rebuilds the configuration: encSet, jxDictArray, SkinID, phraseArray
  // with PhraseEnabled, SkinArray.
  void loadConfig();

  QVariant objectForKey(const QString& key) const { return m_values.value(key); }
  void setObject(const QVariant& value, const QString& key) { m_values.insert(key, value); }
  void removeObjectForKey(const QString& key) { m_values.remove(key); }

  // Writes "SkinArray", "phraseArray" or "symbolSubsituteArray"; false for
  // any other key and when the write fails. "phraseArray" is refused while
  // Phrases.ini could not be read at the last load or cannot be read now,
  // and for a list whose text would not be valid UTF-16 (a lone surrogate,
  // a NUL); saveError says why.
  bool saveConfig(const QString& key);

  // Why Phrases.ini could not be read at the last loadConfig (empty when it
  // was read or is missing); the phrases are not saved while it is set.
  const QString& phrasesError() const { return m_phrasesError; }
  // Why the last saveConfig of "phraseArray" failed (empty after a success).
  const QString& saveError() const { return m_saveError; }
  // The pairs of Phrases.ini at the last loadConfig that the page cannot
  // show (ZVPhrasesFromText): each save writes them back as they are.
  const QStringList& keptPhrases() const { return m_keptPhrases; }

  // The readers behind loadConfig.
  static QVariantMap dictionaryFromIni();  // "Setting" of env.ini
  static QVariantList dictArrFromIni();    // scdlist.ini with scdlist_version.ini
  // The phrases of Phrases.ini; `enabled` is cleared when a position is
  // negative. Empty optional when the file is missing, holds no pair shown,
  // or cannot be read or decoded (then `failure`, when given, says which).
  // The text of the pairs that are not shown goes to `kept`, when given.
  static std::optional<QVariantList> phrasesArr(bool* enabled, ReadFailure* failure = nullptr,
                                                QStringList* kept = nullptr);
  static QVariantList skinArray();

  // A text file decoded as UTF-8, else GB18030, else UTF-16 (the first
  // giving more than 5 characters; else the UTF-16 text, else the first
  // decoding that succeeded at all), with a leading byte-order mark and the
  // carriage return of every CR LF dropped. Only a regular file is read,
  // without blocking, up to the INI readers' size cap. Empty optional when
  // the file is missing, cannot be read, or no decoding takes it, with the
  // case in `failure` when given; an empty file is empty text.
  static std::optional<QString> readText(const QString& path, ReadFailure* failure = nullptr);
  // The same decoding of bytes already read; empty optional when no
  // decoding takes them.
  static std::optional<QString> decodeText(const std::string& bytes);

  // The Phrases.ini text for `phrases` (trigger, position, phrase; the
  // position negated when `enabled` is false).
  static QString phrasesText(const QVariantList& phrases, bool enabled);

  static QString phrasesPath();
  static QString phrasesBackupPath();  // Backup/Phrases.ini
  static QString userPath(const QString& name);

 private:
  JXInputConfig() = default;
  bool savePhrases();

  QVariantMap m_values;
  QString m_phrasesError;
  QString m_saveError;
  QStringList m_keptPhrases;
};
