/*
 * Renders a known gradient through the image helpers onto blank images and checks chosen pixels,
 * so each drawing mode can be told apart by colour. gradient() makes colour encode position.
 * rendered() wraps the painter-and-canvas setup that every mode check repeats. The later tests
 * cover centring, arrow triangles, zooming, colour keys and tints, and the alpha-name and
 * even-number helpers.
 */
#include "ui/draw/ZVImageFunctions.h"

#include "platform/draw/JXImages.h"
#include "platform/draw/tests/JXDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jxdrawtest;

namespace {

// A 10 x 10 image whose red is 20 × the column and green 20 × the row from
// the bottom.
QImage gradient() {
  QImage image = blankImage(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, QColor(20 * x, 20 * (9 - y), 0));
  return image;
}

QImage rendered(int w, int h, const JXRect& src, const JXRect& dst, int hMode, int vMode) {
  QImage out = blankImage(w, h);
  QPainter painter(&out);
  JXCanvas canvas(painter, h);
  ZVImageRender(canvas, gradient(), src, dst, hMode, vMode);
  return out;
}

TEST(ZVImageFunctionsTest, RenderModes) {
  // Tiled across, stretched down: the third tile starts over at column 0.
  QImage tiled = rendered(25, 20, {0, 0, 10, 10}, {0, 0, 25, 20}, 1, 0);
  // Column 22 is 2 into the third 10-pixel tile, so red is 40. The top target rows show source row
  // 9 (green 0) and the bottom rows show source row 0 (green 180), so the result is flipped top to
  // bottom relative to gradient()'s rows.
  EXPECT_TRUE(near(pixelAt(tiled, 22, 1), QColor(40, 0, 0), 8));
  EXPECT_TRUE(near(pixelAt(tiled, 12, 19), QColor(40, 180, 0), 8));
  // Tiled both ways: the tiles keep the source's size.
  QImage both = rendered(25, 25, {0, 0, 10, 10}, {0, 0, 25, 25}, 1, 1);
  // Column 23 is 3 into the third tile, so red is 60.
  EXPECT_TRUE(near(pixelAt(both, 23, 23), QColor(60, 60, 0), 8));
  // Stretched: the middle of the target shows the middle of the source.
  QImage stretched = rendered(20, 20, {0, 0, 10, 10}, {0, 0, 20, 20}, 0, 0);
  // The last pixel of the 2× stretch comes from source column 9 (red 180) and, flipped, source row
  // 0 (green 180). The wider tolerance allows for smoothing.
  EXPECT_TRUE(near(pixelAt(stretched, 19, 19), QColor(180, 180, 0), 10));
  // Fixed both ways: natural size, the rest untouched.
  QImage fixed = rendered(20, 20, {0, 0, 10, 10}, {0, 0, 20, 20}, 2, 2);
  // At natural size the 10×10 picture covers only the corner, so (15, 15) outside it stays
  // transparent.
  EXPECT_TRUE(near(pixelAt(fixed, 9, 9), QColor(180, 180, 0)));
  EXPECT_EQ(pixelAt(fixed, 15, 15).alpha(), 0);
  // Fixed across, stretched down.
  QImage mixed = rendered(20, 20, {0, 0, 10, 10}, {0, 0, 20, 20}, 2, 0);
  EXPECT_EQ(pixelAt(mixed, 15, 5).alpha(), 0);
  // At (5, 19), column 5 kept at natural width gives red 100, and the row stretched to the bottom
  // gives green 180.
  EXPECT_TRUE(near(pixelAt(mixed, 5, 19), QColor(100, 180, 0), 10));
  // An empty source draws nothing.
  QImage none = rendered(20, 20, {0, 0, 0, 10}, {0, 0, 20, 20}, 0, 0);
  // A zero-width source leaves no ink anywhere in the target.
  EXPECT_EQ(inkIn(none, 0, 0, 20, 20, 0), 0);
}

TEST(ZVImageFunctionsTest, CentredImagesAndArrowTriangles) {
  // One 40×20 image holds the centred picture in its left half and the left-pointing arrow in its
  // right half.
  QImage out = blankImage(40, 20);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 20);
    ZVImageRenderInCenterOfRect(canvas, gradient(), {0, 0, 20, 20});
    ZVFillLeftArrowTriangle(canvas, {20, 0, 20, 20}, Qt::black);
  }
  // The 10×10 picture centred in a 20×20 rect spans 5 to 14. Column 4 is therefore empty, and (5,
  // 5) and (14, 14) are its opposite corners: black, and (180, 180, 0).
  EXPECT_EQ(pixelAt(out, 4, 10).alpha(), 0);
  EXPECT_TRUE(near(pixelAt(out, 5, 5), QColor(0, 0, 0)));
  EXPECT_TRUE(near(pixelAt(out, 14, 14), QColor(180, 180, 0)));
  // Left arrow: tip (20, 10), base from (30, 15) to (30, 5).
  EXPECT_EQ(pixelAt(out, 28, 10).alpha(), 255);
  // (32, 10) lies past the base at x 30, and (22, 16) lies outside the slope near the tip, so both
  // stay clear.
  EXPECT_EQ(pixelAt(out, 32, 10).alpha(), 0);
  EXPECT_EQ(pixelAt(out, 22, 16).alpha(), 0);
  QImage right = blankImage(20, 20);
  {
    QPainter painter(&right);
    JXCanvas canvas(painter, 20);
    ZVFillRightArrowTriangle(canvas, {0, 0, 20, 20}, Qt::black);
  }
  // The right arrow mirrors the left one: (12, 10) near its tip is filled, while (8, 10) left of
  // its base at half the width is not.
  EXPECT_EQ(pixelAt(right, 12, 10).alpha(), 255);
  EXPECT_EQ(pixelAt(right, 8, 10).alpha(), 0);
}

