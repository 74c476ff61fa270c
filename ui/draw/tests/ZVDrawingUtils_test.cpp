/*
 * Tests ZVDrawingUtils against real pixels: rectangle splitting and nine-patch drawing into
 * offscreen images, glyph-by-glyph string drawing with font fallback, the coarse-then-fine opaque
 * pixel search, opacity bitmaps, screen-scale-dependent image loading, and icon strip cropping.
 * Pixel checks mostly go through near() rather than exact equality. The retina tests share a
 * fixture that resets the learnt screen scale around each test, because the utilities keep it
 * after the first query.
 */
#include "ui/draw/ZVDrawingUtils.h"

#include "platform/draw/JXImages.h"
#include "platform/draw/tests/JXDrawTestSupport.h"
#include "platform/tests/JXTestScreens.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jxdrawtest;

namespace {

// A 30 x 30 image of nine 10 x 10 blocks, block (column c, row r from the
// bottom) in colour (20 + 40c, 20 + 40r, 200).
QColor blockColor(int c, int r) { return QColor(20 + 40 * c, 20 + 40 * r, 200); }

// QImage rows count from the top, so (29 - y) / 10 numbers rows from the bottom: y = 0 lies in row
// 2.
QImage nineBlocks() {
  QImage image = blankImage(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) image.setPixelColor(x, y, blockColor(x / 10, (29 - y) / 10));
  return image;
}

TEST(ZVDrawingUtilsTest, NinePartsAreNumberedColumnByColumnFromTheBottom) {
  std::array<JXRect, 9> parts{};
  // Centre (10, 5, 30, 20) within target (100, 200, 60, 40): left column 10 wide, right 60 - 40 =
  // 20; bottom row 5 high, top 40 - 25 = 15. Index 0 is bottom-left, 2 top-left, 4 centre, 6
  // bottom-right.
  ZVDrawingUtils::rectsOf9PartWithCenterRect({10, 5, 30, 20}, {100, 200, 60, 40}, parts);
  EXPECT_EQ(parts[0], (JXRect{100, 200, 10, 5}));
  EXPECT_EQ(parts[2], (JXRect{100, 225, 10, 15}));
  EXPECT_EQ(parts[4], (JXRect{110, 205, 30, 20}));
  EXPECT_EQ(parts[5], (JXRect{110, 225, 30, 15}));
  EXPECT_EQ(parts[6], (JXRect{140, 200, 20, 5}));
  std::array<JXRect, 9> untouched{};
  // The centre's right edge, 10 + 51 = 61, exceeds the target width 60, so nothing is written and
  // the array keeps its default rectangles.
  ZVDrawingUtils::rectsOf9PartWithCenterRect({10, 5, 51, 20}, {0, 0, 60, 40}, untouched);
  EXPECT_EQ(untouched[4], JXRect{});
}

TEST(ZVDrawingUtilsTest, NinePartImageKeepsCornersAndStretchesTheRest) {
  QImage out = blankImage(80, 60);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 60);
    // Corners stay 10 x 10, the edge parts stretch over 60 across or 40 down, and the centre block
    // fills 60 x 40.
    ZVDrawingUtils::draw9PatchImage(canvas, nineBlocks(), JXRect{10, 10, 10, 10}, JXRect{0, 0, 80, 60});
  }
  EXPECT_TRUE(near(pixelAt(out, 5, 5), blockColor(0, 0)));
  EXPECT_TRUE(near(pixelAt(out, 74, 54), blockColor(2, 2)));
  EXPECT_TRUE(near(pixelAt(out, 40, 5), blockColor(1, 0)));
  EXPECT_TRUE(near(pixelAt(out, 40, 30), blockColor(1, 1)));
  EXPECT_TRUE(near(pixelAt(out, 75, 30), blockColor(2, 1)));
  // The corner keeps its size: just past it the edge begins.
  EXPECT_TRUE(near(pixelAt(out, 11, 5), blockColor(1, 0)));
}

