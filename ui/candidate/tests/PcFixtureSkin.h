// The PC-style fixture skin of the candidate view tests (tests/data/
// pcskin_night, drawn by make_pc_fixture_skin.py) and copies of it with
// another skin.ini.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace pcfixture {

// The fixture's folder in the source tree.
inline QString folder() { return QStringLiteral(JX_PC_FIXTURE_SKIN); }

// The fixture's own skin.ini.
inline QString ini() {
  QFile file(QDir(folder()).filePath(QStringLiteral("skin.ini")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Copies the fixture's pictures into `target` with `iniText` as its
// skin.ini; true on success.
inline bool copyWithIni(const QString& target, const QString& iniText) {
  QDir().mkpath(target);
  const QDir source(folder());
  for (const QString& name : source.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    QFile::remove(QDir(target).filePath(name));
    if (!QFile::copy(source.filePath(name), QDir(target).filePath(name))) return false;
  }
  QFile out(QDir(target).filePath(QStringLiteral("skin.ini")));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return out.write(iniText.toUtf8()) >= 0;
}

// The fixture's skin.ini with `key`'s line in `section` replaced by
// "key=value" (added at the section's end when absent).
inline QString withValue(const QString& iniText, const QString& section, const QString& key, const QString& value) {
  QStringList lines = iniText.split(QStringLiteral("\n"));
  bool inSection = false;
  int sectionEnd = -1;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      if (inSection && sectionEnd < 0) sectionEnd = i;
      inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
      continue;
    }
    if (inSection && line.startsWith(key + QLatin1Char('='))) {
      lines[i] = key + QLatin1Char('=') + value + QStringLiteral("\r");
      return lines.join(QStringLiteral("\n"));
    }
  }
  if (inSection && sectionEnd < 0) sectionEnd = int(lines.size());
  if (sectionEnd < 0) return iniText;
  lines.insert(sectionEnd, key + QLatin1Char('=') + value + QStringLiteral("\r"));
  return lines.join(QStringLiteral("\n"));
}

}  // namespace pcfixture
