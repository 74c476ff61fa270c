/*
 * Maps a program name to a desktop id from the .desktop files of the applications folders.
 * idOfProgram keeps one static index behind a mutex. It rebuilds the index when the folder list or
 * any folder's own modification time differs from what the index recorded. It then looks the name
 * up as an id, then as a StartupWMClass (both lower-cased), then as an Exec program.
 */
#include "IMKDesktopIds.h"

#include "base/ZVRegularFile.h"
#include "platform/ZVDesktopEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <mutex>

namespace {

// Bounds on what the applications folders make the index read.
constexpr qsizetype kMaxEntries = 8192;
// A file that ZVReadRegularFile does not read as Ok under this bound becomes an empty entry in
// readEntry.
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

// The entry of a desktop file, read under the bound; an unreadable one
// names nothing but its id.
ZVDesktopEntry readEntry(const QString& path) {
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), kMaxEntryBytes);
  if (file.status != ZVReadStatus::Ok) return {};
  return ZVParseDesktopEntry(file.bytes).value_or(ZVDesktopEntry{});
}

struct Index {
  QStringList folders;
  QList<QDateTime> changed;
  QHash<QString, QString> ids;        // lower-cased id -> id
  QHash<QString, QString> wmClasses;  // lower-cased class -> id
  // A program run by two different ids maps to an empty string; lookups treat that as no match.
  QHash<QString, QString> programs;   // program -> id; empty when ambiguous
};

QList<QDateTime> changeTimes(const QStringList& folders) {
  QList<QDateTime> times;
  for (const QString& folder : folders) times << QFileInfo(folder).lastModified();
  return times;
}

void build(Index& index, const QStringList& folders) {
  index = Index{folders, changeTimes(folders), {}, {}, {}};
  QHash<QString, bool> seen;
  qsizetype read = 0;
  for (const QString& folder : folders) {
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
      // kMaxEntries counts distinct ids, hidden ones included; once it is reached, the rest of
      // every folder goes unindexed.
      if (read >= kMaxEntries) return;
      // chopped(8) drops ".desktop" from the file name.
      const QString id = file.chopped(8);
      // The id is marked seen before the hidden check, so a hidden entry in an earlier folder also
      // masks the same id in later folders.
      if (id.isEmpty() || seen.contains(id)) continue;  // an earlier folder's entry wins
      seen.insert(id, true);
      ++read;
      const ZVDesktopEntry entry = readEntry(folder + QLatin1Char('/') + file);
      if (entry.hidden) continue;  // an entry deleted for this user
      index.ids.insert(id.toLower(), id);
      if (!entry.wmClass.empty()) index.wmClasses.insert(QString::fromStdString(entry.wmClass).toLower(), id);
      const QString program = IMKDesktopIds::execProgram(QString::fromStdString(entry.exec));
      if (program.isEmpty()) continue;
      const auto it = index.programs.constFind(program);
      // For example, a.desktop and b.desktop both running "gedit" leave "gedit" mapped to an empty
      // string. A third id keeps it empty, because the empty string never equals that id.
      index.programs.insert(program, it == index.programs.cend() || *it == id ? id : QString());
    }
  }
}

}  // namespace

namespace IMKDesktopIds {

QString execProgram(const QString& exec) { return QString::fromStdString(ZVExecProgramName(exec.toStdString())); }

QString idOfProgram(const QString& program) {
  if (program.isEmpty()) return program;
  static std::mutex lock;
  static Index index;
  const std::lock_guard<std::mutex> hold(lock);
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  if (folders != index.folders || changeTimes(folders) != index.changed) build(index, folders);
  const QString key = program.toLower();
  if (const auto it = index.ids.constFind(key); it != index.ids.cend()) return *it;
  if (const auto it = index.wmClasses.constFind(key); it != index.wmClasses.cend()) return *it;
  // Programs are matched with their case as given, unlike ids and window classes.
  if (const auto it = index.programs.constFind(program); it != index.programs.cend() && !it->isEmpty()) return *it;
  return program;
}

}  // namespace IMKDesktopIds