TEST(ZVDrawingUtilsTest, ACentreBeyondTheImageDrawsTheWholeImageStretched) {
  QImage out = blankImage(60, 60);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 60);
    // The centre (40, 45) lies outside the 30 x 30 image, so the whole image is scaled to 60 x 60
    // and each block covers 20 x 20, sampled at its middle 20c + 10.
    ZVDrawingUtils::draw9PatchImage(canvas, nineBlocks(), JXRect{40, 45, 10, 10}, JXRect{0, 0, 60, 60});
  }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(near(pixelAt(out, 20 * c + 10, 20 * r + 10), blockColor(c, r))) << c << r;
}

TEST(ZVDrawingUtilsTest, HorizontalStyleOneTilesTheMiddleAndCropsTheLastTile) {
  // Left 10, middle 30, right 10; each middle column has its own red.
  QImage image = blankImage(50, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 50; ++x)
      image.setPixelColor(x, y, x < 10 ? QColor(0, 255, 0) : x >= 40 ? QColor(0, 0, 255) : QColor(8 * (x - 10), 0, 0));
  QImage out = blankImage(120, 10);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 10);
    // Horizontal style 1 and vertical style 0: the middle tiles across while the vertical axis
    // stretches.
    ZVDrawingUtils::draw9PatchImage(canvas, image, JXRect{10, 0, 30, 10}, JXRect{0, 0, 120, 10}, 1, 0);
  }
  // Four tiles at 10, 40, 70 and 100; the last is 10 points of the
  // source's first 10 columns, not squeezed.
  for (int tile = 0; tile < 4; ++tile) {
    for (int k : {0, 5, 9}) {
      EXPECT_TRUE(near(pixelAt(out, 10 + 30 * tile + k, 5), QColor(8 * k, 0, 0))) << tile << " " << k;
    }
  }
  // Pixel 39 ends the first full tile: source middle column 29, red 232.
  EXPECT_TRUE(near(pixelAt(out, 39, 5), QColor(8 * 29, 0, 0)));
  // Past the cropped last tile, x 110 to 120 holds the right part.
  EXPECT_TRUE(near(pixelAt(out, 115, 5), QColor(0, 0, 255)));
}

TEST(ZVDrawingUtilsTest, ATargetSmallerThanTheMarginsSkipsTheCentreAndMiddleEdges) {
  QImage out = blankImage(15, 15);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 15);
    // A 15 x 15 target is smaller than the 10 + 10 margins on both axes.
    ZVDrawingUtils::draw9PatchImage(canvas, nineBlocks(), JXRect{10, 10, 10, 10}, JXRect{0, 0, 15, 15});
  }
  int middle = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      QColor p = pixelAt(out, x, y);
      for (auto [c, r] : {std::pair{1, 0}, {1, 1}, {1, 2}, {0, 1}, {2, 1}})
        if (near(p, blockColor(c, r), 8)) ++middle;
    }
  EXPECT_EQ(middle, 0);
  // The corner blocks are still drawn.
  EXPECT_TRUE(near(pixelAt(out, 3, 3), blockColor(0, 0)));
  EXPECT_TRUE(near(pixelAt(out, 13, 13), blockColor(2, 2)));
}

// The image of `text` drawn glyph by glyph by the toolbox.
QImage drawnString(const QString& text, const QFont& font, JXPoint* end) {
  QImage out = blankImage(120, 40);
  QPainter painter(&out);
  JXCanvas canvas(painter, 40);
  *end = ZVDrawingUtils::drawString(&canvas, text, {5, 10}, {font, Qt::black}, true);
  return out;
}

