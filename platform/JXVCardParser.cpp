#include "JXVCardParser.h"

#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace {

// One unfolded content line: [group "."] name *(";" param) ":" value.
struct ContentLine {
  QString name;       // upper case, group removed
  QStringList types;  // TYPE values and bare parameters, lower case
  QString service;    // X-SERVICE-TYPE, lower case
  bool preferred = false;
  QString value;  // still escaped
};

QString limited(QString s) {
  if (s.size() > JXVCardParser::kMaxTextChars) {
    s.truncate(JXVCardParser::kMaxTextChars);
    if (s.back().isHighSurrogate()) s.chop(1);
  }
  return s;
}

QString unquoted(QStringView v) {
  if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.mid(1, v.size() - 2);
  return v.toString();
}

void applyParameter(QStringView p, ContentLine& out) {
  const qsizetype eq = p.indexOf(u'=');
  if (eq < 0) {  // a bare type, as older writers put it: TEL;CELL:...
    out.types.append(p.trimmed().toString().toLower());
    return;
  }
  const QString name = p.left(eq).trimmed().toString().toUpper();
  const QString value = unquoted(p.mid(eq + 1).trimmed());
  if (name == u"TYPE") {
    for (const QString& t : value.split(u',', Qt::SkipEmptyParts)) out.types.append(t.trimmed().toLower());
  } else if (name == u"PREF") {
    out.preferred = true;
  } else if (name == u"X-SERVICE-TYPE") {
    out.service = value.toLower();
  }
}

// False when the line is no content line (no name, or no colon outside
// quoted parameter values).
bool parseContentLine(const QString& line, ContentLine& out) {
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n && line[i] != u';' && line[i] != u':') ++i;
  if (i == n) return false;
  QString name = line.left(i).trimmed().toUpper();
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name.remove(0, dot + 1);
  if (name.isEmpty()) return false;
  out.name = name;
  while (line[i] == u';') {
    const qsizetype start = ++i;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != u';' && line[i] != u':'))) {
      if (line[i] == u'"') quoted = !quoted;
      ++i;
    }
    if (i == n) return false;
    applyParameter(QStringView(line).mid(start, i - start), out);
  }
  if (out.types.contains(QStringLiteral("pref"))) out.preferred = true;
  out.value = line.mid(i + 1);
  return true;
}

QString unescaped(QStringView v) {
  QString out;
  out.reserve(v.size());
  for (qsizetype i = 0; i < v.size(); ++i) {
    QChar c = v[i];
    if (c == u'\\' && i + 1 < v.size()) {
      c = v[++i];
      if (c == u'n' || c == u'N') c = u'\n';
    }
    out.append(c);
  }
  return limited(out);
}

// The ';'-separated components of a structured value, each unescaped;
// always at least `count` of them (missing ones empty).
QStringList components(QStringView v, qsizetype count) {
  QStringList parts;
  qsizetype start = 0;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\') {
      ++i;
    } else if (v[i] == u';') {
      parts.append(unescaped(v.mid(start, i - start)));
      start = i + 1;
    }
  }
  parts.append(unescaped(v.mid(start)));
  while (parts.size() < count) parts.append(QString());
  return parts;
}

// A label from the TYPE values: the most telling one wins.
QString labelFor(const QStringList& types) {
  static const std::pair<const char16_t*, const char16_t*> kLabels[] = {
      {u"cell", u"mobile"}, {u"mobile", u"mobile"}, {u"fax", u"fax"},   {u"pager", u"pager"},
      {u"main", u"main"},   {u"home", u"home"},     {u"work", u"work"}, {u"other", u"other"},
  };
  for (const auto& [type, label] : kLabels)
    if (types.contains(QString::fromUtf16(type))) return QString::fromUtf16(label);
  return QStringLiteral("other");
}

// A full date: YYYY-MM-DD or YYYYMMDD, a time part ignored. Dates without a
// year ("--MMDD") and free text give an invalid date.
QDate parseDate(const QString& value) {
  const QString d = value.section(u'T', 0, 0).trimmed();
  QDate date = QDate::fromString(d, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) date = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
  return date;
}

void addLabeled(QList<JXPerson::Labeled>& list, const ContentLine& line, const QString& value) {
  if (value.isEmpty() || list.size() >= JXVCardParser::kMaxValues) return;
  list.append({labelFor(line.types), value, line.preferred});
}

// The handle list of an instant-messaging service named by a URI scheme or
// a service type, or null for services the records do not keep.
QList<JXPerson::Labeled>* imList(JXPerson& p, const QString& service) {
  if (service == u"aim") return &p.aim;
  if (service == u"icq") return &p.icq;
  if (service == u"xmpp" || service == u"jabber") return &p.jabber;
  if (service == u"msnim" || service == u"msn") return &p.msn;
  if (service == u"ymsgr" || service == u"yahoo") return &p.yahoo;
  return nullptr;
}

struct Card {
  JXPerson person;
  QString formattedName;
};

