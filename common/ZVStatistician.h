// The usage counters of the input method (per key and day, in stat2.dat of
// the per-user folder) and the small shared property lists: pub.dat,
// shared with the preferences program, and the account files that the
// outside account agent writes. One statistics object per process
// (sharedInstance); counters change on the main thread, files are written
// on one background queue, in order.
#pragma once

#include <QDate>
#include <QString>
#include <QThreadPool>
#include <QVariantMap>

#include <mutex>
#include <optional>

class ZVStatistician {
 public:
  static ZVStatistician& sharedInstance();

  void addCountByKey(const QString& key);
  void addCount(qint64 n, const QString& key);
  void setFloatValue(double value, const QString& key);
  double getFloatValueByKey(const QString& key) const;
  double getLastDayFloatValueByKey(const QString& key) const;
  qint64 getLastDayCountByKey(const QString& key) const;
  void setValue(const QVariant& value, const QString& key);
  QVariant valueForKey(const QString& key) const;
  void clearCountBeforeYesterday();
  void clearAllCount();
  void saveStatData();
  void reloadStat();
  static QString stringFromDate(const QDate& date);

  // Kept for callers; these logs are not kept. An entry is passed as its
  // parts (a label, then values), never formatted first: the key path
  // writes several per key, and nothing is spent on text no one reads.
  template <typename... Parts>
  void writeToIMLog(const Parts&...) {}
  template <typename... Parts>
  void wToPer(const Parts&...) {}
  template <typename... Parts>
  void wToPer100(const Parts&...) {}
  void savePerLog() {}

  // pub.dat: read at each call; updates are queued and each one re-reads
  // the file under a lock shared with other processes, so none loses keys.
  static std::optional<QVariant> getPubDataByKey(const QString& key);
  static void setPubDataValue(const QVariant& value, const QString& key);
  static void setPubDataValuesAndKeys(const QVariantMap& values);

  static std::optional<QVariant> getAccsDataByKey(const QString& key);
  static std::optional<QVariant> getUsersDataByKey(const QString& key);
  static void setAccsDataValue(const QVariant& value, const QString& key);
  static void setUsersDataValue(const QVariant& value, const QString& key);

  // The signed-in account's folder ("<per-user folder>/users/<id>"), or
  // empty when nobody is signed in or the account names no valid folder id.
  static QString getSynUserPath();

  // Waits for the queued writes (for orderly exit and tests).
  static void waitForBackgroundWrites();

  QVariantMap records() const;

 private:
  ZVStatistician();
  void loadStat();
  static QThreadPool& queue();

  mutable std::mutex m_mutex;
  QVariantMap m_records;
  QString m_dataPath;
};
