/*
 * Tests installing and unpacking skin packages made with the system zip. A zsf package is a plain
 * zip of a skin folder; an mzsf package is a zip holding a preview image and a member named Skin
 * that is itself a zip. Packages builds these fixtures under one temporary root, zipIn runs
 * /usr/bin/zip through JXProcess, and activeFlag reads back the flag that installSkin stores in
 * active.plist. The tests check installed contents, permissions, error codes and messages, and
 * that a failed install leaves the destination and its parent folder unchanged.
 */
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/ZVSkinPathHelper.h"

#include "ZVMacSkinFixture.h"
#include "platform/JXFolders.h"
#include "platform/JXProcess.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ZVSkinPackage_test {
namespace {

using jxskinfixture::MacSkinDescription;
using jxskinfixture::WriteMacSkin;

bool writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the real zip in `folder`, archiving `entries` into `archive`.
bool zipIn(const QString& folder, const QString& archive, const QStringList& entries) {
  // zip runs with the folder as its working directory, so entries are stored with names relative
  // to it; -r recurses into subfolders and -q silences output.
  QStringList args{archive, QStringLiteral("-r"), QStringLiteral("-q")};
  args << entries;
  const auto r = JXProcess::run(QStringLiteral("/usr/bin/zip"), args, 30000, folder);
  // Success needs the process to finish within the given limit and to exit with status 0.
  return r.finished && r.exitCode == 0;
}

QString activeFlag(const QString& dest) {
  const auto dict = JXPropertyList::readDictionary(dest + QStringLiteral("/active.plist"));
  return dict ? dict->value(QStringLiteral("active")).toString() : QStringLiteral("<none>");
}

// Package fixtures made with the real zip under one folder.
class Packages {
 public:
  explicit Packages(const QString& root) : m_root(root) {}

  // A PC skin folder with skin.ini and one image, as a zsf.
  QString zsf() {
    const QString src = m_root + QStringLiteral("/pc");
    QDir().mkpath(src);
    writeText(src + QStringLiteral("/skin.ini"), "[Scheme_H1]\nfont_size=16\n");
    writeText(src + QStringLiteral("/bg.png"), "png");
    const QString out = m_root + QStringLiteral("/pc.zsf");
    EXPECT_TRUE(zipIn(src, out, {QStringLiteral("skin.ini"), QStringLiteral("bg.png")}));
    return out;
  }

  // The Mac skin fixture (with `description`) as an mzsf: "Skin" is a zip of
  // the Skin folder's content, beside a preview image.
  QString mzsf(const QString& name, const QVariantMap& description = MacSkinDescription()) {
    // Each name gets its own folder under the root, so several mzsf fixtures can exist side by
    // side.
    const QString src = m_root + u'/' + name;
    const QString skin = WriteMacSkin(src, description);
    EXPECT_FALSE(skin.isEmpty());
    const QString outer = src + QStringLiteral("/outer");
    QDir().mkpath(outer);
    // zip names an archive without an extension "*.zip".
    EXPECT_TRUE(zipIn(skin, outer + QStringLiteral("/Skin.zip"), QDir(skin).entryList(QDir::Files)));
    // Renaming after zipping gives the inner member the bare name Skin.
    EXPECT_TRUE(QFile::rename(outer + QStringLiteral("/Skin.zip"), outer + QStringLiteral("/Skin")));
    writeText(outer + QStringLiteral("/singleImage.png"), "preview");
    return packOuter(outer, name);
  }

  // An mzsf whose "Skin" member is the given bytes.
  QString mzsfWithInner(const QString& name, const QByteArray& inner) {
    // Any bytes can serve as the inner Skin member, which is how a package with an invalid inner
    // archive is made.
    const QString outer = m_root + u'/' + name + QStringLiteral("/outer");
    QDir().mkpath(outer);
    writeText(outer + QStringLiteral("/Skin"), inner);
    return packOuter(outer, name);
  }

 private:
  QString packOuter(const QString& outer, const QString& name) {
    const QString out = m_root + u'/' + name + QStringLiteral(".mzsf");
    // Every file in the outer folder is packed at the top level, so an mzsf holds Skin and
    // singleImage.png.
    EXPECT_TRUE(zipIn(outer, out, QDir(outer).entryList(QDir::Files)));
    return out;
  }

