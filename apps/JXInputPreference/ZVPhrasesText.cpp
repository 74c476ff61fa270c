#include "ZVPhrasesText.h"

#include "auxdict/t_abbrParser.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Step = t_abbrParser::t_step;

std::u16string_view view(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())};
}

QString fromEngine(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// Text that can stand in one line of the phrase file: no line break (it
// would start a row of its own), no NUL, no unpaired surrogate (the file
// would not decode again).
bool storable(const QString& s) {
  for (const QChar c : s)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull()) return false;
  return s.isValidUtf16();
}

// A CR that is not the start of a CR LF: JXInput ends a line there, which
// the page's lines (and a phrase's) do not show.
bool holdsLoneCr(const QString& s) {
  for (qsizetype i = s.indexOf(QLatin1Char('\r')); i >= 0; i = s.indexOf(QLatin1Char('\r'), i + 1))
    if (i + 1 == s.size() || s[i + 1] != QLatin1Char('\n')) return true;
  return false;
}

// Whether the entry can be written at its position with either sign and
// read back as it is (`text` is room to write it in).
bool writable(const Step& step, std::u16string& text) {
  return t_abbrParser::EntryText(step.trigger, step.position, step.phrase, text) == t_abbrParser::e_written &&
         t_abbrParser::EntryText(step.trigger, -long(step.position), step.phrase, text) == t_abbrParser::e_written;
}

