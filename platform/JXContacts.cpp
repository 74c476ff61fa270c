#include "JXContacts.h"

#include "JXFolders.h"
#include "JXVCardParser.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The whole content of a regular file of at most `limit` bytes; empty when
// it is anything else. Opened without blocking so a pipe put in its place
// cannot stall the reader, and measured by what was really read.
QByteArray smallFile(const QString& path, qint64 limit) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  QByteArray data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
    data.resize(qsizetype(limit) + 1);
    qsizetype got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    data.resize(got > limit ? 0 : got);  // grew while being read: skipped
  }
  ::close(fd);
  return data;
}

}  // namespace

QString JXContacts::defaultFolder() { return JXFolders::userData() + QStringLiteral("/contacts"); }

JXContacts::JXContacts(QString folder) : m_folder(std::move(folder)) {}

void JXContacts::reload() {
  m_people.clear();
  const QDir dir(m_folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.vcf")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (qsizetype i = 0; i < names.size() && i < kMaxFiles && m_people.size() < kMaxPeople; ++i) {
    const QByteArray bytes = smallFile(dir.filePath(names[i]), kMaxFileBytes);
    m_people.append(JXVCardParser::parse(bytes, kMaxPeople - m_people.size()));
  }
}

QVariantList JXContacts::dictionaries() const {
  QVariantList list;
  list.reserve(m_people.size());
  for (const JXPerson& p : m_people) list.append(p.dictionary());
  return list;
}
