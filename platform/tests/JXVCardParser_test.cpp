/*
 * Tests for JXVCardParser::parse, which turns vCard bytes into a list of JXPerson values. Each
 * test builds its text in place and checks the fields, labels, flags and counts that come back.
 * Together they cover folding and escapes in versions 3.0 and 4.0, and how TYPE and PREF
 * parameters become a label and the preferred flag. They also cover how birthdays are read, how a
 * broken card is dropped while its neighbours are kept, and the bounds on card count, values per
 * property and text length.
 */
#include "platform/JXVCardParser.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace JXVCardParser_test {
namespace {

// Expected values are written as UTF-8 source literals; fromUtf8 turns them into QStrings that
// compare directly with the parser's fields.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Uses parse's default card limit; SizesAreBounded calls JXVCardParser::parse itself when it
// passes a limit.
QList<JXPerson> parse(const QByteArray& text) { return JXVCardParser::parse(text); }

TEST(JXVCardParser, ReadsAFoldedEscapedVersion3Card) {
  // CRLF line ends; the note is folded in the middle of a three-byte
  // character and carries escaped newline, comma, semicolon and backslash.
  const QByteArray card =
      "\xEF\xBB\xBF"
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "N:\xE5\xBC\xA0;\xE4\xB8\x89\\;\xE5\x9B\x9B;;\xE5\x85\x88\xE7\x94\x9F;\r\n"
      "FN:\xE5\xBC\xA0\xE4\xB8\x89\r\n"
      "X-PHONETIC-LAST-NAME:Zhang\r\n"
      "X-PHONETIC-FIRST-NAME:San\r\n"
      "NICKNAME:\xE5\xB0\x8F\xE5\xBC\xA0\r\n"
      "ORG:\xE4\xB8\xAD\xE5\x8D\x8E\xE5\x85\xAC\xE5\x8F\xB8;\xE7\xA0\x94\xE5\x8F\x91\xE9\x83\xA8\r\n"
      "TITLE:\xE5\xB7\xA5\xE7\xA8\x8B\xE5\xB8\x88\r\n"
      "NOTE:line one\\nline two\\, with\\; marks \\\\ \xE4\r\n"
      " \xB8\xAD end\r\n"
      "\tmore\r\n"
      "BDAY:1985-04-12\r\n"
      "item1.TEL;type=CELL;type=VOICE;type=pref:+86 138 0000 0000\r\n"
      "TEL;TYPE=WORK,FAX:010-1234\r\n"
      "EMAIL;TYPE=INTERNET;TYPE=HOME:zs@example.org\r\n"
      "URL:https://example.org/zs\r\n"
      "ADR;TYPE=HOME:;;\xE4\xB8\xAD\xE5\x85\xB3\xE6\x9D\x91\xE5\xA4\xA7\xE8\xA1\x97 1\xE5\x8F\xB7;"
      "\xE5\x8C\x97\xE4\xBA\xAC;\xE5\x8C\x97\xE4\xBA\xAC;100080;\xE4\xB8\xAD\xE5\x9B\xBD\r\n"
      "X-AIM;TYPE=HOME:zs-aim\r\n"
      "IMPP;X-SERVICE-TYPE=Jabber;TYPE=WORK:xmpp:zs@jabber.example\r\n"
      "IMPP;X-SERVICE-TYPE=ICQ:x-apple:12345\r\n"
      "IMPP:qq:998877\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
      " BBBB\r\n"
      "END:VCARD\r\n";
  const QList<JXPerson> people = parse(card);
  ASSERT_EQ(people.size(), 1);
  const JXPerson& p = people[0];
  EXPECT_EQ(p.last, q("张"));
  // The escaped semicolon in N does not split a component, so the given name keeps it and the
  // middle name, the next component, stays empty.
  EXPECT_EQ(p.first, q("三;四"));
  EXPECT_TRUE(p.middle.isEmpty());
  EXPECT_EQ(p.lastPhonetic, q("Zhang"));
  EXPECT_EQ(p.firstPhonetic, q("San"));
  EXPECT_EQ(p.nickname, q("小张"));
  EXPECT_EQ(p.organization, q("中华公司"));
  EXPECT_EQ(p.department, q("研发部"));
  EXPECT_EQ(p.jobTitle, q("工程师"));
  // Each fold removes the line break and the one space or tab that opens the next line. That
  // rejoins the split character and makes "end" meet "more" with no space between them.
  EXPECT_EQ(p.note, q("line one\nline two, with; marks \\ 中 endmore"));
  EXPECT_EQ(p.birthday, QDate(1985, 4, 12));
  EXPECT_FALSE(p.isCompany());

  // The item1. group prefix does not stop the line being read. CELL outranks VOICE as the label
  // and type=pref sets preferred, while WORK,FAX in one parameter gives fax.
  ASSERT_EQ(p.phones.size(), 2);
  EXPECT_EQ(p.phones[0].label, q("mobile"));
  EXPECT_EQ(p.phones[0].value, q("+86 138 0000 0000"));
  EXPECT_TRUE(p.phones[0].preferred);
  EXPECT_EQ(p.phones[1].label, q("fax"));
  EXPECT_FALSE(p.phones[1].preferred);
  // INTERNET does not become the label; HOME does.
  ASSERT_EQ(p.emails.size(), 1);
  EXPECT_EQ(p.emails[0].label, q("home"));
  ASSERT_EQ(p.urls.size(), 1);
  EXPECT_EQ(p.urls[0].value, q("https://example.org/zs"));

  // ADR components run post-office box, extended, street, city, region, postal code, country; the
  // first two are empty here.
  ASSERT_EQ(p.addresses.size(), 1);
  EXPECT_EQ(p.addresses[0].street, q("中关村大街 1号"));
  EXPECT_EQ(p.addresses[0].city, q("北京"));
  EXPECT_EQ(p.addresses[0].postalCode, q("100080"));
  EXPECT_EQ(p.addresses[0].country, q("中国"));

  ASSERT_EQ(p.aim.size(), 1);
  EXPECT_EQ(p.aim[0].value, q("zs-aim"));
  ASSERT_EQ(p.jabber.size(), 1);
  EXPECT_EQ(p.jabber[0].value, q("zs@jabber.example"));
  EXPECT_EQ(p.jabber[0].label, q("work"));
  ASSERT_EQ(p.icq.size(), 1);  // named by the service type when the scheme says nothing
  EXPECT_EQ(p.icq[0].value, q("12345"));
  EXPECT_TRUE(p.msn.isEmpty());
  EXPECT_TRUE(p.yahoo.isEmpty());
}

TEST(JXVCardParser, ReadsVersion4CardsWithUrisQuotedParametersAndKinds) {
  const QByteArray text =
      "BEGIN:VCARD\n"
      "VERSION:4.0\n"
      "KIND:org\n"
      "FN:\xE6\x98\x9F\xE8\xBE\xB0\xE7\xA7\x91\xE6\x8A\x80\n"
      "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+86-21-5555-0000\n"
      "ADR;LABEL=\"Room 5; Floor 2: East\";TYPE=work:;;1 Road;Shanghai;;200000;CN\n"
      "ADR;TYPE=home;PREF=1:;;2 Lane;Hangzhou;;;\n"
      "ADR:;;;;;;\n"
      "IMPP;PREF=1:ymsgr:star\n"
      "IMPP:msnim:star@msn.example\n"
      "END:VCARD\n"
      "BEGIN:VCARD\n"
      "VERSION:4.0\n"
      "FN:Li Si\n"
      "BDAY:--0412\n"
      "END:VCARD\n";
  const QList<JXPerson> people = parse(text);
  ASSERT_EQ(people.size(), 2);
  const JXPerson& org = people[0];
  EXPECT_TRUE(org.isCompany());
  EXPECT_EQ(org.organization, q("星辰科技"));  // a company card names its organisation by FN
  EXPECT_TRUE(org.first.isEmpty());
  // VALUE=uri drops the tel: scheme, the quoted TYPE list yields work and PREF=1 marks the phone
  // preferred.
  ASSERT_EQ(org.phones.size(), 1);
  EXPECT_EQ(org.phones[0].value, q("+86-21-5555-0000"));
  EXPECT_EQ(org.phones[0].label, q("work"));
  EXPECT_TRUE(org.phones[0].preferred);
  ASSERT_EQ(org.addresses.size(), 2);  // the empty address is dropped
  // The quoted LABEL holds a semicolon and a colon, yet this address still reads its city, so
  // quotes guard both separators.
  EXPECT_EQ(org.addresses[0].city, q("Shanghai"));
  EXPECT_TRUE(org.addresses[1].preferred);
  // ymsgr: and msnim: route to yahoo and msn, with the scheme removed from the value.
  ASSERT_EQ(org.yahoo.size(), 1);
  EXPECT_EQ(org.yahoo[0].value, q("star"));
  ASSERT_EQ(org.msn.size(), 1);

  const JXPerson& person = people[1];
  EXPECT_FALSE(person.isCompany());
  EXPECT_EQ(person.first, q("Li Si"));  // no N: the formatted name stands in
  // BDAY:--0412 has no year and is left invalid rather than completed.
  EXPECT_FALSE(person.birthday.isValid());
}

// In version 3.0, X-ABShowAs:COMPANY marks a company while the N name is still kept, and ORG's
// first component fills organization.
TEST(JXVCardParser, ShowAsCompanyMarksAVersion3Card) {
  const QList<JXPerson> people =
      parse("BEGIN:VCARD\nVERSION:3.0\nN:Wang;Wu;;;\nORG:ACME;\nX-ABShowAs:COMPANY\nEND:VCARD\n");
  ASSERT_EQ(people.size(), 1);
  EXPECT_TRUE(people[0].isCompany());
  EXPECT_EQ(people[0].organization, q("ACME"));
  EXPECT_EQ(people[0].last, q("Wang"));
}

TEST(JXVCardParser, LabelsAndDatesFollowTheTypes) {
  struct Case {
    const char* line;
    const char* label;
    bool preferred;
  };
  // Each row is one TEL line in a minimal card with no VERSION. FAX outranks HOME, VOICE alone and
  // no type both fall back to other, and a bare PREF or any PREF=n marks preferred.
  const Case labels[] = {
      {"TEL;TYPE=CELL:1", "mobile", false},
      {"TEL;CELL;PREF:1", "mobile", true},
      {"TEL;TYPE=HOME,FAX:1", "fax", false},
      {"TEL;TYPE=pager:1", "pager", false},
      {"TEL;TYPE=MAIN:1", "main", false},
      {"TEL;TYPE=VOICE:1", "other", false},
      {"TEL:1", "other", false},
      {"TEL;TYPE=\"work\";PREF=2:1", "work", true},
  };
  for (const Case& c : labels) {
    const QList<JXPerson> people = parse(QByteArray("BEGIN:VCARD\n") + c.line + "\nEND:VCARD\n");
    ASSERT_EQ(people.size(), 1) << c.line;
    ASSERT_EQ(people[0].phones.size(), 1) << c.line;
    EXPECT_EQ(people[0].phones[0].label, q(c.label)) << c.line;
    EXPECT_EQ(people[0].phones[0].preferred, c.preferred) << c.line;
  }

  // Basic and extended full dates are read and a time part is dropped. A date without a year, free
  // text and an impossible day all leave birthday invalid.
  const std::pair<const char*, QDate> dates[] = {
      {"19850412", QDate(1985, 4, 12)},
      {"1985-04-12", QDate(1985, 4, 12)},
      {"1985-04-12T08:00:00Z", QDate(1985, 4, 12)},
      {"--0412", QDate()},
      {"circa 1800", QDate()},
      {"1985-02-30", QDate()},
  };
  for (const auto& [text, date] : dates) {
    const QList<JXPerson> people = parse(QByteArray("BEGIN:VCARD\nBDAY:") + text + "\nEND:VCARD\n");
    ASSERT_EQ(people.size(), 1) << text;
    EXPECT_EQ(people[0].birthday, date) << text;
  }
}

TEST(JXVCardParser, BrokenCardsAreDroppedAndTheRestKept) {
  const QByteArray good = "BEGIN:VCARD\nN:Good;One;;;\nEND:VCARD\n";
  // The literal starts with a null byte, so the QByteArray is built with an explicit length that
  // drops only the terminator.
  static const char kBinary[] = "\0\x01\x02:\xFF\n\n\r\r;;;";
  struct Case {
    const char* what;
    QByteArray text;
    int kept;  // good cards expected
  };
  // Each case sets one bad card, or stray text, beside one good card. kept counts only good cards,
  // and the loop below makes sure no bad one slipped through by requiring last to be Good.
  const Case cases[] = {
      {"invalid UTF-8", "BEGIN:VCARD\nN:Bad\xFF\xFE;x;;;\nEND:VCARD\n" + good, 1},
      {"line without colon", "BEGIN:VCARD\nN:Bad;x;;;\nthis is no property\nEND:VCARD\n" + good, 1},
      {"unclosed quote", "BEGIN:VCARD\nTEL;TYPE=\"work:123\nEND:VCARD\n" + good, 1},
      {"card left open", "BEGIN:VCARD\nN:Bad;x;;;\n" + good, 1},
      {"cut off at the end", good + "BEGIN:VCARD\nN:Bad;x;;;\n", 1},
      {"END without BEGIN", "END:VCARD\n" + good + "END:VCARD\n", 1},
      {"text outside cards", "hello\nN:Bad;x;;;\n" + good, 1},
      {"empty name", "BEGIN:VCARD\n:value\nEND:VCARD\n" + good, 1},
      {"lone CR line ends", "BEGIN:VCARD\rN:Good;One;;;\rEND:VCARD\r", 1},
      {"nothing", "", 0},
      {"only a byte-order mark", "\xEF\xBB\xBF", 0},
      {"binary", QByteArray(kBinary, sizeof kBinary - 1), 0},
      {"only folds", " \n\t\n  \n", 0},
  };
  for (const Case& c : cases) {
    const QList<JXPerson> people = parse(c.text);
    ASSERT_EQ(people.size(), c.kept) << c.what;
    for (const JXPerson& p : people) EXPECT_EQ(p.last, q("Good")) << c.what;
  }
}

TEST(JXVCardParser, SizesAreBounded) {
  QByteArray text;
  for (int i = 0; i < 10; ++i) text += "BEGIN:VCARD\nN:P" + QByteArray::number(i) + ";;;;\nEND:VCARD\n";
  // The second argument caps how many cards are returned; the default lets all ten through.
  EXPECT_EQ(JXVCardParser::parse(text, 3).size(), 3);
  EXPECT_EQ(JXVCardParser::parse(text).size(), 10);

  // Many values of one property stop at the limit; a long text is cut
  // without leaving half a surrogate pair.
  QByteArray card = "BEGIN:VCARD\n";
  // The ten EMAIL lines beyond kMaxValues are dropped, not the card.
  for (int i = 0; i < JXVCardParser::kMaxValues + 10; ++i) card += "EMAIL:a" + QByteArray::number(i) + "@x\n";
  // The note is kMaxTextChars - 1 letters followed by one four-byte character, which takes two
  // UTF-16 units. Keeping it would pass the limit by one, so the cut falls before it and the note
  // stops at kMaxTextChars - 1.
  card += "NOTE:" + QByteArray(JXVCardParser::kMaxTextChars - 1, 'a') + "\xF0\x9F\x98\x80tail\n";
  card += "END:VCARD\n";
  const QList<JXPerson> people = JXVCardParser::parse(card);
  ASSERT_EQ(people.size(), 1);
  EXPECT_EQ(people[0].emails.size(), JXVCardParser::kMaxValues);
  EXPECT_EQ(people[0].note.size(), JXVCardParser::kMaxTextChars - 1);
  EXPECT_FALSE(people[0].note.back().isSurrogate());
}

}  // namespace

}  // namespace JXVCardParser_test
