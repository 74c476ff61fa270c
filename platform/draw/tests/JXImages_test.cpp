#include "JXImages.h"

#include "JXDrawTestSupport.h"
#include "JXScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jxdrawtest;

namespace {

TEST(JXImagesTest, DecodesAGoodPngAtDensityOne) {
  QImage source = blankImage(6, 4, QColor(10, 20, 30));
  QImage image = JXImageFromData(pngBytes(source));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(6, 4));
  EXPECT_EQ(image.devicePixelRatio(), 1);
  EXPECT_TRUE(near(image.pixelColor(3, 2), QColor(10, 20, 30)));
}

TEST(JXImagesTest, ImagesBeyondTheLimitsOrCutShortAreAbsent) {
  QByteArray good = pngBytes(blankImage(8, 8, Qt::red));
  ASSERT_FALSE(JXImageFromData(withClaimedSize(good, 8, 8)).isNull());
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"huge claimed size", withClaimedSize(good, 100000, 100000)},
      {"one side past the limit", withClaimedSize(good, kJXMaxImageSide + 1, 1)},
      {"too many pixels", withClaimedSize(good, 5000, 5000)},
      {"cut before its end", good.left(good.size() - 12)},
      {"cut inside its data", good.left(good.size() / 2)},
      {"not an image", QByteArray("hello, world")},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) EXPECT_TRUE(JXImageFromData(c.bytes).isNull()) << c.what;
  EXPECT_TRUE(JXImageFromData(nullptr, 10).isNull());
}

TEST(JXImagesTest, DoubleDensityFilesShowAtHalfTheirPixelSize) {
  QTemporaryDir dir;
  QByteArray png = pngBytes(blankImage(8, 6, Qt::red));
  ASSERT_TRUE(writeFile(dir.filePath("mark.png"), png));
  ASSERT_TRUE(writeFile(dir.filePath("mark@2x.png"), png));
  EXPECT_EQ(JXImagePointSize(JXImageFromFile(dir.filePath("mark.png"))), (JXSize{8, 6}));
  EXPECT_EQ(JXImagePointSize(JXImageFromFile(dir.filePath("mark@2x.png"))), (JXSize{4, 3}));
  EXPECT_TRUE(JXImageFromFile(dir.filePath("missing.png")).isNull());
  EXPECT_EQ(JXDoubleDensityPath("/a/b.c/mark.png"), "/a/b.c/mark@2x.png");
  EXPECT_EQ(JXDoubleDensityPath("/a/mark"), "/a/mark@2x");
  EXPECT_TRUE(JXIsDoubleDensityName("/x/a@2x.tiff"));
  EXPECT_FALSE(JXIsDoubleDensityName("/x@2x/a.png"));
}

TEST(JXImagesTest, MultiImageTiffGivesEveryImage) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath("two.tiff"), greyTiff({QSize(4, 4), QSize(8, 8)})));
  QList<QImage> images = JXImagesFromFile(dir.filePath("two.tiff"));
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[0].size(), QSize(4, 4));
  EXPECT_EQ(images[1].size(), QSize(8, 8));
  EXPECT_EQ(qGray(images[1].pixel(2, 2)), 20);
}

TEST(JXImagesTest, TheCloudMarksAreResourcesOfTheBundle) {
  for (const char* name : {"cloudRequesting.png", "cloudReceived", "cloudReceived.png"}) {
    QImage image = JXBundleImage(name);
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), QSize(32, 24)) << name;
    // Transparent corners around an opaque cloud.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name;
    EXPECT_EQ(image.pixelColor(16, 12).alpha(), 255) << name;
  }
  EXPECT_TRUE(JXBundleImage("noSuchImage").isNull());
}

TEST(JXScreenTest, ATestFactorStandsForEveryScreen) {
  jxqt::guiApp();
  EXPECT_EQ(JXScreen::scaleFactor(), 1);  // the offscreen platform
  JXScreen::setTestScaleFactor(2);
  EXPECT_EQ(JXScreen::scaleFactors(), std::vector<double>{2});
  EXPECT_EQ(JXScreen::scaleFactor(), 2);
  JXScreen::setTestScaleFactor(std::nullopt);
  EXPECT_EQ(JXScreen::scaleFactor(), 1);
}

}  // namespace
