// The delegate's bundle steps on a temporary bundle folder: the version
// test of a downloaded Contents, the update hand-over and what it refuses,
// the undone swap, the post-update notice; and the deletion of the user's
// folder, which leaves a linked folder's contents alone and nothing that
// was queued to be written into it; and the quit, which lands those writes.
#include "apps/JXInput/services/ZevraInputDelegate.h"
#include "apps/JXInput/windows/ZVUserNotification.h"
#include "apps/JXInput/windows/ZVUserNotificationCenter.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVFolders.h"
#include "common/ZVStatistician.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void touch(const QString& path, const QByteArray& text = "x") {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ZevraInputDelegate, NewContentsMustBeStrictlyNewer) {
  ASSERT_EQ(GetInputMethodVersion().value_or(QString()), QStringLiteral("1.0.0.0")) << "the build's version";
  struct Case {
    const char* path;
    bool newer;
  };
  const Case cases[] = {
      {"/b/Contents1.0.0.1", true},   {"/b/Contents2.0.0.0", true},      {"/b/Contents1.0.0.0", false},
      {"/b/Contents0.9.9.99", false},  // the first difference decides
      {"/b/Contents1.0", false},      {"/b/Contents1.1.0", false},       {"/b/Contents", false},
      {"/b/Contents1.0.0.x", false},  {"/Contents9.0.0.0/b/new", false},  // only the folder's own name counts
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZevraInputDelegate::checkNewContents(QString::fromLatin1(c.path)), c.newer) << c.path;
}

class HandOverTest : public testing::Test {
 protected:
  void SetUp() override {
    // A GUI application: the post-update notice shows in the notification
    // centre's window.
    jxqt::guiApp();
    ASSERT_TRUE(m_dir.isValid());
    m_bundle = m_dir.path() + QStringLiteral("/JXInput.app");
    touch(m_bundle + QStringLiteral("/Contents/old"), "old");
    d().setBundleFolderForTesting(m_bundle);
  }
  void TearDown() override {
    d().setBundleFolderForTesting(QString());
    d().setRenameForTesting(nullptr);
  }
  static ZevraInputDelegate& d() { return ZevraInputDelegate::sharedInstance(); }
  void report(const QString& newContents) {
    ASSERT_TRUE(
        JXPropertyList::writeFile(m_bundle + QStringLiteral("/Contents/report"),
                                  QVariantMap{{QStringLiteral("newContentsPath"), newContents},
                                              {QStringLiteral("switchPath"), m_bundle + QStringLiteral("/switch")},
                                              {QStringLiteral("needNotify"), QStringLiteral("YES")}}));
  }
  QString fresh(const QString& name) {
    const QString path = m_bundle + QLatin1Char('/') + name;
    touch(path + QStringLiteral("/new"), "new");
    return path;
  }

  QTemporaryDir m_dir;
  QString m_bundle;
};

TEST_F(HandOverTest, NewerContentsAreSwappedIn) {
  const QString folder = fresh(QStringLiteral("Contents1.0.0.1"));
  touch(m_bundle + QStringLiteral("/switch"), "#!/bin/sh\ntouch ran\n");
  report(folder);
  d().installNewContents();
  EXPECT_EQ(read(m_bundle + QStringLiteral("/Contents/new")), "new");
  EXPECT_EQ(read(m_bundle + QStringLiteral("/.Contents/old")), "old");
  EXPECT_TRUE(QFileInfo::exists(m_bundle + QStringLiteral("/.Contents/report")));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_FALSE(QFileInfo(m_bundle + QStringLiteral("/switch")).isExecutable()) << "the switch program is never run";

  // The next start: the notice shows on the main loop and .Contents goes.
  // The centre is the process's: it starts empty here, since a notice like
  // this one that an earlier run left is not shown twice, and is left empty.
  ZVUserNotificationCenter* centre = ZVUserNotificationCenter::defaultUserNotificationCenter();
  ASSERT_NE(centre, nullptr);
  centre->removeAllDeliveredNotifications();
  EXPECT_TRUE(d().notificationUserUpdateInfoNow());
  EXPECT_FALSE(QFileInfo::exists(m_bundle + QStringLiteral("/.Contents")));
  ASSERT_TRUE(jxqt::spinUntil([&] { return !centre->deliveredNotifications().empty(); }));
  const ZVUserNotification& notice = *centre->deliveredNotifications().back();
  EXPECT_EQ(notice.title, QStringLiteral("泽维输入法 更新成功"));
  EXPECT_EQ(notice.actionButtonTitle, QStringLiteral("详情"));
  EXPECT_FALSE(d().notificationUserUpdateInfoNow());
  centre->removeAllDeliveredNotifications();
}

