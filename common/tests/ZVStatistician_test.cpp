/*
 * Tests the statistics store against the file it writes. The cases cover counts and float values
 * filed under today's date, a reset when the file's statVer is not 1, and pruning of days before
 * yesterday. They also cover the signed-in account folder picked from accs.dat and pub.dat updated
 * by several processes at once. The tests share the single instance and the user folder, so each
 * one first writes or removes the file it reads, and each reads the file only after
 * waitForBackgroundWrites.
 */
#include "common/ZVStatistician.h"
#include "common/ZVFolders.h"
#include "platform/JXPropertyList.h"

#include "testsupport/jx_test_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Day keys come from the statistician's own date strings, so the tests build them the same way
// instead of fixing a format.
QString today() { return ZVStatistician::stringFromDate(QDate::currentDate()); }

TEST(ZVStatistician, CountsLandUnderTodayInTheStatisticsFile) {
  // Counted from none: the shared instance forgets what earlier tests counted.
  QFile::remove(GetUserImPath() + QStringLiteral("stat2.dat"));
  auto& stats = ZVStatistician::sharedInstance();
  stats.reloadStat();
  stats.addCount(5, QStringLiteral("wc"));
  stats.addCountByKey(QStringLiteral("wc"));
  stats.setFloatValue(1.5, QStringLiteral("perfSM"));
  EXPECT_EQ(stats.getFloatValueByKey(QStringLiteral("perfSM")), 1.5);
  EXPECT_EQ(stats.getFloatValueByKey(QStringLiteral("nothing")), 0);
  stats.saveStatData();
  ZVStatistician::waitForBackgroundWrites();

  auto file = JXPropertyList::readDictionary(GetUserImPath() + QStringLiteral("stat2.dat"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->value(QStringLiteral("statVer")).toString(), QStringLiteral("1"));
  // addCount gives 5 and addCountByKey adds 1, so today's key holds 6.
  EXPECT_EQ(file->value(QStringLiteral("wc")).toMap().value(today()).toLongLong(), 6);
  EXPECT_EQ(file->value(QStringLiteral("perfSM")).toMap().value(today()).toDouble(), 1.5);
}

TEST(ZVStatistician, OtherStatisticsVersionStartsEmptyAndOldDaysArePruned) {
  const QString path = GetUserImPath() + QStringLiteral("stat2.dat");
  ASSERT_TRUE(JXPropertyList::writeFile(path, QVariantMap{{QStringLiteral("statVer"), QStringLiteral("2")},
                                                          {QStringLiteral("wc"), QVariantMap{{today(), 9}}}}));
  auto& stats = ZVStatistician::sharedInstance();
  // The file holds statVer 2, not the 1 written by the first test, so reloading drops its records
  // and wc with them.
  stats.reloadStat();
  EXPECT_FALSE(stats.records().contains(QStringLiteral("wc")));

  stats.setValue(QVariantMap{{QStringLiteral("20000101"), 3}, {today(), 4}}, QStringLiteral("old"));
  // Of the two days in old, 20000101 is before yesterday and goes, and today stays, both in memory
  // and in the file.
  stats.clearCountBeforeYesterday();
  ZVStatistician::waitForBackgroundWrites();
  EXPECT_EQ(stats.valueForKey(QStringLiteral("old")).toMap().keys(), QStringList{today()});
  EXPECT_EQ(JXPropertyList::readDictionary(path)->value(QStringLiteral("old")).toMap().keys(), QStringList{today()});
}

TEST(ZVStatistician, SignedInFolderOnlyForAValidAccountId) {
  struct Case {
    const char* directory;
    const char* state;
    bool valid;
  } cases[] = {
      {"/Users/x/Library/Application Support/JXInput/users/0000001f", "1", true},
      {"0000AB12", "1", true},
      {"0000001f", "0", false},
      {"/users/0000001g", "1", false},
      {"/users/123", "1", false},
      {"/users/../../..", "1", false},
      {"/users/0000001f/", "1", false},
      // A trailing line feed is no part of an id.
      {"/users/0000001f\n", "1", false},
  };
  const QString accs = GetUserImPath() + QStringLiteral("users/accs.dat");
  QDir().mkpath(GetUserImPath() + QStringLiteral("users"));
  for (const Case& c : cases) {
    const QString dir = QString::fromLatin1(c.directory);
    ASSERT_TRUE(JXPropertyList::writeFile(
        accs, QVariantMap{{QStringLiteral("kCurrentUserState"), QString::fromLatin1(c.state)},
                          {QStringLiteral("kCurrentUser"), QStringLiteral("a")},
                          {QStringLiteral("kAccounts"),
                           QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("kUserDirectory"), dir}}}}}}));
    // Only the last segment of the account directory counts, and only with state 1. In these cases
    // it must be eight hex digits in either case; the result is that segment under users/,
    // otherwise empty. 0000001g fails on the g, 123 is not eight digits, and a trailing slash
    // leaves an empty last segment.
    const QString got = ZVStatistician::getSynUserPath();
    if (c.valid)
      EXPECT_EQ(got, GetUserImPath() + QStringLiteral("users/") + dir.split(QLatin1Char('/')).last()) << c.directory;
    else
      EXPECT_TRUE(got.isEmpty()) << c.directory;
  }
}

// Process `args[0]`'s update of pub.dat: its 20 keys of its own.
JX_CHILD_BODY(UpdatePubData) {
  const QString p = QString::fromStdString(args.at(0));
  for (int i = 0; i < 20; ++i)
    ZVStatistician::setPubDataValue(QString::number(i), QStringLiteral("p%1k%2").arg(p).arg(i));
  ZVStatistician::waitForBackgroundWrites();
  return 0;
}

// Three children write 20 keys each, with values 0 to 19. All 60 keys must read back, so no
// process's save may drop keys that another process wrote.
TEST(ZVStatistician, ConcurrentPubDataUpdatesLoseNoKey) {
  // Three processes update pub.dat at once, each with keys of its own.
  std::vector<int> children;
  for (int p = 0; p < 3; ++p) children.push_back(jxtest::StartChild("UpdatePubData", {std::to_string(p)}));
  for (int pid : children) EXPECT_EQ(jxtest::WaitChild(pid), 0);
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(ZVStatistician::getPubDataByKey(QStringLiteral("p%1k%2").arg(p).arg(i)).value_or(QVariant()).toString(),
                QString::number(i));
}

}  // namespace