void apply(Card& card, const ContentLine& line) {
  JXPerson& p = card.person;
  const QString& n = line.name;
  if (n == u"N") {
    const QStringList c = components(line.value, 3);
    p.last = c[0];
    p.first = c[1];
    p.middle = c[2];
  } else if (n == u"FN") {
    card.formattedName = unescaped(line.value);
  } else if (n == u"ORG") {
    const QStringList c = components(line.value, 2);
    p.organization = c[0];
    p.department = c[1];
  } else if (n == u"NICKNAME") {
    p.nickname = unescaped(line.value);
  } else if (n == u"TITLE") {
    p.jobTitle = unescaped(line.value);
  } else if (n == u"NOTE") {
    p.note = unescaped(line.value);
  } else if (n == u"BDAY") {
    p.birthday = parseDate(line.value);
  } else if (n == u"X-PHONETIC-FIRST-NAME") {
    p.firstPhonetic = unescaped(line.value);
  } else if (n == u"X-PHONETIC-LAST-NAME") {
    p.lastPhonetic = unescaped(line.value);
  } else if (n == u"X-PHONETIC-MIDDLE-NAME") {
    p.middlePhonetic = unescaped(line.value);
  } else if (n == u"KIND") {
    const QString kind = line.value.trimmed().toLower();
    if (kind == u"org" || kind == u"organization") p.flags |= JXPerson::kShowAsCompany;
  } else if (n == u"X-ABSHOWAS") {
    if (line.value.trimmed().compare(u"COMPANY", Qt::CaseInsensitive) == 0) p.flags |= JXPerson::kShowAsCompany;
  } else if (n == u"TEL") {
    QString v = unescaped(line.value).trimmed();
    if (v.startsWith(u"tel:", Qt::CaseInsensitive)) v.remove(0, 4);
    addLabeled(p.phones, line, v);
  } else if (n == u"EMAIL") {
    addLabeled(p.emails, line, unescaped(line.value).trimmed());
  } else if (n == u"URL") {
    addLabeled(p.urls, line, unescaped(line.value).trimmed());
  } else if (n == u"ADR") {
    // post office box; extended address; street; city; region; code; country
    const QStringList c = components(line.value, 7);
    JXPerson::Address a{labelFor(line.types), c[2], c[3], c[4], c[5], c[6], line.preferred};
    if (a.street.isEmpty()) a.street = c[1];
    const bool empty =
        a.street.isEmpty() && a.city.isEmpty() && a.state.isEmpty() && a.postalCode.isEmpty() && a.country.isEmpty();
    if (!empty && p.addresses.size() < JXVCardParser::kMaxValues) p.addresses.append(a);
  } else if (n == u"IMPP") {
    // scheme:handle; the X-SERVICE-TYPE parameter names the service when
    // the scheme does not.
    const QString v = unescaped(line.value).trimmed();
    const qsizetype colon = v.indexOf(u':');
    const QString scheme = colon > 0 ? v.left(colon).toLower() : QString();
    QList<JXPerson::Labeled>* list = imList(p, scheme);
    if (!list) list = imList(p, line.service);
    if (list) addLabeled(*list, line, colon > 0 ? v.mid(colon + 1) : v);
  } else if (n.startsWith(u"X-")) {
    if (QList<JXPerson::Labeled>* list = imList(p, n.mid(2).toLower()))
      addLabeled(*list, line, unescaped(line.value).trimmed());
  }
}

// A card without a structured name still has its formatted name: it names
// the organisation of a company card, else stands as the first name.
JXPerson finished(Card&& card) {
  JXPerson p = std::move(card.person);
  if (p.isCompany() && p.organization.isEmpty()) {
    p.organization = card.formattedName;
  } else if (p.first.isEmpty() && p.last.isEmpty() && p.middle.isEmpty()) {
    p.first = card.formattedName;
  }
  return p;
}

// Splits the text into logical lines: physical lines end at CRLF, LF or
// CR; a line that starts with a space or tab continues the one before
// (folding may split a UTF-8 sequence, so lines are joined as bytes).
class LineReader {
 public:
  explicit LineReader(const QByteArray& bytes) : m_b(bytes) {
    if (m_b.startsWith("\xEF\xBB\xBF")) m_pos = 3;
  }

  bool next(QByteArray& line) {
    if (m_pos >= m_b.size()) return false;
    line = physical();
    while (m_pos < m_b.size() && (m_b[m_pos] == ' ' || m_b[m_pos] == '\t')) line += physical().mid(1);
    return true;
  }

 private:
  QByteArray physical() {
    const qsizetype start = m_pos;
    while (m_pos < m_b.size() && m_b[m_pos] != '\n' && m_b[m_pos] != '\r') ++m_pos;
    const QByteArray out = m_b.mid(start, m_pos - start);
    if (m_pos < m_b.size() && m_b[m_pos] == '\r') ++m_pos;
    if (m_pos < m_b.size() && m_b[m_pos] == '\n') ++m_pos;
    return out;
  }

  const QByteArray& m_b;
  qsizetype m_pos = 0;
};

bool isMarker(const ContentLine& line, const char16_t* name) {
  return line.name == QStringView(name) && line.value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<JXPerson> JXVCardParser::parse(const QByteArray& bytes, qsizetype maxCards) {
  QList<JXPerson> people;
  LineReader reader(bytes);
  QByteArray raw;
  bool open = false;    // inside BEGIN:VCARD ... END:VCARD
  bool broken = false;  // the open card is dropped at its END
  Card card;
  while (people.size() < maxCards && reader.next(raw)) {
    if (raw.trimmed().isEmpty()) continue;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(raw);
    ContentLine line;
    if (decoder.hasError() || !parseContentLine(text, line)) {
      broken = true;
      continue;
    }
    if (isMarker(line, u"BEGIN")) {  // a card left open before is dropped
      open = true;
      broken = false;
      card = Card();
    } else if (isMarker(line, u"END")) {
      if (open && !broken) people.append(finished(std::move(card)));
      open = false;
    } else if (open) {
      apply(card, line);
    }
  }
  return people;
}