TEST_F(HandOverTest, OlderOrShortVersionsAreDeletedWithTheReport) {
  for (const char* name : {"Contents0.9.0.200", "Contents1.1"}) {
    SCOPED_TRACE(name);
    const QString folder = fresh(QString::fromLatin1(name));
    report(folder);
    d().installNewContents();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(m_bundle + QStringLiteral("/Contents/report")));
    EXPECT_EQ(read(m_bundle + QStringLiteral("/Contents/old")), "old");
  }
}

TEST_F(HandOverTest, ReportsNamingOtherFoldersChangeNothing) {
  QTemporaryDir outside;
  touch(outside.path() + QStringLiteral("/Contents9.0.0.0/keep"));
  const QString linked = m_bundle + QStringLiteral("/Contents8.0.0.0");
  ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/Contents9.0.0.0"), linked));
  touch(m_bundle + QStringLiteral("/.Contents/keep"));
  const QString cases[] = {
      outside.path() + QStringLiteral("/Contents9.0.0.0"),  // outside the bundle
      linked,                                               // a link
      m_bundle + QStringLiteral("/Contents"),               // the running tree
      m_bundle + QStringLiteral("/.Contents"),
      m_bundle + QStringLiteral("/Contents/../Contents"),
      m_bundle + QStringLiteral("/Contents7.0.0.0"),  // missing
  };
  for (const QString& named : cases) {
    SCOPED_TRACE(named.toStdString());
    report(named);
    d().installNewContents();
    EXPECT_EQ(read(m_bundle + QStringLiteral("/Contents/old")), "old");
    EXPECT_TRUE(QFileInfo::exists(m_bundle + QStringLiteral("/Contents/report")));
    EXPECT_TRUE(QFileInfo::exists(m_bundle + QStringLiteral("/.Contents/keep")));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/Contents9.0.0.0/keep")));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
  }
}

TEST_F(HandOverTest, FailedSecondRenamePutsContentsBack) {
  const QString folder = fresh(QStringLiteral("Contents1.0.0.1"));
  report(folder);
  int calls = 0;
  d().setRenameForTesting([&](const QString& from, const QString& to) {
    if (++calls == 2) return false;
    return QFile::rename(from, to) || QDir().rename(from, to);
  });
  d().installNewContents();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(read(m_bundle + QStringLiteral("/Contents/old")), "old");
  EXPECT_EQ(read(folder + QStringLiteral("/new")), "new");
}

// "2.6" against the bundle's version as plain text, so 10.0 sorts first.
TEST_F(HandOverTest, MoveFolderComparesTheVersionAsText) {
  const std::pair<const char*, int> cases[] = {{"2.5", 1}, {"10.0", 1}, {"3.0", 2}, {"2.6.1", 2}, {"2.6", 0}};
  for (const auto& [version, expected] : cases) {
    ASSERT_TRUE(
        JXPropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Info.plist"),
                                  QVariantMap{{QStringLiteral("CFBundleFullVersion"), QString::fromLatin1(version)}}));
    EXPECT_EQ(d().isMoveFolder(), expected) << version;
  }
}

TEST(ZevraInputDelegate, UpdateNoticeCarriesTheVersion) {
  const QVariantMap notice = ZevraInputDelegate::updateNotice(QStringLiteral("1.0.0.1"));
  EXPECT_EQ(notice.value(QStringLiteral("type")).toInt(), 2);
  EXPECT_EQ(notice.value(QStringLiteral("title")).toString(), QStringLiteral("泽维输入法 更新成功"));
  EXPECT_EQ(notice.value(QStringLiteral("subtitle")).toString(), QStringLiteral("新版本 1.0.0.1"));
  const QVariantList buttons = notice.value(QStringLiteral("buttons")).toList();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0].toMap().value(QStringLiteral("kNotifyButtonTitle")).toString(), QStringLiteral("隐藏"));
  const QVariantMap extra = buttons[1].toMap().value(QStringLiteral("kZVNotifyButtonAdditionalInformation")).toMap();
  EXPECT_EQ(extra.value(QStringLiteral("kUpdateMode")).toString(), QStringLiteral("Silent"));
  EXPECT_EQ(extra.value(QStringLiteral("kUpdateVersion")).toString(), QStringLiteral("1.0.0.1"));
}