TEST(ZVDrawingUtilsTest, GlyphsMissingFromTheFontComeFromTheFirstFallbackThatHasThem) {
  jxqt::guiApp();
  QFont latin = JXFont("Helvetica", 24);
  QFont noMerge = latin;
  // NoFontMerging keeps QRawFont from substituting another family, so `own` is the Latin font
  // alone and must lack the CJK character.
  noMerge.setStyleStrategy(QFont::NoFontMerging);
  QRawFont own = QRawFont::fromFont(noMerge);
  QRawFont cjk = QRawFont::fromFont(JXFont("STHeitiSC-Light", 24));
  ASSERT_EQ(own.familyName(), kJXLatinFamily);
  ASSERT_EQ(cjk.familyName(), kJXCJKFamily);
  ASSERT_FALSE(own.supportsCharacter(QChar(0x4E2D)));

  JXPoint end;
  QImage drawn = drawnString(QStringLiteral("A中"), latin, &end);

  // The same glyphs put down by hand: "A" from the Latin font on the
  // baseline, "中" from the CJK font right after it.
  QImage expected = blankImage(120, 40);
  // The test takes the origin's y as the bottom of the line: the baseline sits one descent above
  // it, flipped into the 40-row image.
  double baseline = 40 - (10 + own.descent());
  quint32 a = own.glyphIndexesForString("A").front();
  quint32 zhong = cjk.glyphIndexesForString(QStringLiteral("中")).front();
  double advanceA = own.advancesForGlyphIndexes(QList<quint32>{a}).front().x();
  double advanceZhong = cjk.advancesForGlyphIndexes(QList<quint32>{zhong}).front().x();
  {
    QPainter painter(&expected);
    painter.setPen(Qt::black);
    for (auto [font, glyph, x] : {std::tuple{own, a, 5.0}, {cjk, zhong, 5.0 + advanceA}}) {
      QGlyphRun run;
      run.setRawFont(font);
      run.setGlyphIndexes({glyph});
      // Each glyph is drawn alone at its own x, so the expected image does not depend on Qt's own
      // shaping or fallback.
      run.setPositions({QPointF(0, 0)});
      painter.drawGlyphRun(QPointF(x, baseline), run);
    }
  }
  // The ink check keeps the equality below from passing on two blank images.
  EXPECT_GT(inkIn(drawn, 0, 0, 120, 40), 50);
  EXPECT_EQ(drawn, expected);
  EXPECT_DOUBLE_EQ(end.x, 5 + advanceA + advanceZhong);
  EXPECT_EQ(end.y, 10);

  // Measuring alone answers the same end and draws nothing.
  EXPECT_EQ(ZVDrawingUtils::drawString(nullptr, QStringLiteral("A中"), {5, 10}, {latin, Qt::black}, false), end);
  EXPECT_EQ(ZVDrawingUtils::drawString(nullptr, "A", {5, 10}, {latin, Qt::black}, true), (JXPoint{0, 0}));
  ZVDrawingUtils::cleanCachedFonts();
}

TEST(ZVDrawingUtilsTest, ACharacterNoFontHasDrawsNothingAndTakesNoRoom) {
  jxqt::guiApp();
  QFont latin = JXFont("Helvetica", 24);
  JXPoint withGap, without;
  // The middle character is one no installed font covers; the result must match plain "AB" in both
  // pixels and end point.
  QImage a = drawnString(QString("A") + QChar(0x0378) + "B", latin, &withGap);
  QImage b = drawnString("AB", latin, &without);
  EXPECT_EQ(withGap, without);
  EXPECT_EQ(a, b);
  ZVDrawingUtils::cleanCachedFonts();
}

TEST(ZVDrawingUtilsTest, FirstOpaquePixelScansCoarseThenFine) {
  auto withBlock = [](int w, int h, int fromX, int fromY) {
    QImage image = blankImage(w, h);
    for (int y = fromY; y < h; ++y)
      for (int x = fromX; x < w; ++x) image.setPixelColor(x, y, Qt::red);
    return image;
  };
  QImage clear = blankImage(20, 30);
  // A fully transparent image answers (0, 0), the same as a hit at the origin.
  EXPECT_EQ(ZVDrawingUtils::topUntransparencePointInRect({0, 0, 20, 30}, clear), (JXPoint{0, 0}));
  // Opaque from row 9: the coarse rows 0 and 5 miss it, row 10 finds it,
  // and the fine scan from row 9 gives the row itself.
  EXPECT_EQ(ZVDrawingUtils::topUntransparencePointInRect({0, 0, 20, 30}, withBlock(20, 30, 3, 9)), (JXPoint{3, 9}));
  // Opaque in the first row scanned.
  EXPECT_EQ(ZVDrawingUtils::topUntransparencePointInRect({2, 4, 10, 10}, withBlock(20, 30, 6, 4)), (JXPoint{6, 4}));
  // A double-density image scans pixels and answers in points: found at
  // row 15, the fine scan resumes at row 14, 4 rows after coarse row 10.
  QImage dense = withBlock(40, 60, 6, 14);
  dense.setDevicePixelRatio(2);
  EXPECT_EQ(ZVDrawingUtils::topUntransparencePointInRect({0, 0, 20, 30}, dense), (JXPoint{3, 7}));
}