TEST(ZVImageFunctionsTest, ZoomKeepsTheSameImageAtFactorOne) {
  QImage image = blankImage(10, 5, Qt::red);
  // Factor 1 returns the very same image, as the equal cache key shows. At 1.55, the 10×5 sizes
  // 15.5 and 7.75 become 16×8.
  EXPECT_EQ(ZVImageZoom(image, 1.0).cacheKey(), image.cacheKey());
  QImage zoomed = ZVImageZoom(image, 1.55);
  EXPECT_EQ(zoomed.size(), QSize(16, 8));
  EXPECT_TRUE(ZVImageZoom(QImage(), 2).isNull());
}

TEST(ZVImageFunctionsTest, ColourFunctions) {
  // Without alpha: the exact colour becomes transparent.
  QImage opaque(4, 1, QImage::Format_RGB32);
  opaque.setPixelColor(0, 0, QColor(255, 0, 255));
  opaque.setPixelColor(1, 0, QColor(255, 0, 254));
  opaque.setPixelColor(2, 0, QColor(255, 0, 255));
  opaque.setPixelColor(3, 0, QColor(0, 0, 0));
  // Only exact matches of the key colour (255, 0, 255) lose their alpha. The pixel that is one
  // off, with blue 254, stays opaque.
  QImage masked = ZVImageFilterWithTransparentColor(opaque, QSizeF(4, 1), 255, 0, 255);
  ASSERT_EQ(masked.size(), QSize(4, 1));
  EXPECT_EQ(masked.pixelColor(0, 0).alpha(), 0);
  EXPECT_TRUE(near(masked.pixelColor(1, 0), QColor(255, 0, 254)));
  EXPECT_EQ(masked.pixelColor(2, 0).alpha(), 0);
  EXPECT_TRUE(near(masked.pixelColor(3, 0), QColor(0, 0, 0)));
  QImage withAlpha = blankImage(2, 2, Qt::red);
  // An image that already has alpha comes back unchanged (same cache key), and a null image stays
  // null.
  EXPECT_EQ(ZVImageFilterWithTransparentColor(withAlpha, QSizeF(2, 2), 255, 0, 0).cacheKey(), withAlpha.cacheKey());
  EXPECT_TRUE(ZVImageFilterWithTransparentColor(QImage(), QSizeF(2, 2), 0, 0, 0).isNull());

  QImage copy = ZVCopyImageAndConvertTo32BitsPerPixel(opaque);
  // The copy is 32-bit with a padding byte in place of alpha, and it keeps the colours.
  EXPECT_EQ(copy.format(), QImage::Format_RGBX8888);
  EXPECT_TRUE(near(copy.pixelColor(1, 0), QColor(255, 0, 254)));

  // Colour matrix: each channel gains the colour times alpha.
  QImage pixel = blankImage(2, 1);
  pixel.setPixelColor(0, 0, QColor(100, 50, 0, 255));
  pixel.setPixelColor(1, 0, QColor(100, 50, 0, 0));
  // Worked example: opaque (100, 50, 0) with colour (0.2, 0, 1) gives red 100 + 0.2 × 255 ≈ 151,
  // green 50 and blue 255. A fully transparent pixel gains nothing and keeps alpha 0.
  QImage shifted = ZVCreateFilterCGImageWithDstColor(pixel, QColor::fromRgbF(0.2f, 0, 1));
  EXPECT_TRUE(near(shifted.pixelColor(0, 0), QColor(151, 50, 255), 1));
  EXPECT_EQ(shifted.pixelColor(1, 0).alpha(), 0);

  QImage tinted = ZVFilterImageWithDstColor(withAlpha, Qt::blue);
  // Tinting opaque red with blue gives pure blue, so this tint replaces the colour rather than
  // adding to it.
  EXPECT_TRUE(near(tinted.pixelColor(1, 1), QColor(0, 0, 255)));
}

TEST(ZVImageFunctionsTest, AlphaInfoNamesAndEvenNumbers) {
  EXPECT_STREQ(ZVStringAlphaInfo(0), "kCGImageAlphaNone");
  EXPECT_STREQ(ZVStringAlphaInfo(5), "kCGImageAlphaNoneSkipLast");
  EXPECT_STREQ(ZVStringAlphaInfo(7), "kCGImageAlphaOnly");
  // Codes from 8 up, and negative codes, fall back to the unknown name.
  EXPECT_STREQ(ZVStringAlphaInfo(8), "kCGImageAlphaUnknown");
  EXPECT_STREQ(ZVStringAlphaInfo(-1), "kCGImageAlphaUnknown");
  // The pairs fit rounding to the nearest whole number and then raising an odd result by one. For
  // example, 2.6 becomes 3 and then 4, and -2.6 becomes -3 and then -2.
  const std::pair<double, double> even[] = {{2.4, 2}, {2.6, 4}, {3.0, 4}, {0.2, 0}, {-2.6, -2}};
  for (auto [in, out] : even) EXPECT_EQ(ZVEven(in), out) << in;
}

}  // namespace
