/*
 * Tests writing a skin folder into a package and installing it back, using a fixture skin written
 * to a temporary folder and read into ZVSkinData. Each test builds the fixture with fixtureSkin,
 * which points the shared ZVSkinPathHelper at the skin only while it is read. It then calls
 * ZVSkinFileUtility to stage, package, install or render a preview, and checks the resulting
 * files, property list keys and pixels. The helpers writeText, readAll and path keep file and
 * dictionary access short: a failed open reads as an empty byte array, and a missing key reads as
 * an empty map.
 */
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/ZVSkinPathHelper.h"

#include "ZVMacSkinFixture.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ZVSkinPackageGenerator_test {
namespace {

using jxskinfixture::WriteMacSkin;

// Returns true only when the file opened and every byte was written, so a short write counts as a
// failure.
bool writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture skin under `skinDir`, read with its image files looked up.
std::shared_ptr<ZVSkinData> fixtureSkin(const QString& skinDir, bool backgroundTwin = true) {
  // WriteMacSkin returns the skin folder it wrote, or an empty string on failure; the lines below
  // use it as the folder that holds skin.plist and the images.
  const QString skin = WriteMacSkin(skinDir);
  EXPECT_FALSE(skin.isEmpty());
  if (!backgroundTwin) {
    EXPECT_TRUE(QFile::remove(skin + QStringLiteral("/skin@2x.png")));
  }
  // The helper is one shared object, so it is set only around initSkinFile and reset to empty
  // afterwards; if it stayed set, image lookups in later tests would resolve against this folder.
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(skin);
  auto data = ZVSkinFileUtility::initSkinFile(skin, nullptr, false);
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(QString());
  return data;
}

// Walks nested dictionaries key by key. A missing or non-map value becomes an empty map, so the
// final value lookup gives an invalid QVariant rather than failing.
QVariantMap path(const QVariantMap& root, std::initializer_list<const char*> keys) {
  QVariantMap at = root;
  for (const char* k : keys) at = at.value(QString::fromLatin1(k)).toMap();
  return at;
}

TEST(ZVSkinPackageGeneratorTest, TheFixtureBecomesAPackageThatInstallsBackUnderCanonicalNames) {
  jxqt::guiApp();
  struct Case {
    bool backgroundTwin;
    const char* backgroundName;
  };
  for (const Case& c : {Case{true, "skin@2x.png"}, Case{false, "skin.png"}}) {
    SCOPED_TRACE(c.backgroundName);
    QTemporaryDir dir;
    const QString skinDir = dir.path() + QStringLiteral("/editor");
    const auto data = fixtureSkin(skinDir, c.backgroundTwin);
    ASSERT_NE(data, nullptr);
    const QString package = dir.path() + QStringLiteral("/night.mzsf");
    ASSERT_TRUE(ZVSkinFileUtility::writeFile(package, skinDir, data, nullptr));
    // The written package must not be readable by group or others; masking with these two bits and
    // comparing with empty permissions checks both at once.
    EXPECT_EQ(QFileInfo(package).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const QString installed = dir.path() + QStringLiteral("/installed");
    ZVSkinError error;
    // Active flag 1 is passed through, and on failure the error code is printed with the
    // assertion.
    ASSERT_TRUE(ZVSkinFileUtility::installSkin(package, 1, installed, &error)) << error.code;
    const QString skin = installed + QStringLiteral("/Skin");
    QStringList expected{
        QStringLiteral("skin.png"),       QStringLiteral("pageup_0.png"),     QStringLiteral("pageup_0@2x.png"),
        QStringLiteral("pagedown_0.png"), QStringLiteral("chars_0.png"),      QStringLiteral("chars_0@2x.png"),
        QStringLiteral("growl_0.png"),    QStringLiteral("growl_0@2x.png"),   QStringLiteral("growl_3.png"),
        QStringLiteral("growl_3@2x.png"), QStringLiteral("humming_1.png"),    QStringLiteral("humming_1@2x.png"),
        QStringLiteral("humming_5.png"),  QStringLiteral("humming_5@2x.png"), QStringLiteral("banner.png"),
        QStringLiteral("banner@2x.png"),  QStringLiteral("skin.plist")};
    if (c.backgroundTwin) expected << QStringLiteral("skin@2x.png");
    expected.sort();
    EXPECT_EQ(QDir(skin).entryList(QDir::Files, QDir::Name), expected);
    // The copies are the source files.
    EXPECT_EQ(readAll(skin + QStringLiteral("/growl_3@2x.png")),
              readAll(skinDir + QStringLiteral("/Skin/growl_3@2x.png")));

    // A missing or unreadable plist becomes an empty map, so the expectations below fail instead
    // of dereferencing an empty optional.
    const auto root = JXPropertyList::readDictionary(skin + QStringLiteral("/skin.plist")).value_or(QVariantMap());
    EXPECT_EQ(path(root, {"SkinInfo", "TrunkImageInfo", "ImgNode"}).value(QStringLiteral("ImgName")),
              QString::fromLatin1(c.backgroundName));
    // The fixture has two growl entries; the second carries type "3" and its double-resolution
    // image name.
    const QVariantList tips = path(root, {"NotificationInfo"}).value(QStringLiteral("GrowlNotif")).toList();
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[1].toMap().value(QStringLiteral("Type")), QStringLiteral("3"));
    EXPECT_EQ(tips[1].toMap().value(QStringLiteral("ImgNode")).toMap().value(QStringLiteral("ImgName")),
              QStringLiteral("growl_3@2x.png"));

    // The installed package reads as a skin with the fixture's values.
    const auto back = ZVSkinFileUtility::initSkinFile(skin, nullptr, false);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->candViewNode, nullptr);
    // Padding is compared through its string form, so equal components in the same order are
    // enough.
    EXPECT_EQ(back->candViewNode->candLayerNode->padding->dStr(), data->candViewNode->candLayerNode->padding->dStr());
    EXPECT_EQ(back->candViewNode->bgNode->level, data->candViewNode->bgNode->level);
    // The slots checked here, 3 and 1, are the ones whose files growl_3 and humming_1 appear in
    // the installed listing above.
    ASSERT_NE(back->growlArr[3], nullptr);
    EXPECT_EQ(back->growlArr[3]->animIn, data->growlArr[3]->animIn);
    EXPECT_EQ(back->growlArr[3]->textPos, data->growlArr[3]->textPos);
    ASSERT_NE(back->hummingArr[1], nullptr);
    EXPECT_EQ(back->hummingArr[1]->cursorOffset, data->hummingArr[1]->cursorOffset);
    EXPECT_EQ(back->additInfo, data->additInfo);
  }
}

