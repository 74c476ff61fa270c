#include "ZVStatistician.h"

#include "ZVFolders.h"
#include "platform/JXPropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kStatVer = QStringLiteral("statVer");

// Today's name. Counters are kept on every key, and the local calendar
// costs a time-zone lookup each time: the name is kept until the next
// local midnight, and worked out afresh at least once a minute (a changed
// time zone, a clock set back).
QString today() {
  thread_local QString name;
  thread_local qint64 from = 0, until = 0;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now < from || now >= until) {
    const QDate date = QDate::currentDate();
    name = ZVStatistician::stringFromDate(date);
    from = now;
    until = std::min(now + 60000, date.addDays(1).startOfDay().toMSecsSinceEpoch());
  }
  return name;
}
QString yesterday() { return ZVStatistician::stringFromDate(QDateTime::currentDateTime().addSecs(-86400).date()); }

QVariantMap freshRecords() { return {{kStatVer, QStringLiteral("1")}}; }

QString accountFile(const char* name) { return GetUserImPath() + QStringLiteral("users/") + QLatin1String(name); }

std::optional<QVariant> readKey(const QString& path, const QString& key) {
  auto dict = JXPropertyList::readDictionary(path);
  if (!dict || !dict->contains(key)) return std::nullopt;
  return dict->value(key);
}

// Read-modify-write of a shared property list under an advisory lock on a
// lock file beside it, so concurrent updaters (threads or processes) each
// see the other's keys.
void updateShared(const QString& path, const QVariantMap& values) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const int fd = ::open((path + QStringLiteral(".lock")).toUtf8().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::flock(fd, LOCK_EX);
  QVariantMap dict = JXPropertyList::readDictionary(path).value_or(QVariantMap());
  for (auto it = values.cbegin(); it != values.cend(); ++it) dict.insert(it.key(), it.value());
  JXPropertyList::writeFile(path, dict);
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace

ZVStatistician& ZVStatistician::sharedInstance() {
  static ZVStatistician* const instance = new ZVStatistician;  // never destroyed
  return *instance;
}

ZVStatistician::ZVStatistician() : m_dataPath(GetUserImPath() + QStringLiteral("stat2.dat")) { loadStat(); }

QThreadPool& ZVStatistician::queue() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);  // one writer: writes land in the order asked
    return p;
  }();
  return *pool;
}

void ZVStatistician::loadStat() {
  QFile::remove(GetUserImPath() + QStringLiteral("stat.dat"));
  auto dict = JXPropertyList::readDictionary(m_dataPath);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records = dict && dict->value(kStatVer).typeId() == QMetaType::QString &&
                      dict->value(kStatVer).toString() == QLatin1String("1")
                  ? *dict
                  : freshRecords();
}

QString ZVStatistician::stringFromDate(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }

void ZVStatistician::addCountByKey(const QString& key) { addCount(1, key); }

namespace {

// The day map a counter keeps under its key, changed where it is stored:
// the key path counts several times per key, and a copy of the map out and
// back each time is the greater part of the cost. A value of another type
// becomes the map it converts to (none: an empty one), as before.
QVariantMap& daysOf(QVariantMap& records, const QString& key) {
  QVariant& v = records[key];
  if (v.typeId() != QMetaType::QVariantMap) v = QVariant(v.toMap());
  return *static_cast<QVariantMap*>(v.data());
}

}  // namespace

void ZVStatistician::addCount(qint64 n, const QString& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  QVariant& count = daysOf(m_records, key)[today()];
  count = QVariant::fromValue(count.toLongLong() + n);
}

void ZVStatistician::setFloatValue(double value, const QString& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  daysOf(m_records, key)[today()] = value;
}

double ZVStatistician::getFloatValueByKey(const QString& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.value(key).toMap().value(today()).toDouble();
}

double ZVStatistician::getLastDayFloatValueByKey(const QString& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.value(key).toMap().value(yesterday()).toDouble();
}

qint64 ZVStatistician::getLastDayCountByKey(const QString& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.value(key).toMap().value(yesterday()).toLongLong();
}

void ZVStatistician::setValue(const QVariant& value, const QString& key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_records[key] = value;
}

QVariant ZVStatistician::valueForKey(const QString& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records.value(key);
}

QVariantMap ZVStatistician::records() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_records;
}

void ZVStatistician::clearCountBeforeYesterday() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_records.isEmpty()) return;
    const qint64 limit = yesterday().toLongLong();
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
      if (it->typeId() != QMetaType::QVariantMap) continue;
      QVariantMap days = it->toMap();
      for (auto d = days.begin(); d != days.end();) d = d.key().toLongLong() < limit ? days.erase(d) : std::next(d);
      *it = days;
    }
  }
  saveStatData();
}

void ZVStatistician::clearAllCount() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
  }
  saveStatData();
}

void ZVStatistician::saveStatData() {
  const QVariantMap copy = records();
  const QString path = m_dataPath;
  queue().start([copy, path] {
    QDir().mkpath(QFileInfo(path).absolutePath());
    JXPropertyList::writeFile(path, copy);
  });
}

void ZVStatistician::reloadStat() { loadStat(); }

std::optional<QVariant> ZVStatistician::getPubDataByKey(const QString& key) {
  return readKey(GetUserImPath() + QStringLiteral("pub.dat"), key);
}

void ZVStatistician::setPubDataValue(const QVariant& value, const QString& key) {
  setPubDataValuesAndKeys({{key, value}});
}

void ZVStatistician::setPubDataValuesAndKeys(const QVariantMap& values) {
  const QString path = GetUserImPath() + QStringLiteral("pub.dat");
  queue().start([path, values] { updateShared(path, values); });
}

std::optional<QVariant> ZVStatistician::getAccsDataByKey(const QString& key) {
  return readKey(accountFile("accs.dat"), key);
}

std::optional<QVariant> ZVStatistician::getUsersDataByKey(const QString& key) {
  return readKey(accountFile("users.dat"), key);
}

void ZVStatistician::setAccsDataValue(const QVariant& value, const QString& key) {
  updateShared(accountFile("accs.dat"), {{key, value}});
}

void ZVStatistician::setUsersDataValue(const QVariant& value, const QString& key) {
  updateShared(accountFile("users.dat"), {{key, value}});
}

QString ZVStatistician::getSynUserPath() {
  auto accs = JXPropertyList::readDictionary(accountFile("accs.dat"));
  if (!accs || accs->value(QStringLiteral("kCurrentUserState")).toString() != QLatin1String("1")) return {};
  const QString user = accs->value(QStringLiteral("kCurrentUser")).toString();
  const QString dir = accs->value(QStringLiteral("kAccounts"))
                          .toMap()
                          .value(user)
                          .toMap()
                          .value(QStringLiteral("kUserDirectory"))
                          .toString();
  const QString id = dir.split(QLatin1Char('/')).last();
  // The folder comes from another program's file: only an id of 8
  // hexadecimal digits names a user folder, matched as the whole id ("$"
  // alone would also match before a trailing line feed).
  static const QRegularExpression validId(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{8}")));
  if (!validId.match(id).hasMatch()) return {};
  return GetUserImPath() + QStringLiteral("users/") + id;
}

void ZVStatistician::waitForBackgroundWrites() { queue().waitForDone(); }