TEST(ZevraInputDelegate, DeleteUserInfoLeavesLinkedFoldersAlone) {
  jxqt::app();
  QTemporaryDir outside;
  touch(outside.path() + QStringLiteral("/precious"));
  const QString user = GetUserImPath();
  touch(user + QStringLiteral("usr.dict"));
  ASSERT_TRUE(QFile::link(outside.path(), user + QStringLiteral("linked")));
  EXPECT_TRUE(ZevraInputDelegate::sharedInstance().DeleteUserInfo());
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("usr.dict")));
  EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/precious")));

  // The per-user folder itself a link: the link goes, and what it points
  // at (the learned dictionary) stays, as the uninstaller does it.
  const QString folder = QDir::cleanPath(user);
  ASSERT_TRUE(!QFileInfo::exists(folder) || QDir(folder).removeRecursively());
  touch(outside.path() + QStringLiteral("/usr.dict"));
  ASSERT_TRUE(QFile::link(outside.path(), folder));
  EXPECT_TRUE(ZevraInputDelegate::sharedInstance().DeleteUserInfo());
  EXPECT_FALSE(QFileInfo(folder).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/usr.dict")));
  EXPECT_TRUE(QFileInfo::exists(outside.path() + QStringLiteral("/precious")));
  ASSERT_TRUE(QDir().mkpath(folder));
}

// The statistics write into the folder on a queue of their own (a client's
// deactivation queues the counters and pub.dat): what is still queued when
// the folder goes lands before it, never in the folder while it goes nor
// in a folder made again after it.
TEST(ZevraInputDelegate, DeleteUserInfoLeavesNothingTheStatisticsHadQueued) {
  jxqt::app();
  const QString user = GetUserImPath();
  touch(user + QStringLiteral("usr.dict"));
  for (int i = 0; i < 20; ++i) {
    ZVStatistician::sharedInstance().saveStatData();
    ZVStatistician::setPubDataValue(QStringLiteral("org.example.editor%1").arg(i), QStringLiteral("lastSender"));
  }
  EXPECT_TRUE(ZevraInputDelegate::sharedInstance().DeleteUserInfo());
  ZVStatistician::waitForBackgroundWrites();
  QStringList left;
  for (QDirIterator it(user, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); it.hasNext();)
    left << it.next();
  EXPECT_FALSE(QFileInfo::exists(user)) << "left: " << left.join(QLatin1Char(' ')).toStdString();
  ASSERT_TRUE(QDir().mkpath(user));
}

// A normal quit lands what the statistics still hold, the last value of
// each key included, before JXInput ends. (The uninstaller's notice,
// which another test posts, may have reached a listener of this process.)
TEST(ZevraInputDelegate, QuittingLandsWhatTheStatisticsHadQueued) {
  jxqt::app();
  ZevraInputDelegate::setFlagDeleteUserInfo(false);
  const QString key = QStringLiteral("lastSender");
  for (int i = 0; i < 20; ++i) {
    ZVStatistician::sharedInstance().saveStatData();
    ZVStatistician::setPubDataValue(QStringLiteral("org.example.editor%1").arg(i), key);
  }
  EXPECT_TRUE(ZevraInputDelegate::sharedInstance().applicationShouldTerminate());
  const auto landed = ZVStatistician::getPubDataByKey(key);
  ASSERT_TRUE(landed.has_value());
  EXPECT_EQ(landed->toString(), QStringLiteral("org.example.editor19"));
  ZVStatistician::waitForBackgroundWrites();
  ASSERT_TRUE(QFile::remove(GetUserImPath() + QStringLiteral("pub.dat")));
}

}  // namespace
