#include "ZVPhrasesText.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// Text that can stand in one line of the phrase file: no line break (it
// would start a row of its own), no NUL, no unpaired surrogate (the file
// would not decode again).
bool storable(const QString& s) {
  for (const QChar c : s)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull()) return false;
  return s.isValidUtf16();
}

}  // namespace

bool ZVPhraseTriggerStorable(const QString& trigger) {
  if (!storable(trigger) || trigger.contains(QLatin1Char(','))) return false;
  return trigger.isEmpty() || (trigger.front() != QLatin1Char(';') && !trigger.front().isSpace());
}

// The phrase is everything after the first "=": the engine reads the whole
// line, so a phrase holding "=" must survive a load and a save.
QVariantList ZVPhrasesFromText(const QString& text, bool* enabled, QStringList* kept) {
  // The pairs in file order: the key, the phrase with the lines that go on
  // it, and the text as it stands (comment lines among those lines too:
  // the engine takes them into a phrase of several lines).
  struct Pair {
    QString key, value, source;
  };
  std::vector<Pair> pairs;
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();  // the feed ends the last line
  for (const QString& line : lines) {
    const qsizetype eq = line.startsWith(QLatin1Char(';')) ? -1 : line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      pairs.push_back({line.left(eq), line.mid(eq + 1), line});
    } else if (!pairs.empty()) {
      pairs.back().source += QLatin1Char('\n') + line;
      if (!line.startsWith(QLatin1Char(';'))) pairs.back().value += QLatin1Char('\n') + line;
    }
  }
  // The pairs shown, a later trigger and position in the earlier place.
  std::vector<std::pair<QString, QString>> shown;
  std::map<QString, size_t> index;
  for (const Pair& pair : pairs) {
    const QStringList parts = pair.key.split(QLatin1Char(','));
    if (parts.size() != 2 || parts[0].isEmpty() || !ZVPhraseTriggerStorable(parts[0]) ||
        pair.value.contains(QLatin1Char('\r'))) {
      if (kept != nullptr) kept->append(pair.source);
      continue;
    }
    auto [it, added] = index.emplace(pair.key, shown.size());
    if (added) shown.emplace_back(pair.key, QString());
    shown[it->second].second = pair.value;
  }
  QVariantList out;
  for (const auto& [key, value] : shown) {
    const QStringList parts = key.split(QLatin1Char(','));
    const qlonglong position = parts[1].toLongLong();
    if (position < 0 && enabled) *enabled = false;
    out << QVariantMap{{QStringLiteral("phraseKey"), parts[0]},
                       {QStringLiteral("phrasePosition"), QString::number(std::llabs(position))},
                       {QStringLiteral("phraseValue"), value.trimmed()}};
  }
  return out;
}

QString ZVPhrasesText(const QVariantList& phrases, bool enabled, const QStringList& kept) {
  const QString triggerKey = QStringLiteral("phraseKey"), phraseKey = QStringLiteral("phraseValue"),
                positionKey = QStringLiteral("phrasePosition");
  // One pass with a hash of the lines by trigger and position: the page
  // saves after every edit, with up to a hundred thousand phrases.
  std::vector<std::pair<QString, QString>> lines;
  lines.reserve(size_t(phrases.size()));
  QHash<QString, size_t> index;
  index.reserve(phrases.size());
  qsizetype length = 0;
  for (const QVariant& v : phrases) {
    const QVariantMap entry = v.toMap();
    const QString trigger = entry.value(triggerKey).toString();
    const QString phrase = entry.value(phraseKey).toString();
    if (isBlank(trigger) || isBlank(phrase) || !ZVPhraseTriggerStorable(trigger)) continue;
    const qlonglong position = entry.value(positionKey).toLongLong();
    const QString key = trigger + QLatin1Char(',') + QString::number(enabled ? position : -position);
    const auto it = index.constFind(key);
    if (it == index.constEnd()) {
      index.insert(key, lines.size());
      lines.emplace_back(key, phrase);
      length += key.size() + 3;
    } else {
      lines[*it].second = phrase;
    }
    length += phrase.size();
  }
  QString text;
  text.reserve(length);
  // A phrase of several lines starts on a line of its own, as the engine
  // writes it: the engine reads a phrase that starts after "=" as that one
  // line, and would lose the others. Not when its first line would then
  // read as a pair or a comment.
  for (const auto& [key, phrase] : lines) {
    text += key + QLatin1Char('=');
    const qsizetype feed = phrase.indexOf(QLatin1Char('\n'));
    if (feed > 0 && !phrase.startsWith(QLatin1Char(';')) && !phrase.left(feed).contains(QLatin1Char('=')))
      text += QLatin1Char('\n');
    text += phrase + QLatin1Char('\n');
  }
  text = text.trimmed() + QLatin1Char('\n');
  // What was kept goes after the trimmed text, so that none of it is
  // trimmed; without phrases there is no empty first line.
  if (!kept.isEmpty() && text == QLatin1String("\n")) text.clear();
  for (const QString& source : kept) text += source + QLatin1Char('\n');
  return text;
}

std::optional<QString> ZVDecodePhraseImport(const QByteArray& bytes) {
  qsizetype at = 0;
  bool big = false;
  if (bytes.startsWith("\xFF\xFE")) {
    at = 2;
  } else if (bytes.startsWith("\xFE\xFF")) {
    at = 2;
    big = true;
  }
  if ((bytes.size() - at) % 2 != 0) return std::nullopt;
  // Without a mark, UTF-16 text of lines holds NUL bytes (the high byte of
  // every ASCII character, CR LF included); bytes without one are a text in
  // another encoding (UTF-8, GB18030), not UTF-16.
  if (at == 0 && !bytes.isEmpty() && !bytes.contains('\0')) return std::nullopt;
  QString text((bytes.size() - at) / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[at + 2 * i]);
    const auto second = static_cast<unsigned char>(bytes[at + 2 * i + 1]);
    text[i] = QChar(big ? char16_t((first << 8) | second) : char16_t(first | (second << 8)));
  }
  return text;
}

std::vector<ZVImportLine> ZVPhraseImportLines(const QString& text) {
  std::vector<ZVImportLine> out;
  QStringList lines = text.split(QStringLiteral("\r\n"));
  lines.removeLast();  // the text after the last CR LF (all of it without one)
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const qsizetype comma = line.indexOf(QLatin1Char(','), eq + 1);
    if (comma < 0) continue;
    ZVImportLine entry;
    entry.position = line.mid(eq + 1, comma - eq - 1).trimmed().toInt();
    if (entry.position <= 0) continue;
    entry.key = line.left(eq);
    entry.value = line.mid(comma + 1);
    entry.failed = entry.key.size() > 16 || entry.value.isEmpty() || entry.position > 9 ||
                   !ZVPhraseTriggerStorable(entry.key) || !storable(entry.value);
    out.push_back(std::move(entry));
  }
  return out;
}