TEST(ZVSkinPackageGeneratorTest, PageImagesAreCopiedByTheLengthOfTheirNames) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QString skinDir = dir.path() + QStringLiteral("/editor");
  auto data = fixtureSkin(skinDir);
  ASSERT_NE(data, nullptr);
  // Each file's content is its own name, so reading a copy shows which source file it came from.
  for (const char* name : {"a", "b.pn", "c.png", "d.png"})
    ASSERT_TRUE(writeText(skinDir + QStringLiteral("/Skin/") + QString::fromLatin1(name), name));
  // The first node has a one-letter normal name and a four-character retina name; the second has
  // five-character names, with the retina file c.png and the normal file d.png.
  auto short1 = std::make_shared<ZVImageNode>();
  short1->imgName = short1->seNormalImageName = QStringLiteral("a");
  short1->seRetinaImageName = QStringLiteral("b.pn");
  auto long1 = std::make_shared<ZVImageNode>();
  long1->imgName = long1->seNormalImageName = QStringLiteral("d.png");
  long1->seRetinaImageName = QStringLiteral("c.png");
  data->candViewNode->pageUpNode->imageNodes = {short1, long1};

  // Returns the staging folder path; page copies are named by page and by position in imageNodes.
  const QString staging = ZVSkinFileUtility::gatherNecessaryFile(skinDir, data);
  const QStringList pageUp = QDir(staging).entryList({QStringLiteral("pageup_*")}, QDir::Files, QDir::Name);
  // Only the second node's files appear, as pageup_1; the first node's short names give no
  // pageup_0 file, and the fixture's own page-up images are gone because imageNodes was
  // reassigned.
  EXPECT_EQ(pageUp, (QStringList{QStringLiteral("pageup_1.png"), QStringLiteral("pageup_1@2x.png")}));
  // The @2x copy holds "c.png", so it comes from seRetinaImageName and not from imgName.
  EXPECT_EQ(readAll(staging + QStringLiteral("/pageup_1@2x.png")), QByteArray("c.png"));

  // Without a background image name the staging folder stays empty.
  data->candViewNode->bgNode->imgNode = std::make_shared<ZVImageNode>();
  // The second call returns the same staging path and leaves it empty, so the copies from the
  // first call do not survive either.
  const QString empty = ZVSkinFileUtility::gatherNecessaryFile(skinDir, data);
  EXPECT_EQ(empty, staging);
  EXPECT_TRUE(QDir(empty).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(ZVSkinPackageGeneratorTest, AStagingPathWithShellSyntaxStillMakesThePackageAndRunsNothing) {
  jxqt::guiApp();
  QTemporaryDir dir;
  // The folder name contains quotes, a $( ) substitution and backticks; if any of them reached a
  // shell, a file named PWNED or PWNED2 would appear.
  const QString skinDir = dir.path() + QStringLiteral("/a \"quoted\" $(touch PWNED) `touch PWNED2` dir");
  const auto data = fixtureSkin(skinDir);
  ASSERT_NE(data, nullptr);
  const QString package = dir.path() + QStringLiteral("/out.mzsf");
  ASSERT_TRUE(ZVSkinFileUtility::writeFile(package, skinDir, data, nullptr));
  const QString installed = dir.path() + QStringLiteral("/installed");
  EXPECT_TRUE(ZVSkinFileUtility::installSkin(package, 1, installed, nullptr));
  EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/Skin/skin.plist")).isFile());
  // Each of these four folders (the working folder, the temporary root, the skin folder and its
  // TMP subfolder) must lack both marker files.
  for (const QString& folder : {QDir::currentPath(), dir.path(), skinDir, skinDir + QStringLiteral("/TMP")})
    for (const char* name : {"PWNED", "PWNED2"})
      EXPECT_FALSE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(name))) << folder.toStdString();
}

