#include "IMKDesktopIds.h"

#include "base/ZVRegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <mutex>

namespace {

// Bounds on what the applications folders make the index read.
constexpr qsizetype kMaxEntries = 8192;
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

struct Entry {
  QString exec;
  QString wmClass;
  bool hidden = false;
};

// "Exec", "StartupWMClass" and "Hidden" of the group [Desktop Entry]; the
// first of a repeated key counts.
Entry readEntry(const QString& path) {
  Entry entry;
  const ZVFileBytes file = ZVReadRegularFile(QFile::encodeName(path).toStdString(), kMaxEntryBytes);
  if (file.status != ZVReadStatus::Ok) return entry;
  bool inGroup = false, exec = false, wmClass = false;
  for (const QString& raw :
       QString::fromUtf8(file.bytes.data(), qsizetype(file.bytes.size())).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      inGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!inGroup || eq <= 0) continue;
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Exec") && !exec) {
      entry.exec = value;
      exec = true;
    } else if (key == QLatin1String("StartupWMClass") && !wmClass) {
      entry.wmClass = value;
      wmClass = true;
    } else if (key == QLatin1String("Hidden")) {
      entry.hidden = value == QLatin1String("true");
    }
  }
  return entry;
}

struct Index {
  QStringList folders;
  QList<QDateTime> changed;
  QHash<QString, QString> ids;        // lower-cased id -> id
  QHash<QString, QString> wmClasses;  // lower-cased class -> id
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
      if (read >= kMaxEntries) return;
      const QString id = file.chopped(8);
      if (id.isEmpty() || seen.contains(id)) continue;  // an earlier folder's entry wins
      seen.insert(id, true);
      ++read;
      const Entry entry = readEntry(folder + QLatin1Char('/') + file);
      if (entry.hidden) continue;  // an entry deleted for this user
      index.ids.insert(id.toLower(), id);
      if (!entry.wmClass.isEmpty()) index.wmClasses.insert(entry.wmClass.toLower(), id);
      const QString program = IMKDesktopIds::execProgram(entry.exec);
      if (program.isEmpty()) continue;
      const auto it = index.programs.constFind(program);
      index.programs.insert(program, it == index.programs.cend() || *it == id ? id : QString());
    }
  }
}

}  // namespace

namespace IMKDesktopIds {

QString execProgram(const QString& exec) {
  const QStringList words = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  qsizetype i = 0;
  if (!words.isEmpty() && (words[0] == QLatin1String("env") || words[0].endsWith(QLatin1String("/env")))) {
    for (i = 1; i < words.size() && words[i].contains(QLatin1Char('=')); ++i) {
    }
  }
  if (i >= words.size()) return {};
  QString word = words[i];
  word.remove(QLatin1Char('"'));
  return word.mid(word.lastIndexOf(QLatin1Char('/')) + 1);
}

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
  if (const auto it = index.programs.constFind(program); it != index.programs.cend() && !it->isEmpty()) return *it;
  return program;
}

}  // namespace IMKDesktopIds