void append(QString& text, const std::u16string& s) {
  text.append(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// The line break that ends a kept text: a line feed, or CR LF after a text
// that ends in a CR (the feed alone would join that CR into one break and
// lose the empty line after it).
QString lineEnd(const QString& text) {
  return text.endsWith(QLatin1Char('\r')) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// The first line of a text as the reader cuts it (at CR or LF).
QString firstLine(const QString& text) {
  qsizetype end = 0;
  while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
  return text.left(end);
}

// A kept text that starts with a line starting no entry: it must not follow
// a phrase of several lines, which would take that line in.
bool startsInside(const QString& text) {
  return !t_abbrParser::IsNewAbbrLine(reinterpret_cast<const char16_t*>(firstLine(text).utf16()));
}

// A text the user entered, quoted in an alert line: cut after a few words'
// length, so that the line fits the alert however long the text is.
QString quoted(const QString& text) {
  constexpr qsizetype kShown = 24;
  if (text.size() <= kShown) return text;
  const qsizetype cut = text[kShown - 2].isHighSurrogate() ? kShown - 2 : kShown - 1;
  return text.left(cut) + QChar(0x2026);
}

QString refusal(const QString& trigger, const QString& phrase, qlonglong position, t_abbrParser::e_entryText why,
                size_t line) {
  const QString head = QStringLiteral("缩写“%1”").arg(quoted(trigger));
  switch (why) {
    case t_abbrParser::e_badTrigger:
      return head + QStringLiteral("：缩写只能是英文字母，最多21个");
    case t_abbrParser::e_badPosition:
      return head + QStringLiteral("：位置%1超出范围").arg(position);
    case t_abbrParser::e_lineStartsEntry:
      return head + QStringLiteral("：短语中的一行“%1”会被读作另一条自定义短语")
                        .arg(quoted(phrase.split(QLatin1Char('\n')).value(qsizetype(line))));
    default:
      return head + (phrase.startsWith(QLatin1Char('\n')) ? QStringLiteral("：自定义短语不能以换行开头")
                                                          : QStringLiteral("：短语中含有无法保存的字符"));
  }
}

}  // namespace

bool ZVPhraseTriggerStorable(const QString& trigger) { return t_abbrParser::IsTrigger(view(trigger)); }

bool ZVPhraseStorable(const QString& phrase) {
  // The writer's rule on a phrase does not depend on the trigger or the
  // position it is written under, as long as those are valid.
  std::u16string text;
  return phrase.isValidUtf16() && t_abbrParser::EntryText(u"a", 1, view(phrase), text) == t_abbrParser::e_written;
}

QVariantList ZVPhrasesFromText(const QString& text, bool* enabled, QStringList* kept) {
  // JXInput's reading ends at a NUL; what follows it is kept as it is.
  const qsizetype nul = text.indexOf(QChar(0));
  const QString read = nul < 0 ? text : text.left(nul);
  const std::vector<Step> steps = t_abbrParser::ReadSteps(view(read));

  QVariantList out;
  QSet<QString> shown;  // trigger and position magnitude
  std::u16string room;
  QStringList inside, rest;  // the kept texts: those that start with a line starting no entry, the others
  // One run of whole lines [begin, end) and the steps [first, last] over it.
  auto take = [&](size_t first, size_t last) {
    const qsizetype begin = qsizetype(steps[first].begin), end = qsizetype(steps[last].end);
    const QString lines = read.mid(begin, end - begin);
    const Step& step = steps[first];
    if (first == last && step.entry && step.explicitPosition && !holdsLoneCr(lines)) {
      const QString trigger = fromEngine(step.trigger), phrase = fromEngine(step.phrase);
      const QString key = trigger + QLatin1Char(',') + QString::number(std::abs(step.position));
      if (!isBlank(phrase) && writable(step, room) && !shown.contains(key)) {
        shown.insert(key);
        if (step.position < 0 && enabled) *enabled = false;
        out << QVariantMap{{QStringLiteral("phraseKey"), trigger},
                           {QStringLiteral("phrasePosition"), QString::number(std::abs(step.position))},
                           {QStringLiteral("phraseValue"), phrase}};
        return;
      }
    }
    if (isBlank(lines)) return;  // lines of white space alone give nothing
    for (size_t i = first; i <= last; ++i)
      if (steps[i].entry && steps[i].position < 0 && enabled) *enabled = false;
    (steps[first].fresh ? rest : inside) << lines;
  };
  // Steps that share a line (a lone CR ends a line inside it) go together,
  // so that no line is cut in two.
  for (size_t first = 0; first < steps.size();) {
    size_t last = first;
    while (last + 1 < steps.size() && read[qsizetype(steps[last + 1].begin) - 1] == QLatin1Char('\r')) ++last;
    // Such lines that start with a line starting no entry and end in an
    // open phrase could not be written where nothing open precedes them
    // and something that starts an entry follows: their steps go apart.
    if (!steps[first].fresh && steps[last].open) {
      for (size_t i = first; i <= last; ++i) take(i, i);
    } else {
      take(first, last);
    }
    first = last + 1;
  }
  if (kept != nullptr) {
    *kept << inside << rest;
    if (nul >= 0) kept->append(text.mid(nul));
  }
  return out;
}

QString ZVPhrasesText(const QVariantList& phrases, bool enabled, const QStringList& kept, QStringList* refused) {
  const QString triggerKey = QStringLiteral("phraseKey"), phraseKey = QStringLiteral("phraseValue"),
                positionKey = QStringLiteral("phrasePosition");
  // One pass with a hash of the entries by trigger and position: the page
  // saves after every edit, with up to a hundred thousand phrases.
  struct Line {
    QString trigger, phrase;
    qlonglong position;
  };
  std::vector<Line> lines;
  lines.reserve(size_t(phrases.size()));
  QHash<QString, size_t> index;
  index.reserve(phrases.size());
  qsizetype length = 0;
  for (const QVariant& v : phrases) {
    const QVariantMap entry = v.toMap();
    const QString trigger = entry.value(triggerKey).toString();
    const QString phrase = entry.value(phraseKey).toString();
    if (isBlank(trigger) || isBlank(phrase)) continue;
    const qlonglong magnitude = entry.value(positionKey).toLongLong();
    const qlonglong position = enabled ? magnitude : -magnitude;
    const QString key = trigger + QLatin1Char(',') + QString::number(position);
    const auto it = index.constFind(key);
    if (it == index.constEnd()) {
      index.insert(key, lines.size());
      lines.push_back({trigger, phrase, position});
      length += key.size() + 3;
    } else {
      lines[*it].phrase = phrase;
    }
    length += phrase.size();
  }
  // Kept text: its entries switched with the rest, those starting inside a
  // phrase first (nothing open precedes them there), the others after the
  // entries (each starts an entry, so an open phrase before it ends there),
  // and the text after a NUL last, as it is.
  QString text, after, tail;
  text.reserve(length);
  for (const QString& source : kept) {
    if (source.contains(QChar(0))) {
      tail += source;
      continue;
    }
    const QString switched =
        source.contains(QLatin1Char('=')) ? fromEngine(t_abbrParser::Switched(view(source), enabled)) : source;
    (startsInside(switched) ? text : after) += switched + lineEnd(switched);
  }
  std::u16string entry;
  for (const Line& line : lines) {
    size_t bad = 0;
    const t_abbrParser::e_entryText why =
        t_abbrParser::EntryText(view(line.trigger), long(line.position), view(line.phrase), entry, &bad);
    if (why != t_abbrParser::e_written) {
      if (refused != nullptr) refused->append(refusal(line.trigger, line.phrase, line.position, why, bad));
      continue;
    }
    append(text, entry);
    text += QLatin1Char('\n');
  }
  text += after;
  if (text.isEmpty() && tail.isEmpty()) return QStringLiteral("\n");
  text += tail;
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
                   !ZVPhraseTriggerStorable(entry.key) || !storable(entry.value) || !ZVPhraseStorable(entry.value);
    out.push_back(std::move(entry));
  }
  return out;
}
