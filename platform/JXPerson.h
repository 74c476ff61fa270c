// One person record of the contacts: names, organisation, note, birthday,
// the multi-valued phones, e-mails, web pages and postal addresses, and the
// instant-messaging handles. A plain value made by JXVCardParser; any thread.
// `dictionary()` gives the person dictionary the input method keeps.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

struct JXPerson {
  // A labelled value of a multi-valued property ("mobile", "work", ...).
  struct Labeled {
    QString label;
    QString value;
    bool preferred = false;
  };

  // A postal address; empty parts are left out of the dictionary.
  struct Address {
    QString label;
    QString street;
    QString city;
    QString state;
    QString postalCode;
    QString country;
    bool preferred = false;
  };

  // Bits of `flags`: the card shows the organisation instead of a person.
  static constexpr int kShowAsCompany = 1;

  QString first, last, middle;
  QString firstPhonetic, lastPhonetic, middlePhonetic;
  QString nickname, organization, department, jobTitle, note;
  QDate birthday;  // invalid when unknown or given without a year
  int flags = 0;
  QList<Labeled> phones, emails, urls;
  QList<Address> addresses;
  QList<Labeled> aim, icq, jabber, msn, yahoo;

  bool isCompany() const { return (flags & kShowAsCompany) != 0; }

  // The person dictionary: one key per property that has a value, keyed by
  // the property names below. Texts stay texts, the birthday is a date,
  // the flags an integer (always present); phones, e-mails and web pages
  // are arrays of {"Identifier", "label", "value"}; addresses an array of
  // dictionaries with "label" and the address parts, the primary address
  // (the first preferred one, else the first) first and carrying
  // "primaryIdentifier", the others "Identifier". The instant-messaging
  // handles are not part of it.
  QVariantMap dictionary() const;

  // Property names of the dictionary.
  static const QString kFirst, kLast, kMiddle, kFirstPhonetic, kLastPhonetic, kMiddlePhonetic, kNickname, kOrganization,
      kDepartment, kJobTitle, kNote, kBirthday, kFlags, kPhone, kEmail, kURLs, kAddress;
  // Keys inside an address.
  static const QString kStreet, kCity, kState, kZIP, kCountry;
};
