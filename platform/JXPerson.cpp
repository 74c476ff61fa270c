/*
 * Builds the person dictionary from a JXPerson: texts only when non-empty, the birthday as a
 * date-time, flags always, and the labelled lists and addresses as arrays of small dictionaries
 * whose identifiers are positions in the card. Addresses are reordered so the primary one comes
 * first, yet each entry keeps its original index as its identifier.
 */
#include "JXPerson.h"

#include <QDateTime>
#include <QTime>

const QString JXPerson::kFirst = QStringLiteral("First");
const QString JXPerson::kLast = QStringLiteral("Last");
const QString JXPerson::kMiddle = QStringLiteral("Middle");
const QString JXPerson::kFirstPhonetic = QStringLiteral("FirstPhonetic");
const QString JXPerson::kLastPhonetic = QStringLiteral("LastPhonetic");
const QString JXPerson::kMiddlePhonetic = QStringLiteral("MiddlePhonetic");
const QString JXPerson::kNickname = QStringLiteral("Nickname");
const QString JXPerson::kOrganization = QStringLiteral("Organization");
const QString JXPerson::kDepartment = QStringLiteral("ABDepartment");
const QString JXPerson::kJobTitle = QStringLiteral("JobTitle");
const QString JXPerson::kNote = QStringLiteral("Note");
const QString JXPerson::kBirthday = QStringLiteral("Birthday");
const QString JXPerson::kFlags = QStringLiteral("ABPersonFlags");
const QString JXPerson::kPhone = QStringLiteral("Phone");
const QString JXPerson::kEmail = QStringLiteral("Email");
const QString JXPerson::kURLs = QStringLiteral("URLs");
const QString JXPerson::kAddress = QStringLiteral("Address");
const QString JXPerson::kStreet = QStringLiteral("Street");
const QString JXPerson::kCity = QStringLiteral("City");
const QString JXPerson::kState = QStringLiteral("State");
const QString JXPerson::kZIP = QStringLiteral("ZIP");
const QString JXPerson::kCountry = QStringLiteral("Country");

namespace {

const QString kIdentifier = QStringLiteral("Identifier");
const QString kPrimaryIdentifier = QStringLiteral("primaryIdentifier");
const QString kLabel = QStringLiteral("label");
const QString kValue = QStringLiteral("value");

// Empty texts are left out entirely rather than stored as empty strings, so a key is present only
// when the property has a value.
void putText(QVariantMap& d, const QString& key, const QString& text) {
  if (!text.isEmpty()) d.insert(key, text);
}

// Values are identified by their place in the card, which stays the same
// for as long as the card is unchanged.
void putLabeled(QVariantMap& d, const QString& key, const QList<JXPerson::Labeled>& values) {
  if (values.isEmpty()) return;
  QVariantList list;
  for (qsizetype i = 0; i < values.size(); ++i)
    list.append(QVariantMap{{kIdentifier, QString::number(i)}, {kLabel, values[i].label}, {kValue, values[i].value}});
  d.insert(key, list);
}

QVariantMap addressEntry(const JXPerson::Address& a) {
  QVariantMap e{{kLabel, a.label}};
  putText(e, JXPerson::kStreet, a.street);
  putText(e, JXPerson::kCity, a.city);
  putText(e, JXPerson::kState, a.state);
  putText(e, JXPerson::kZIP, a.postalCode);
  putText(e, JXPerson::kCountry, a.country);
  return e;
}

void putAddresses(QVariantMap& d, const QList<JXPerson::Address>& values) {
  if (values.isEmpty()) return;
  // The primary address defaults to the first when none is preferred; the loop stops at the first
  // preferred address, so any later preferred one is treated as ordinary.
  qsizetype primary = 0;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (values[i].preferred) {
      primary = i;
      break;
    }
  }
  // With three addresses and the second preferred, the list holds the second with
  // primaryIdentifier "1", then the first with Identifier "0" and the third with Identifier "2".
  QVariantMap first = addressEntry(values[primary]);
  first.insert(kPrimaryIdentifier, QString::number(primary));
  QVariantList list{first};
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i == primary) continue;
    QVariantMap e = addressEntry(values[i]);
    e.insert(kIdentifier, QString::number(i));
    list.append(e);
  }
  d.insert(JXPerson::kAddress, list);
}

}  // namespace

QVariantMap JXPerson::dictionary() const {
  QVariantMap d;
  putText(d, kFirst, first);
  putText(d, kLast, last);
  putText(d, kMiddle, middle);
  putText(d, kFirstPhonetic, firstPhonetic);
  putText(d, kLastPhonetic, lastPhonetic);
  putText(d, kMiddlePhonetic, middlePhonetic);
  putText(d, kNickname, nickname);
  putText(d, kOrganization, organization);
  putText(d, kDepartment, department);
  putText(d, kJobTitle, jobTitle);
  putText(d, kNote, note);
  // Noon UTC names the same calendar day in every time zone.
  if (birthday.isValid()) d.insert(kBirthday, QDateTime(birthday, QTime(12, 0), Qt::UTC));
  // flags is inserted even when zero, widened to qint64.
  d.insert(kFlags, qint64(flags));
  putLabeled(d, kPhone, phones);
  putLabeled(d, kEmail, emails);
  putLabeled(d, kURLs, urls);
  putAddresses(d, addresses);
  return d;
}