  QString m_root;
};

TEST(ZVSkinPackageTest, PackagesInstallWithTheirActiveFlagAndReplaceAnInstalledSkin) {
  jxqt::guiApp();
  QTemporaryDir dir;
  Packages packages(dir.path());
  const QString zsf = packages.zsf();
  const QString mzsf = packages.mzsf(QStringLiteral("night"));

  struct Case {
    int64_t flag;
    const char* text;
  };
  // The flag is stored as decimal text, zero and negative values included.
  for (const Case& c : {Case{1, "1"}, Case{0, "0"}, Case{-3, "-3"}}) {
    const QString dest = dir.path() + QStringLiteral("/installed/pc") + QString::number(c.flag);
    ZVSkinError error;
    ASSERT_TRUE(ZVSkinFileUtility::installSkin(zsf, c.flag, dest, &error)) << c.flag;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(activeFlag(dest), QString::fromLatin1(c.text));
    EXPECT_EQ(readAll(dest + QStringLiteral("/skin.ini")), QByteArray("[Scheme_H1]\nfont_size=16\n"));
    // The installed folder, like the package, must not be readable by group or others.
    EXPECT_EQ(QFileInfo(dest).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  }

  // An mzsf over the installed zsf: nothing of the zsf is left.
  const QString dest = dir.path() + QStringLiteral("/installed/pc1");
  // Installing over pc1 must replace the whole folder: the zsf's skin.ini is gone and the mzsf
  // layout is in its place.
  ASSERT_TRUE(ZVSkinFileUtility::installSkin(mzsf, 7, dest, nullptr));
  EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/skin.ini")));
  EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Skin/skin.plist")).isFile());
  EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Skin/growl_3@2x.png")).isFile());
  // No Tmp folder may remain inside the destination after the inner archive is unpacked.
  EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/Tmp")));
  EXPECT_EQ(readAll(dest + QStringLiteral("/singleImage.png")), QByteArray("preview"));
  EXPECT_EQ(activeFlag(dest), QStringLiteral("7"));
  // The unpacked Skin folder must parse as skin data. The listing that follows must show only the
  // three destinations, with no staging or backup folders beside them.
  EXPECT_NE(ZVSkinFileUtility::initSkinFile(dest + QStringLiteral("/Skin"), nullptr, false), nullptr);
  // Nothing is left beside the destination.
  EXPECT_EQ(
      QDir(dir.path() + QStringLiteral("/installed")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
      (QStringList{QStringLiteral("pc-3"), QStringLiteral("pc0"), QStringLiteral("pc1")}));

  // The tools on their own: exit statuses.
  const QString unpacked = dir.path() + QStringLiteral("/unpacked");
  // unzipFile and zipFile return an exit status, 0 on success; unzipping a file that is not an
  // archive gives a nonzero status.
  EXPECT_EQ(ZVSkinFileUtility::unzipFile(zsf, unpacked), 0);
  EXPECT_TRUE(QFileInfo(unpacked + QStringLiteral("/bg.png")).isFile());
  EXPECT_EQ(ZVSkinFileUtility::zipFile(unpacked, dir.path() + QStringLiteral("/again.zip")), 0);
  EXPECT_NE(ZVSkinFileUtility::unzipFile(unpacked + QStringLiteral("/bg.png"), unpacked), 0);
}

TEST(ZVSkinPackageTest, AFailedInstallLeavesTheDestinationAsItWas) {
  jxqt::guiApp();
  QTemporaryDir dir;
  Packages packages(dir.path());
  const QString flash = dir.path() + QStringLiteral("/flash.mzsf");
  ASSERT_TRUE(writeText(flash, "Skin of a Flash skin"));
  // The v2 fixture is the normal description with ProtocolVersion set to "2.0" inside
  // AdditionalInfo.
  const QString otherProtocol = packages.mzsf(QStringLiteral("v2"), [] {
    QVariantMap root = MacSkinDescription();
    QVariantMap addit = root.value(QStringLiteral("AdditionalInfo")).toMap();
    addit.insert(QStringLiteral("ProtocolVersion"), QStringLiteral("2.0"));
    root.insert(QStringLiteral("AdditionalInfo"), addit);
    return root;
  }());
  const QString notZip = packages.mzsfWithInner(QStringLiteral("broken"), "this is no zip archive");
  const QString renamed = dir.path() + QStringLiteral("/night.zip");
  ASSERT_TRUE(QFile::copy(packages.mzsf(QStringLiteral("night")), renamed));
  const QString noOuterZip = dir.path() + QStringLiteral("/garbage.zsf");
  // The content starts like a zip signature but is not an archive.
  ASSERT_TRUE(writeText(noOuterZip, "PK but not really"));

  struct Case {
    const char* name;
    QString package;
    int64_t code;
    const char* text;
  };
  // Cases with code 0 fail without setting an error code, so only the coded cases check the domain
  // and the message.
  const Case cases[] = {
      {"flash", flash, 1001, "暂不支持Flash皮肤"},
      {"protocol", otherProtocol, 1005, "不支持当前的皮肤"},
      {"inner not zip", notZip, 1007, "皮肤不完整"},
      {"other extension", renamed, 0, ""},
      {"outer not zip", noOuterZip, 0, ""},
      {"missing", dir.path() + QStringLiteral("/none.zsf"), 0, ""},
      {"folder", dir.path() + QStringLiteral("/night"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own parent folder, so the final listing shows only what this case left
    // behind.
    const QString parent = dir.path() + QStringLiteral("/installed-") + QString::fromLatin1(c.name);
    const QString fresh = parent + QStringLiteral("/fresh");
    ZVSkinError error;
    EXPECT_FALSE(ZVSkinFileUtility::installSkin(c.package, 1, fresh, &error));
    EXPECT_EQ(error.code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(error.domain, QStringLiteral("InstallSkin"));
      EXPECT_EQ(error.userInfo, (QVariantMap{{QStringLiteral("installError"), QString::fromUtf8(c.text)}}));
    }
    // A failed install must not create a fresh destination.
    EXPECT_FALSE(QFileInfo::exists(fresh));

    // An installed skin stays as it was, and nothing is left beside it.
    const QString installed = parent + QStringLiteral("/installed");
    // A prior installation with known content and flag 1 is set up here; a failing install with
    // flag 0 must change neither.
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/Skin")));
    ASSERT_TRUE(writeText(installed + QStringLiteral("/Skin/skin.plist"), "previous"));
    ASSERT_TRUE(JXPropertyList::writeFile(installed + QStringLiteral("/active.plist"),
                                          QVariantMap{{QStringLiteral("active"), QStringLiteral("1")}}));
    EXPECT_FALSE(ZVSkinFileUtility::installSkin(c.package, 0, installed, nullptr));
    EXPECT_EQ(readAll(installed + QStringLiteral("/Skin/skin.plist")), QByteArray("previous"));
    EXPECT_EQ(activeFlag(installed), QStringLiteral("1"));
    // The parent must hold only installed, so no staging or backup folder remains beside it.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("installed")});
  }
}

TEST(ZVSkinPackageTest, UnpackingAnMzsfWhoseInnerSkinIsNoArchiveRemovesTheDestination) {
  jxqt::guiApp();
  QTemporaryDir dir;
  Packages packages(dir.path());
  const QString notZip = packages.mzsfWithInner(QStringLiteral("broken"), "no zip");
  const QString dest = dir.path() + QStringLiteral("/dest");
  ZVSkinError error;
  // Unpacking as mzsf with an invalid inner member reports code 1007 and removes dest; the same
  // dest then accepts a valid package.
  EXPECT_FALSE(ZVSkinFileUtility::unzipSkinFile(notZip, dest, QStringLiteral("mzsf"), &error));
  EXPECT_EQ(error.code, 1007);
  EXPECT_FALSE(QFileInfo::exists(dest));
  EXPECT_TRUE(
      ZVSkinFileUtility::unzipSkinFile(packages.mzsf(QStringLiteral("night")), dest, QStringLiteral("mzsf"), nullptr));
  EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/Skin/skin.plist")).isFile());
}

TEST(ZVSkinPackageTest, ThePackageFolderIsPrivateAndNamedByTheFirstDot) {
  const QString cross = JXFolders::crossProcess();
  ASSERT_FALSE(cross.isEmpty());
  // The folder is named by the file name up to its first dot, so night.theme.mzsf gives night, and
  // the call also creates the folder.
  const QString path = ZVSkinFileUtility::tmpPathFromZSF(QStringLiteral("/some/where/night.theme.mzsf"));
  EXPECT_EQ(path, cross + QStringLiteral("/com.zevra.pinyin.zsf/night"));
  EXPECT_TRUE(QFileInfo(path).isDir());
  // The folder lies inside the cross-process folder and not under /tmp.
  EXPECT_FALSE(path.startsWith(QStringLiteral("/tmp/com.zevra.pinyin")));
}

}  // namespace

}  // namespace ZVSkinPackage_test
