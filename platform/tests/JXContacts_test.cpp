#include "platform/JXContacts.h"
#include "platform/JXPropertyList.h"

#include "testsupport/jx_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace JXContacts_test {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray card(const char* last) { return QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:") + last + ";;;;\nEND:VCARD\n"; }

TEST(JXContacts, ReadsTheVCardFilesOfItsFolderInNameOrder) {
  // The user's folders are this test's: the contacts folder is not there yet.
  JX_RUN_IN_A_NEW_PROCESS();  // fresh user folders
  const QString dir = JXContacts::defaultFolder();
  EXPECT_EQ(dir, QString::fromUtf8(std::getenv("XDG_DATA_HOME")) + QStringLiteral("/JXInput/contacts"));

  JXContacts contacts;
  contacts.reload();  // no folder yet
  EXPECT_TRUE(contacts.people().isEmpty());

  ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/sub.vcf")));  // a folder, not a file
  writeFile(dir + QStringLiteral("/b.vcf"), card("B1") + card("B2"));
  writeFile(dir + QStringLiteral("/A.VCF"), card("A"));
  writeFile(dir + QStringLiteral("/c.vcf"), "garbage\xFF\n");
  writeFile(dir + QStringLiteral("/d.txt"), card("NotVcf"));
  writeFile(dir + QStringLiteral("/.hidden.vcf"), card("Hidden"));
  writeFile(dir + QStringLiteral("/sub.vcf/inner.vcf"), card("Inner"));
  // Too large as a whole, though it starts with a good card.
  writeFile(dir + QStringLiteral("/big.vcf"), card("Big") + QByteArray(JXContacts::kMaxFileBytes, '\n'));
  // A pipe under a card's name must not stall the reader.
  ASSERT_EQ(::mkfifo((dir + QStringLiteral("/pipe.vcf")).toUtf8().constData(), 0600), 0);
  // A link to a card elsewhere is read like the card.
  const QString elsewhere = QString::fromStdString(jxtest::MakeTempDir("cards"));
  writeFile(elsewhere + QStringLiteral("/e.vcf"), card("Linked"));
  ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/e.vcf"), dir + QStringLiteral("/e.vcf")));

  contacts.reload();
  QStringList lasts;
  for (const JXPerson& p : contacts.people()) lasts.append(p.last);
  EXPECT_EQ(lasts, (QStringList{q("A"), q("B1"), q("B2"), q("Linked")}));

  // Reading again replaces, never appends.
  QFile::remove(dir + QStringLiteral("/b.vcf"));
  contacts.reload();
  EXPECT_EQ(contacts.people().size(), 2);
}

TEST(JXContacts, PersonDictionaryKeepsTheReadPropertiesAndSurvivesAPropertyList) {
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("contacts"));
  writeFile(dir + QStringLiteral("/p.vcf"),
            "BEGIN:VCARD\nVERSION:3.0\n"
            "N:\xE6\x9D\x8E;\xE5\x9B\x9B;;;\n"
            "ORG:\xE5\xA4\xA9\xE5\x9C\xB0;\n"
            "NOTE:\n"
            "BDAY:1990-01-02\n"
            "TEL;TYPE=CELL:139\nTEL;TYPE=WORK:010\n"
            "ADR;TYPE=HOME:;;Home St;Beijing;;;\n"
            "ADR;TYPE=WORK;TYPE=PREF:;;Work St;Shanghai;;200000;CN\n"
            "X-AIM:li-aim\nX-ICQ:1\nX-JABBER:li@j\nX-MSN:li@m\nX-YAHOO:li-y\n"
            "END:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nKIND:org\nFN:ACME\nEND:VCARD\n");
  JXContacts contacts(dir);
  contacts.reload();
  const QVariantList dicts = contacts.dictionaries();
  ASSERT_EQ(dicts.size(), 2);

  const QVariantMap li = dicts[0].toMap();
  EXPECT_EQ(li.value(JXPerson::kLast).toString(), q("李"));
  EXPECT_EQ(li.value(JXPerson::kFirst).toString(), q("四"));
  EXPECT_EQ(li.value(JXPerson::kOrganization).toString(), q("天地"));
  EXPECT_EQ(li.value(JXPerson::kFlags).toLongLong(), 0);
  EXPECT_EQ(li.value(JXPerson::kBirthday).toDateTime().date(), QDate(1990, 1, 2));
  // Only properties with a value: no empty note, middle name or
  // department; the instant-messaging handles are never part of it.
  const QStringList keys{JXPerson::kFirst, JXPerson::kLast,  JXPerson::kOrganization, JXPerson::kBirthday,
                         JXPerson::kFlags, JXPerson::kPhone, JXPerson::kAddress};
  EXPECT_EQ(QStringList(li.keys()), [&] {
    QStringList k = keys;
    k.sort();
    return k;
  }());

  const QVariantList phones = li.value(JXPerson::kPhone).toList();
  ASSERT_EQ(phones.size(), 2);
  EXPECT_EQ(phones[1].toMap(),
            (QVariantMap{{q("Identifier"), q("1")}, {q("label"), q("work")}, {q("value"), q("010")}}));

  // The preferred address comes first and carries the primary identifier.
  const QVariantList addresses = li.value(JXPerson::kAddress).toList();
  ASSERT_EQ(addresses.size(), 2);
  EXPECT_EQ(addresses[0].toMap(), (QVariantMap{{q("primaryIdentifier"), q("1")},
                                               {q("label"), q("work")},
                                               {JXPerson::kStreet, q("Work St")},
                                               {JXPerson::kCity, q("Shanghai")},
                                               {JXPerson::kZIP, q("200000")},
                                               {JXPerson::kCountry, q("CN")}}));
  EXPECT_EQ(addresses[1].toMap(), (QVariantMap{{q("Identifier"), q("0")},
                                               {q("label"), q("home")},
                                               {JXPerson::kStreet, q("Home St")},
                                               {JXPerson::kCity, q("Beijing")}}));

  const QVariantMap acme = dicts[1].toMap();
  EXPECT_EQ(acme.value(JXPerson::kFlags).toLongLong(), JXPerson::kShowAsCompany);
  EXPECT_EQ(acme.value(JXPerson::kOrganization).toString(), q("ACME"));

  // The dictionaries are plain property-list values: a contacts cache
  // written and read back holds the same records.
  const QString cache = dir + QStringLiteral("/peopleArray.book");
  ASSERT_TRUE(JXPropertyList::writeFile(cache, dicts));
  const std::optional<QVariantList> back = JXPropertyList::readArray(cache);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2);
  EXPECT_EQ(back->at(0).toMap().value(JXPerson::kAddress), li.value(JXPerson::kAddress));
  EXPECT_EQ(back->at(0).toMap().value(JXPerson::kBirthday).toDateTime(), li.value(JXPerson::kBirthday).toDateTime());
  EXPECT_EQ(back->at(1).toMap(), acme);
}

}  // namespace

}  // namespace JXContacts_test