TEST(ZVDrawingUtilsTest, OpaquePixelBitmaps) {
  // Even a fully transparent image gets a bitmap, all zero.
  std::unique_ptr<ZVBitmap> none = ZVDrawingUtils::transparentBitmapForImage(blankImage(16, 3));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->bitCols(), 16);
  EXPECT_EQ(none->byteCols(), 3);  // one byte more than 16 bits need
  // byteLen is byteCols times rows: 3 x 3 = 9.
  EXPECT_EQ(none->byteLen(), 9);
  EXPECT_TRUE(std::all_of(none->bytes().begin(), none->bytes().end(), [](uint8_t b) { return b == 0; }));

  QImage image = blankImage(10, 3);
  // Alpha 1 already counts as opaque; any non-zero alpha sets a bit.
  image.setPixelColor(9, 2, QColor(0, 0, 0, 1));
  image.setPixelColor(0, 0, Qt::red);
  std::unique_ptr<ZVBitmap> bits = ZVDrawingUtils::transparentBitmapForImage(image);
  // 10 columns take 10 / 8 + 1 = 2 bytes per row, matching 16 / 8 + 1 = 3 above.
  EXPECT_EQ(bits->byteCols(), 2);
  EXPECT_TRUE(bits->bitAtX(9, 2));
  EXPECT_EQ(bits->bytes()[1 + 2 * 2], 0x02);  // bit 9 mod 8 of byte 9 / 8 + 2 × 2
  EXPECT_TRUE(bits->bitAtX(0, 0));
  EXPECT_FALSE(bits->bitAtX(1, 0));
  // Reads outside the bitmap, on either side, answer false.
  EXPECT_FALSE(bits->bitAtX(10, 2));
  EXPECT_FALSE(bits->bitAtX(-1, 0));

  QImage dense = blankImage(20, 10);
  dense.setPixelColor(6, 4, Qt::red);
  dense.setPixelColor(7, 4, Qt::red);  // odd columns are not sampled
  dense.setPixelColor(9, 9, Qt::red);
  // At ratio 2 each bit stands for one point, sampled from the even pixel: pixel (6, 4) is bit (3,
  // 2), while (9, 9) has odd coordinates and sets nothing, so bit (4, 4) stays clear.
  dense.setDevicePixelRatio(2);
  std::unique_ptr<ZVBitmap> half = ZVDrawingUtils::transparentBitmapForImage(dense);
  EXPECT_EQ(half->bitCols(), 10);
  EXPECT_EQ(half->bitRows(), 5);
  EXPECT_TRUE(half->bitAtX(3, 2));
  EXPECT_FALSE(half->bitAtX(4, 4));
  EXPECT_EQ(ZVDrawingUtils::transparentBitmapForImage(QImage()), nullptr);
}

class ZVRetinaTest : public ::testing::Test {
 protected:
  void SetUp() override { jxqt::guiApp(); }
  // Restores the real screens and clears the learnt scale, so no scale leaks into the next test.
  void TearDown() override {
    jxqt::useScreenScale(std::nullopt);
    ZVDrawingUtils::resetScreenScaleForTesting();
  }
  // Both steps are needed: the scale is read once and kept until reset.
  void useScale(double factor) {
    jxqt::useScreenScale(factor);
    ZVDrawingUtils::resetScreenScaleForTesting();
  }
};

