// The preferences program's store for what is not a preference pair: the
// engine's "Setting" section of env.ini (read only), the installed cell
// dictionaries, the custom phrases, the installed skins and the symbol
// substitutions. loadConfig reads them all into one configuration
// dictionary; saveConfig writes three of them back. Main thread only.
//
// Files, in the per-user folder (GetUserImPath()):
// - Phrases.ini, the engine's custom-phrase file: UTF-16 with a byte-order
//   mark, "trigger,position=phrase" (a phrase of several lines on the lines
//   after "trigger,position="), read and written by JXInput's own reader
//   (ZVPhrasesText); a negative position means custom phrases are off.
//   What the page cannot show (a trigger holding a CR, a key without a
//   position, lines that give no phrase) is written back as it stands. A
//   file without a byte-order mark is read as JXInput reads it: as UTF-8
//   when the whole file is valid UTF-8, else as GBK. A file that could not be read or decoded is never
//   rewritten. A save copies the file it replaces to Backup/Phrases.ini
//   (one copy) unless it holds the bytes this process last wrote there
//   (kept in memory only): within one run the backup is the file from
//   before the run's first save, and a new run's first save backs up the
//   earlier run's output.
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
  // for a list whose text would not be valid UTF-16 (a lone surrogate, a
  // NUL), and for a list with a phrase JXInput would read otherwise than it
  // stands (ZVPhrasesText); saveError says why.
  bool saveConfig(const QString& key);

  // Why Phrases.ini could not be read at the last loadConfig (empty when it
  // was read or is missing); the phrases are not saved while it is set.
  const QString& phrasesError() const { return m_phrasesError; }
  // Why the last saveConfig of "phraseArray" failed (empty after a success).
  const QString& saveError() const { return m_saveError; }
  // The text of Phrases.ini at the last loadConfig that the page cannot
  // show (ZVPhrasesFromText): each save writes it back as it is, its
  // phrases switched on or off with the others.
  const QStringList& keptPhrases() const { return m_keptPhrases; }
  // The phrases and the switch as Phrases.ini holds them: read at the last
  // loadConfig, or written by the last save of "phraseArray" that succeeded.
  const QVariantList& filePhrases() const { return m_filePhrases; }
  bool filePhrasesEnabled() const { return m_filePhrasesEnabled; }

  // The readers behind loadConfig.
  static QVariantMap dictionaryFromIni();  // "Setting" of env.ini
  static QVariantList dictArrFromIni();    // scdlist.ini with scdlist_version.ini
  // The phrases of Phrases.ini (its text decoded as JXInput decodes it: by
  // its byte-order mark, as readText takes such a file, else whole as UTF-8
  // when it is valid UTF-8, else whole as GBK; every line break kept); `enabled` is
  // cleared when a position is negative. Empty optional when the file is missing, holds no pair shown,
  // or cannot be read or decoded (then `failure`, when given, says which;
  // for an undecodable file, with the encodings that read it).
  // The text that is not shown goes to `kept`, when given.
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
  QVariantList m_filePhrases;
  bool m_filePhrasesEnabled = true;
  // The bytes of Phrases.ini as this program last wrote them.
  std::optional<std::string> m_written;
};
