#include "platform/JXFolders.h"
#include "platform/JXAtomicFile.h"
#include "platform/JXBundle.h"
#include "platform/JXPropertyList.h"

#include "testsupport/jx_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "base/ZVCrossProcessDir.h"

namespace {

TEST(JXFolders, PerUserFoldersFollowTheEnvironmentAndAreCreated) {
  // Without XDG_DATA_HOME (empty, which counts as unset): in a process
  // started so.
  if (jxtest::RunsInANewProcessWith({{"XDG_DATA_HOME", ""}})) {
    EXPECT_EQ(JXFolders::userData(), JXFolders::home() + QStringLiteral("/.local/share/JXInput"));
    return;
  }
  const QString data = JXFolders::userData();
  EXPECT_EQ(data, QString::fromUtf8(std::getenv("XDG_DATA_HOME")) + QStringLiteral("/JXInput"));
  EXPECT_TRUE(QFileInfo(data).isDir());
  EXPECT_EQ(JXFolders::userConfig(), QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + QStringLiteral("/JXInput"));
}

unsigned modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(path.toUtf8().constData(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

TEST(JXFolders, PerUserFoldersAndFilesAreTheUsersAlone) {
  struct Umask {
    mode_t saved = ::umask(022);
    ~Umask() { ::umask(saved); }
  } mask;
  const QString data = JXFolders::userData();
  EXPECT_EQ(modeOf(data), 0700u);
  EXPECT_EQ(modeOf(JXFolders::userConfig()), 0700u);
  // One left open to others by an earlier version is closed.
  ASSERT_EQ(::chmod(data.toUtf8().constData(), 0755), 0);
  EXPECT_EQ(JXFolders::userData(), data);
  EXPECT_EQ(modeOf(data), 0700u);

  const QString fresh = data + QStringLiteral("/fresh.plist");
  ASSERT_TRUE(JXAtomicFile::write(fresh, "a"));
  EXPECT_EQ(modeOf(fresh), 0600u);
  const QString open = data + QStringLiteral("/open.plist");
  ASSERT_TRUE(JXAtomicFile::write(open, "a"));
  ASSERT_EQ(::chmod(open.toUtf8().constData(), 0644), 0);
  ASSERT_TRUE(JXAtomicFile::write(open, "b"));
  EXPECT_EQ(modeOf(open), 0600u);
}

TEST(JXFolders, ResourcesLieBesideTheExecutable) {
  // Tests run from build/tests, programs from build/bin: both find
  // build/share/jxinput, which holds the generated Info.plist.
  EXPECT_TRUE(QFileInfo::exists(JXFolders::resources() + QStringLiteral("/Info.plist")))
      << JXFolders::resources().toStdString();
}

TEST(JXFolders, PlugInFolderLiesBesideTheExecutableUnlessATestChoseOne) {
  // <prefix>/lib/jxinput/plugins beside bin/, as the resources lie in
  // <prefix>/share/jxinput.
  const QString fixed = JXFolders::plugIns();
  EXPECT_EQ(fixed, QDir::cleanPath(JXFolders::resources() + QStringLiteral("/../../lib/jxinput/plugins")));
  JXFolders::setPlugInsForTesting(QStringLiteral("/tmp/some/plugins/"));
  EXPECT_EQ(JXFolders::plugIns(), QStringLiteral("/tmp/some/plugins"));
  JXFolders::setPlugInsForTesting({});
  EXPECT_EQ(JXFolders::plugIns(), fixed);
}

TEST(JXFolders, CrossProcessFolderIsPrivateAndRefusesALink) {
  // A link planted in its place is not followed: in a process started
  // with a runtime folder that holds one.
  const QString other = QString::fromStdString(jxtest::MakeTempDir("elsewhere"));
  const QString runtime2 = QString::fromStdString(jxtest::MakeTempDir("runtime2"));
  ASSERT_TRUE(QFile::link(other, runtime2 + QStringLiteral("/com.zevra.inputmethod.jx")));
  if (jxtest::RunsInANewProcessWith({{"XDG_RUNTIME_DIR", runtime2.toStdString()}})) {
    EXPECT_TRUE(JXFolders::crossProcess().isEmpty());
    return;
  }

  const QString runtime = QString::fromUtf8(std::getenv("XDG_RUNTIME_DIR"));
  const QString dir = JXFolders::crossProcess();
  ASSERT_EQ(dir, runtime + QStringLiteral("/com.zevra.inputmethod.jx"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder left open to others is closed again.
  ::chmod(dir.toUtf8().constData(), 0777);
  EXPECT_EQ(JXFolders::crossProcess(), dir);
  ::stat(dir.toUtf8().constData(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The programs and the engine meet in one folder: for the same
// environment both name the same path.
void ExpectOneCrossProcessFolder() {
  const std::string engine = ZVCrossProcessDir::Path();
  ASSERT_FALSE(engine.empty());
  // Without a runtime folder the path lies in the shared /tmp: remove
  // what this test made there.
  struct stat st {};
  const bool existed = ::lstat(engine.c_str(), &st) == 0;
  const QString programs = JXFolders::crossProcess();
  if (!existed) ::rmdir(engine.c_str());
  EXPECT_EQ(programs.toStdString() + "/", engine);
}

TEST(JXFolders, CrossProcessFolderIsTheEnginesFolder) {
  // The other runtime folders, each in a process started with it.
  static const char kCase[] = "JX_TEST_RUNTIME_CASE";
  if (const std::string what = jxtest::Env(kCase); !what.empty()) {
    SCOPED_TRACE(what);
    ExpectOneCrossProcessFolder();
    return;
  }
  {
    SCOPED_TRACE("the test main's");
    ExpectOneCrossProcessFolder();
  }
  const std::string fresh = jxtest::MakeTempDir("runtime-agree");
  jxtest::RunsInANewProcessWith({{"XDG_RUNTIME_DIR", fresh}, {kCase, fresh}});
  jxtest::RunsInANewProcessWith({{"XDG_RUNTIME_DIR", ""}, {kCase, "(unset)"}});
}

TEST(JXBundle, ReadsInfoResourcesAndLocalizedStrings) {
  const QString dir = QString::fromStdString(jxtest::MakeTempDir("bundle"));
  ASSERT_TRUE(
      JXPropertyList::writeFile(dir + QStringLiteral("/Info.plist"),
                                QVariantMap{{QStringLiteral("CFBundleFullVersion"), QStringLiteral("5.3.0.1234")},
                                            {QStringLiteral("ZVVersionForPreviewTest"), true}}));
  ASSERT_TRUE(JXPropertyList::writeFile(dir + QStringLiteral("/Localizable.plist"),
                                        QVariantMap{{QStringLiteral("EnglishMode"), QStringLiteral("英文模式")}}));
  JXBundle bundle(dir);
  EXPECT_EQ(bundle.infoString(QStringLiteral("CFBundleFullVersion")).value_or(QString()), QStringLiteral("5.3.0.1234"));
  EXPECT_FALSE(bundle.infoString(QStringLiteral("ZVQuDao")).has_value());
  EXPECT_FALSE(bundle.infoString(QStringLiteral("ZVVersionForPreviewTest")).has_value());  // not text
  EXPECT_EQ(bundle.localizedString(QStringLiteral("EnglishMode")), QStringLiteral("英文模式"));
  EXPECT_EQ(bundle.localizedString(QStringLiteral("Missing"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(bundle.pathForResource(QStringLiteral("Info.plist")), dir + QStringLiteral("/Info.plist"));
  EXPECT_TRUE(bundle.pathForResource(QStringLiteral("nothing.plist")).isEmpty());
  EXPECT_TRUE(bundle.pathForResource(QStringLiteral("../bundle/Info.plist")).isEmpty());

  JXBundle empty(dir + QStringLiteral("/none"));
  EXPECT_FALSE(empty.infoDictionary().has_value());
}

}  // namespace