TEST_F(ZVRetinaTest, TheScaleIsLearntOnceAndPicksTheDoubleDensityTwin) {
  QTemporaryDir dir;
  // A 4 x 4 red image with an 8 x 8 blue twin, and a green one without a twin.
  ASSERT_TRUE(writeFile(dir.filePath("mark.png"), pngBytes(blankImage(4, 4, Qt::red))));
  ASSERT_TRUE(writeFile(dir.filePath("mark@2x.png"), pngBytes(blankImage(8, 8, Qt::blue))));
  ASSERT_TRUE(writeFile(dir.filePath("solo.png"), pngBytes(blankImage(4, 4, Qt::green))));

  useScale(1);
  EXPECT_FALSE(ZVDrawingUtils::isRetina());
  EXPECT_EQ(ZVDrawingUtils::pixelScale(), 1);
  QImage plain = ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("mark.png"));
  EXPECT_TRUE(near(plain.pixelColor(0, 0), Qt::red));
  // Learnt once: a later change of the screens is not seen.
  jxqt::useScreenScale(2);
  EXPECT_FALSE(ZVDrawingUtils::isRetina());

  useScale(2);
  EXPECT_TRUE(ZVDrawingUtils::isRetina());
  EXPECT_EQ(ZVDrawingUtils::pixelScale(), 2);
  QImage twin = ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("mark.png"));
  EXPECT_TRUE(near(twin.pixelColor(0, 0), Qt::blue));
  // The twin's 8 pixels at ratio 2 report 4 points, the same as the plain image.
  EXPECT_EQ(JXImagePointSize(twin), (JXSize{4, 4}));
  EXPECT_TRUE(
      near(ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("solo.png")).pixelColor(0, 0), Qt::green));
  // A missing file and an empty path both give null.
  EXPECT_TRUE(ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("none.png")).isNull());
  EXPECT_TRUE(ZVDrawingUtils::imageRepAutoFitRetinaWithPath(QString()).isNull());
  EXPECT_FALSE(ZVDrawingUtils::imageRepAutoFitRetinaWithName("cloudReceived").isNull());
}

TEST_F(ZVRetinaTest, TiffTakesTheWiderImageOnADoubleScaleScreen) {
  QTemporaryDir dir;
  // Two pages, 8 and 4 wide; the upper-case extension must still be recognised as TIFF.
  ASSERT_TRUE(writeFile(dir.filePath("icon.TIFF"), greyTiff({QSize(8, 8), QSize(4, 4)})));
  ASSERT_TRUE(writeFile(dir.filePath("one.tiff"), greyTiff({QSize(8, 8)})));
  useScale(1);
  // At scale 1 the narrower page is chosen, and a single-page file gives its only page.
  EXPECT_EQ(ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("icon.TIFF")).width(), 4);
  EXPECT_EQ(ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("one.tiff")).width(), 8);
  useScale(2);
  QImage wide = ZVDrawingUtils::imageRepAutoFitRetinaWithPath(dir.filePath("icon.TIFF"));
  // 8 pixels reporting 4 points means the wider page gets ratio 2.
  EXPECT_EQ(wide.width(), 8);
  EXPECT_EQ(JXImagePointSize(wide), (JXSize{4, 4}));
}

TEST(ZVDrawingUtilsTest, IconStripsAndGreyContexts) {
  QImage strip = blankImage(40, 10);
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 10; ++y) strip.setPixelColor(x, y, QColor(50 * (x / 10), 0, 0));
  // A 40-wide strip whose 10-column frames have red 0, 50, 100 and 150.
  QList<QImage> parts = ZVDrawingUtils::cropHorizonIcon(strip, 4);
  ASSERT_EQ(parts.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(parts[i].size(), QSize(10, 10));
    EXPECT_TRUE(near(parts[i].pixelColor(0, 0), QColor(50 * i, 0, 0))) << i;
  }
  // A count of 1 returns the strip itself, sharing its data.
  EXPECT_EQ(ZVDrawingUtils::cropHorizonIcon(strip, 1).front().cacheKey(), strip.cacheKey());
  // A 10-wide image split three ways gives no frames.
  EXPECT_TRUE(ZVDrawingUtils::cropHorizonIcon(blankImage(10, 10), 3).isEmpty());

  // Fractional sizes are cut to whole pixels: 3.7 x 2.2 gives 3 x 2.
  QImage grey = ZVDrawingUtils::creatGrayContextWithWidth(3.7, 2.2);
  EXPECT_EQ(grey.size(), QSize(3, 2));
  EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
  // A zero width gives a null image.
  EXPECT_TRUE(ZVDrawingUtils::creatGrayContextWithWidth(0, 5).isNull());
}

}  // namespace
