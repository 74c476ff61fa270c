// The user's contacts, standing in for the system address book: person
// records read from the vCard files (*.vcf) in the "contacts" folder of the
// per-user folder. Files are read when asked (`reload`), never watched. One
// object belongs to one thread; the records it hands out are plain values.
#pragma once

#include "JXPerson.h"

#include <QList>
#include <QString>
#include <QVariantList>

class JXContacts {
 public:
  // Limits on what one folder may cost: larger files and the files and
  // persons past the counts are skipped.
  static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
  static constexpr qsizetype kMaxFiles = 1000;
  static constexpr qsizetype kMaxPeople = 20000;

  // <per-user folder>/contacts; not created here.
  static QString defaultFolder();

  explicit JXContacts(QString folder = defaultFolder());

  const QString& folder() const { return m_folder; }

  // Reads the folder again: every regular *.vcf file directly in it, in
  // name order (links to regular files are followed). A missing folder
  // gives no persons; a file that cannot be read, is too large or holds no
  // well-formed card adds none.
  void reload();

  const QList<JXPerson>& people() const { return m_people; }

  // The person dictionaries (JXPerson::dictionary) of `people()`, in order.
  QVariantList dictionaries() const;

 private:
  QString m_folder;
  QList<JXPerson> m_people;
};