TEST(ZVSkinPackageGeneratorTest, WhenZipCannotRunTheDestinationKeepsItsFile) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QString skinDir = dir.path() + QStringLiteral("/editor");
  const auto data = fixtureSkin(skinDir);
  ASSERT_NE(data, nullptr);
  const QString package = dir.path() + QStringLiteral("/out.mzsf");
  ASSERT_TRUE(writeText(package, "previous package"));

  // The tool paths are shared state reached by reference; the real zip path is saved here and
  // restored below so later calls use the real tool.
  const QString zip = ZVSkinPackageToolPaths().zip;
  ZVSkinPackageToolPaths().zip = dir.path() + QStringLiteral("/no-such-zip");
  // With a zip path that does not exist, writeFile fails, and the old package content must still
  // be there afterwards.
  EXPECT_FALSE(ZVSkinFileUtility::writeFile(package, skinDir, data, nullptr));
  ZVSkinPackageToolPaths().zip = zip;
  EXPECT_EQ(readAll(package), QByteArray("previous package"));

  // No skin data: nothing made, nothing replaced.
  EXPECT_FALSE(ZVSkinFileUtility::writeFile(package, skinDir, nullptr, nullptr));
  EXPECT_EQ(readAll(package), QByteArray("previous package"));
  // After the path is restored, the same call succeeds and replaces the file, so the earlier
  // failures came from the missing tool and the null data.
  EXPECT_TRUE(ZVSkinFileUtility::writeFile(package, skinDir, data, nullptr));
  EXPECT_NE(readAll(package), QByteArray("previous package"));
}

