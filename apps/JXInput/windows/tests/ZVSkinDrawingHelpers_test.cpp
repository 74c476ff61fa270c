// The image-scaling helpers and the default candidate-window background,
// drawn offscreen.
#include "apps/JXInput/windows/ZVSkinDrawingHelpers.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <gtest/gtest.h>

namespace {

class SkinDrawingTest : public testing::Test {
 protected:
  void SetUp() override { jxqt::guiApp(); }
};

TEST_F(SkinDrawingTest, FitAndCoverSizes) {
  struct Case {
    JXSize source, target, fit, cover;
  };
  const Case cases[] = {
      {{200, 100}, {50, 100}, {50, 25}, {200, 100}},
      {{200, 100}, {100, 20}, {40, 20}, {100, 50}},
      {{30, 30}, {50, 100}, {50, 50}, {100, 100}},
      {{100, 200}, {100, 100}, {50, 100}, {100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.width * 1000 + c.target.width);
    EXPECT_EQ(ZVNiceScaling::scaledSizeToFit(c.source, c.target), c.fit);
    EXPECT_EQ(ZVNiceScaling::scaledSizeToCover(c.source, c.target), c.cover);
  }
}

TEST_F(SkinDrawingTest, CoverAlignmentPlacesThePicture) {
  const JXSize scaled{120, 80};
  const JXSize target{100, 50};  // dx 20, dy 30
  struct Case {
    int align;
    JXPoint origin;
  };
  const Case cases[] = {{0, {-10, -15}}, {1, {-10, -30}}, {2, {0, -30}}, {3, {-20, -30}},
                        {4, {0, -15}},   {5, {-10, 0}},   {6, {0, 0}},   {7, {-20, 0}},
                        {8, {-20, -15}}, {9, {0, 0}},     {-1, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    EXPECT_EQ(ZVNiceScaling::coverOrigin(c.align, scaled, target), c.origin);
  }
  // Drawn: a picture red in its bottom-left quarter, covered with alignment
  // 6, shows red at the target's bottom-left corner.
  QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::blue);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, Qt::red);
  const QImage covered = ZVNiceScaling::scaledImageToCoverSize(picture, {40, 20}, false, 6);
  ASSERT_EQ(covered.size(), QSize(40, 20));
  EXPECT_EQ(covered.pixelColor(2, 17), QColor(Qt::red));
  EXPECT_EQ(covered.pixelColor(37, 17), QColor(Qt::blue));
  const QImage fitted = ZVNiceScaling::scaledImageToFitSize(picture, {40, 20});
  EXPECT_EQ(fitted.pixelColor(2, 10).alpha(), 0);  // the margins stay clear
  EXPECT_EQ(fitted.pixelColor(15, 17), QColor(Qt::red));
}

TEST_F(SkinDrawingTest, PlainResizing) {
  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::green);
  EXPECT_EQ(ZVImageAdditions::scaleImage(picture, {50, 100}, true).size(), QSize(50, 25));
  EXPECT_EQ(ZVImageAdditions::scaleImage(picture, {50, 100}, false).size(), QSize(50, 100));
  EXPECT_EQ(ZVImageAdditions::scaleImageWithRatio(picture, 0.255).size(), QSize(51, 26));
  EXPECT_TRUE(ZVImageAdditions::scaleImage(QImage(), {5, 5}, true).isNull());
}

TEST_F(SkinDrawingTest, DefaultBackgroundShowsBothGradientsAroundTheSeparator) {
  QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    JXCanvas canvas(painter, 100);
    ZVDrawSkinDefaultBackgroundImage(canvas, {0, 0, 200, 100}, 40);
  }
  // y up; x = 102 misses the texture's dots (one per 4 columns from x = 4).
  const auto grey = [&](int y) { return image.pixelColor(102, image.height() - 1 - y); };
  struct Sample {
    int y;
    int expected;
  };
  // Above the separator (40 to 98): 250 at the top to 231 at the bottom;
  // below it (5 to 39): 223 at the top to 238 at the bottom.
  const Sample samples[] = {{96, 249}, {42, 232}, {37, 224}, {7, 237}};
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.y);
    const QColor c = grey(s.y);
    EXPECT_NEAR(c.red(), s.expected, 3);
    EXPECT_EQ(c.red(), c.blue());
    EXPECT_EQ(c.alpha(), 255);
  }
  // Outside the body, below it: the shadow.
  EXPECT_GT(image.pixelColor(100, image.height() - 1 - 2).alpha(), 0);
}

}  // namespace
