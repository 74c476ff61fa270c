/*
 * Tests image loading: PNGs decode at density one, data that is too large, cut short or not an
 * image gives a null image, "@2x" files report half their pixel size, only regular files are read,
 * and a multi-image TIFF yields every image. It also checks the bundled cloud marks, and checks
 * the shadow's alpha against a plain box-blur reference.
 */
#include "platform/draw/JXImages.h"

#include "JXDrawTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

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
  // This is the control case: the header is rewritten to its true size and still decodes, so each
  // failure below comes from the claimed size and not from the rewrite itself.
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
  // A null pointer with a nonzero length must give a null image.
  EXPECT_TRUE(JXImageFromData(nullptr, 10).isNull());
}

TEST(JXImagesTest, DoubleDensityFilesShowAtHalfTheirPixelSize) {
  QTemporaryDir dir;
  QByteArray png = pngBytes(blankImage(8, 6, Qt::red));
  ASSERT_TRUE(writeFile(dir.filePath("mark.png"), png));
  ASSERT_TRUE(writeFile(dir.filePath("mark@2x.png"), png));
  // The same 8×6 bytes report 8×6 points under a plain name and 4×3 under an "@2x" name.
  EXPECT_EQ(JXImagePointSize(JXImageFromFile(dir.filePath("mark.png"))), (JXSize{8, 6}));
  EXPECT_EQ(JXImagePointSize(JXImageFromFile(dir.filePath("mark@2x.png"))), (JXSize{4, 3}));
  EXPECT_TRUE(JXImageFromFile(dir.filePath("missing.png")).isNull());
  // The suffix goes before the file name's last extension, not after a dot in a directory name.
  EXPECT_EQ(JXDoubleDensityPath("/a/b.c/mark.png"), "/a/b.c/mark@2x.png");
  EXPECT_EQ(JXDoubleDensityPath("/a/mark"), "/a/mark@2x");
  EXPECT_TRUE(JXIsDoubleDensityName("/x/a@2x.tiff"));
  // An "@2x" in a directory name does not make the file double density.
  EXPECT_FALSE(JXIsDoubleDensityName("/x@2x/a.png"));
}

TEST(JXImagesTest, OnlyRegularFilesAreReadAndWithoutBlocking) {
  // A picture of a skin that is a FIFO with no writer once held the loader
  // for ever; a device reads without end.
  QTemporaryDir dir;
  const QString fifo = dir.filePath("picture.png");
  // The FIFO has no writer, so a blocking open for reading would never return.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The three cases are a FIFO, a character device and a directory; none is a regular file.
  for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
    EXPECT_TRUE(JXImageFromFile(path).isNull()) << path.toStdString();
    EXPECT_TRUE(JXImagesFromFile(path).isEmpty()) << path.toStdString();
  }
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
  // A name with or without ".png" finds the same resource.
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

// The shadow's alpha is three box blurs per axis of the image's alpha,
// times the colour's alpha, in the colour's hue: checked against a direct
// box average (each pixel summed anew) on images of odd sides, a single
// pixel, no blur, and a blur wider than the image.
TEST(JXImagesTest, ShadowIsThreeBoxBlursOfTheAlpha) {
  // The reference recomputes each sum from scratch. Pixels outside the image add nothing, but the
  // divisor stays 2r+1, so the edges fade toward zero.
  const auto reference = [](const QImage& image, int r, double colorAlpha) {
    const int w = image.width(), h = image.height();
    std::vector<double> a(size_t(w) * h), b(a.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = qAlpha(image.pixel(x, y));
    // When `rows` is true the pass averages along x, otherwise along y.
    const auto pass = [&](bool rows) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          double sum = 0;
          for (int d = -r; d <= r; ++d) {
            const int px = rows ? x + d : x, py = rows ? y : y + d;
            if (px >= 0 && px < w && py >= 0 && py < h) sum += a[size_t(py) * w + px];
          }
          b[size_t(y) * w + x] = sum / (2 * r + 1);
        }
      // The swap makes the next pass read this pass's output.
      a.swap(b);
    };
    // With r of 0 no pass runs, and the alpha is only scaled.
    for (int i = 0; r > 0 && i < 3; ++i) {
      pass(true);
      pass(false);
    }
    // The colour's alpha scales every value: 153/255 = 0.6, so a blurred 200 becomes 120.
    for (double& v : a) v = std::clamp(v * colorAlpha, 0.0, 255.0);
    return a;
  };
  struct Case {
    int w, h;
    double blur;  // radius in points; the box half-width r comes from it
    int r;
  };
  // In these cases r is the blur halved and rounded down (9 gives 4). The cases cover one pixel,
  // odd sides, no blur, and a box wider than the 8×8 image (r 20).
  const Case cases[] = {{1, 1, 4, 2},  {3, 7, 4, 2},  {5, 5, 0, 0},  {13, 6, 2, 1},
                        {37, 9, 9, 4}, {6, 41, 9, 4}, {8, 8, 40, 20}};
  for (const Case& c : cases) {
    QImage image(c.w, c.h, QImage::Format_ARGB32);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) image.setPixel(x, y, qRgba(10, 20, 30, (x * 37 + y * 91 + x * y * 13) % 256));
    const QColor color(200, 100, 50, 153);
    const QImage shadow = JXShadowImage(image, c.blur, color);
    ASSERT_EQ(shadow.size(), image.size()) << c.w << "x" << c.h;
    const std::vector<double> expected = reference(image, c.r, color.alphaF());
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const QRgb p = shadow.pixel(x, y);
        // A tolerance of 1 allows for rounding in the implementation.
        EXPECT_NEAR(qAlpha(p), expected[size_t(y) * c.w + x], 1.0) << c.w << "x" << c.h << " at " << x << "," << y;
        // The shadow takes the colour's RGB, not the source's (10, 20, 30).
        EXPECT_EQ(qRed(p), 200);
        EXPECT_EQ(qGreen(p), 100);
        EXPECT_EQ(qBlue(p), 50);
      }
  }
}

}  // namespace