TEST(ZVSkinPackageGeneratorTest, ThePreviewFitsTheSkinImageIntoItsArea) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QString skinDir = dir.path() + QStringLiteral("/editor");
  // Only a skin.plist with a name and an author is written; the preview needs no image files.
  ASSERT_TRUE(QDir().mkpath(skinDir + QStringLiteral("/Skin")));
  ASSERT_TRUE(JXPropertyList::writeFile(
      skinDir + QStringLiteral("/Skin/skin.plist"),
      QVariantMap{
          {QStringLiteral("AdditionalInfo"), QVariantMap{{QStringLiteral("skinName"), QStringLiteral("夜色")}}},
          {QStringLiteral("AuthorInfo"), QVariantMap{{QStringLiteral("authorName"), QStringLiteral("某人")}}}}));

  // The area is 590 × 233 with its corner 46 from the left and 78 from the
  // bottom of the 614 × 378 image: rows 67 to 299 from the top. Drawn parts
  // beyond the image's right edge are cut off.
  struct Case {
    int width, height;
    int left, top, right, bottom;  // the covered pixels, right and bottom excluded
  };
  // Worked numbers: wide 1180×100 halves to 590×50, with top 67 + (233 − 50)/2 = 158.5 giving rows
  // 159 to 209; tall 100×466 halves to 50×233, with left 46 + (590 − 50)/2 = 316; small 100×50
  // keeps its size, with left 46 + 245 = 291.
  const Case cases[] = {
      {1180, 100, 46, 159, 614, 209},  // wide: 590 × 50, centred vertically
      {100, 466, 316, 67, 366, 300},   // tall: 50 × 233, centred horizontally
      {100, 50, 291, 159, 391, 209},   // small: its own size, centred
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    QImage skin(c.width, c.height, QImage::Format_ARGB32);
    skin.fill(QColor(255, 0, 0));
    const QImage preview = ZVSkinFileUtility::generateImage(skin, skinDir, false);
    ASSERT_EQ(preview.size(), QSize(614, 378));
    // The colour must match exactly, so blended edge pixels count as not red.
    auto red = [&](int x, int y) { return preview.pixelColor(x, y) == QColor(255, 0, 0); };
    const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
    // Probes the first and last covered pixel on each side along the middle row and column, then
    // the pixel just outside each side.
    EXPECT_TRUE(red(c.left, midY));
    EXPECT_TRUE(red(c.right - 1, midY));
    EXPECT_TRUE(red(midX, c.top));
    EXPECT_TRUE(red(midX, c.bottom - 1));
    EXPECT_FALSE(red(c.left - 1, midY));
    // In the wide case 46 + 590 = 636 passes the 614-pixel width, so the red area is cut at 614
    // and there is no outside pixel on the right to test.
    if (c.right < 614) {
      EXPECT_FALSE(red(c.right, midY));
    }
    EXPECT_FALSE(red(midX, c.top - 1));
    EXPECT_FALSE(red(midX, c.bottom));
  }

  // The texts in grey 97: the title above the area, the name and the author
  // line below it.
  const QImage preview = ZVSkinFileUtility::generateImage(QImage(), skinDir, true);
  // Counts pixels of exactly grey 97, over the full width, in rows from `from` up to but excluding
  // `to`.
  auto greyRows = [&](int from, int to) {
    int found = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < preview.width(); ++x)
        if (preview.pixelColor(x, y) == QColor(97, 97, 97)) ++found;
    return found;
  };
  EXPECT_GT(greyRows(0, 70), 0);     // "皮肤效果预览", box bottom 309 from the bottom
  EXPECT_GT(greyRows(296, 322), 0);  // the name, box bottom at 57
  EXPECT_GT(greyRows(322, 344), 0);  // author and mail, box bottom at 35
  // Rows 70 to 296 must hold no grey, so none of the texts overlap the skin's area.
  EXPECT_EQ(greyRows(70, 296), 0);   // nothing in the skin's area
  EXPECT_EQ(greyRows(344, 378), 0);
}

}  // namespace

}  // namespace ZVSkinPackageGenerator_test
