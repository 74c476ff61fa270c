#include "platform/draw/JXCanvas.h"

#include "JXDrawTestSupport.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"

#include <gtest/gtest.h>

using jxdrawtest::blankImage;
using jxdrawtest::near;
using jxdrawtest::pixelAt;

namespace {

// An image whose top half (Qt rows 0..h/2-1) is red and bottom half blue.
QImage redOverBlue(int w, int h) {
  QImage image = blankImage(w, h, Qt::blue);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, Qt::red);
  return image;
}

TEST(JXCanvasTest, RectanglesAndImagesKeepTheBottomLeftOriginAndStayUpright) {
  QImage out = blankImage(40, 40);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 40);
    canvas.fillRect({0, 0, 10, 5}, Qt::green);
    // Whole image: red stays on top.
    canvas.drawImage(redOverBlue(10, 10), JXRect{20, 0, 10, 10});
    // The source's bottom half in the views' coordinates is the blue half.
    canvas.drawImage(redOverBlue(10, 10), JXRect{20, 20, 10, 10}, JXRect{0, 0, 10, 5});
  }
  EXPECT_TRUE(near(pixelAt(out, 2, 2), Qt::green));
  EXPECT_EQ(pixelAt(out, 2, 6).alpha(), 0);
  EXPECT_TRUE(near(pixelAt(out, 25, 8), Qt::red));
  EXPECT_TRUE(near(pixelAt(out, 25, 1), Qt::blue));
  EXPECT_TRUE(near(pixelAt(out, 25, 22), Qt::blue));
  EXPECT_TRUE(near(pixelAt(out, 25, 28), Qt::blue));
}

TEST(JXCanvasTest, DoubleDensityImagesDrawAtTheirPointSize) {
  QImage image = redOverBlue(20, 20);
  image.setDevicePixelRatio(2);
  QImage out = blankImage(30, 30);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 30);
    // The upper half in points is (0, 5, 10, 5): red.
    canvas.drawImage(image, JXRect{0, 0, 10, 10}, JXRect{0, 5, 10, 5});
  }
  EXPECT_TRUE(near(pixelAt(out, 5, 2), Qt::red));
  EXPECT_TRUE(near(pixelAt(out, 5, 8), Qt::red));
}

TEST(JXCanvasTest, TextIsUprightAndSitsOnItsLineBox) {
  QImage out = blankImage(60, 60);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 60);
    canvas.drawText("T", {10, 10}, {JXFont("Helvetica", 40), Qt::black});
  }
  // A "T" has its bar at the top: its top rows hold more ink than its
  // bottom rows, and nothing lies below the line box's bottom (y = 10).
  int top = -1, bottom = -1;
  for (int y = 0; y < out.height(); ++y) {
    if (jxdrawtest::inkIn(out, 0, y, 60, 1) > 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  ASSERT_GE(top, 0);
  EXPECT_GT(jxdrawtest::inkIn(out, 0, top, 60, 2), 3 * jxdrawtest::inkIn(out, 0, bottom - 1, 60, 2));
  EXPECT_LE(bottom, 60 - 1 - 10);
}

TEST(JXCanvasTest, ShadowFallsByItsOffsetBlurredAndUnderTheContent) {
  QImage out = blankImage(60, 60, Qt::white);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 60);
    canvas.beginShadow({0, -8}, 4, QColor(0, 0, 0, 255));
    canvas.fillRect({20, 20, 20, 20}, Qt::red);
    canvas.endShadow();
    EXPECT_FALSE(canvas.shadowOn());
  }
  EXPECT_TRUE(near(pixelAt(out, 30, 30), Qt::red));
  // Below the content, inside the offset: shadow.
  QColor under = pixelAt(out, 30, 15);
  EXPECT_LT(under.red(), 100);
  // Blurred: the shadow fades past its edge, but not abruptly to white.
  QColor edge = pixelAt(out, 30, 11);
  EXPECT_GT(edge.red(), under.red());
  EXPECT_LT(edge.red(), 250);
  // Far away: untouched.
  EXPECT_TRUE(near(pixelAt(out, 5, 55), Qt::white));
}

TEST(JXCanvasTest, TintFillsTheColourThroughTheAlpha) {
  QImage mask = blankImage(4, 1);
  mask.setPixelColor(0, 0, QColor(0, 0, 0, 255));
  mask.setPixelColor(1, 0, QColor(200, 10, 10, 128));
  mask.setDevicePixelRatio(2);
  QImage tinted = JXTintedImage(mask, QColor(0, 255, 0));
  EXPECT_EQ(tinted.size(), mask.size());
  EXPECT_EQ(tinted.devicePixelRatio(), 2);
  EXPECT_TRUE(near(tinted.pixelColor(0, 0), QColor(0, 255, 0, 255)));
  EXPECT_TRUE(near(tinted.pixelColor(1, 0), QColor(0, 255, 0, 128), 4));
  EXPECT_EQ(tinted.pixelColor(2, 0).alpha(), 0);
}

}  // namespace
