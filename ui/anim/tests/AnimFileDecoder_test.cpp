/*
 * Tests AnimFileDecoder end to end. Each case writes bytes made by the animkit writers into a
 * QTemporaryDir and decodes the file by its path. The checks cover frame counts, loop flags,
 * delays in milliseconds, point sizes and pixels. pixelAt measures y up from the bottom, so a
 * file's top row has the highest y. Besides the path front, the tests reach the APNG and GIF
 * sub-decoders, RawImageDecoder's static compositing helpers and the APNG decoder's frame dump.
 */
#include "ui/anim/AnimFileDecoder.h"

#include "platform/draw/JXImages.h"
#include "platform/draw/tests/JXDrawTestSupport.h"
#include "ui/anim/tests/kit/anim_writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace AnimFileDecoder_test {
using namespace jxdrawtest;
using animkit::Bytes;
using animkit::Picture;
using animkit::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

struct AnimFileDecoderTest : ::testing::Test {
  // jxqt::guiApp() runs before each test body, which draws with QPainter and reads QImages.
  AnimFileDecoderTest() { jxqt::guiApp(); }
  QTemporaryDir dir;
  AnimFileDecoder decoder;

  // A failed write is only an EXPECT failure. The path is still returned, so the decode that
  // follows reports its own result.
  QString write(const QString& name, const Bytes& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    return path;
  }
  std::shared_ptr<AnimationFrames> decode(const QString& name, const Bytes& bytes) {
    return decoder.decodeImageAtPath(write(name, bytes));
  }
};

// The colour of a frame's pixel at (x, y) from the bottom left.
QColor framePixel(const AnimationFrames& frames, size_t index, int x, int y) {
  return pixelAt(frames.frames().at(index)->image(), x, y);
}

// The global map gives index 0 red, 1 green, 2 blue and 3 black, and Solid frames pick their
// colour by these indices.
animkit::Gif Screen(uint32_t w, uint32_t h) {
  animkit::Gif g;
  g.width = w;
  g.height = h;
  g.globalMap = {kRed, kGreen, kBlue, kBlack};
  return g;
}

// The delay is in GIF hundredths of a second: 5 decodes to 50 ms, as the composing test checks.
animkit::GifFrame Solid(uint32_t left, uint32_t top, uint32_t w, uint32_t h, uint8_t index, int delay = 0) {
  animkit::GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.indices.assign(size_t(w) * h, index);
  f.delay = uint16_t(delay);
  return f;
}

TEST_F(AnimFileDecoderTest, APlainPngIsOneStillFrame) {
  const struct {
    const char* name;
    animkit::PngColour colour;
    bool alpha;
    JXSize points;
  } cases[] = {
      {"rgba.png", animkit::PngColour::kRgba, true, {6, 4}},
      {"rgb.png", animkit::PngColour::kRgb, false, {6, 4}},
      {"grey.png", animkit::PngColour::kGrey, false, {6, 4}},
      {"icon@2x.png", animkit::PngColour::kRgba, true, {3, 2}},
  };
  // Every colour type decodes to one frame with no loop and no delay. Only the RGBA cases keep an
  // alpha channel. The @2x name halves the point size: 6 x 4 pixels give 3 x 2 points.
  for (const auto& c : cases) {
    auto frames = decode(c.name, animkit::WritePng(Picture(6, 4, kRed), c.colour));
    ASSERT_NE(frames, nullptr) << c.name;
    ASSERT_EQ(frames->frames().size(), 1u) << c.name;
    EXPECT_FALSE(frames->loop()) << c.name;
    EXPECT_EQ(frames->frames()[0]->delayTime(), 0) << c.name;
    const QImage& image = frames->frames()[0]->image();
    EXPECT_EQ(image.hasAlphaChannel(), c.alpha) << c.name;
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255) << c.name;
    EXPECT_EQ(frames->size(), c.points) << c.name;
  }
}

TEST_F(AnimFileDecoderTest, ApngFramesLoopWithTheirDelays) {
  animkit::Apng a;
  a.width = 2;
  a.height = 2;
  // Each frame is picture, x, y, delay numerator and delay denominator. 1/100 s reads as 20 ms and
  // 1/10 s as 100 ms. 5 over a zero denominator counts as 5/100 s, which is 50 ms.
  a.frames = {
      {Picture(2, 2, kRed), 0, 0, 1, 100}, {Picture(2, 2, kGreen), 0, 0, 1, 10}, {Picture(2, 2, kBlue), 0, 0, 5, 0}};
  a.hiddenDefault = Picture(2, 2, kBlack);
  auto frames = decode("a.png", animkit::WriteApng(a));
  ASSERT_NE(frames, nullptr);
  EXPECT_TRUE(frames->loop());
  ASSERT_EQ(frames->frames().size(), 3u);  // the hidden default image is not a frame
  EXPECT_EQ(frames->frames()[0]->delayTime(), 20);
  EXPECT_EQ(frames->frames()[1]->delayTime(), 100);
  EXPECT_EQ(frames->frames()[2]->delayTime(), 50);
  EXPECT_TRUE(near(framePixel(*frames, 2, 1, 1), Qt::blue));
}

TEST_F(AnimFileDecoderTest, AnApngFrameStandsAloneAtItsOffset) {
  animkit::Apng a;
  a.width = 40;
  a.height = 40;
  a.colour = animkit::PngColour::kRgb;
  // The second frame is 10 x 10 at (5, 5) from the top left of a 40 x 40 canvas.
  a.frames = {{Picture(40, 40, kRed)}, {Picture(10, 10, kGreen), 5, 5}};
  auto frames = decode("offset.png", animkit::WriteApng(a));
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->frames().size(), 2u);
  const QImage& second = frames->frames()[1]->image();
  EXPECT_EQ(second.size(), QSize(40, 40));
  // (5, 5) from the top left is (5, 25) from the bottom left.
  for (auto [x, y] : {std::pair{5, 25}, {14, 34}, {9, 30}}) EXPECT_TRUE(near(pixelAt(second, x, y), Qt::green)) << x;
  // The rest is transparent: the first frame does not show through.
  for (auto [x, y] : {std::pair{4, 25}, {15, 25}, {5, 24}, {5, 35}, {0, 0}, {39, 39}})
    EXPECT_EQ(pixelAt(second, x, y).alpha(), 0) << x << "," << y;
}

TEST_F(AnimFileDecoderTest, AnApngFrameOutsideTheCanvasIsClipped) {
  animkit::Apng a;
  a.width = 8;
  a.height = 8;
  // A 6 x 6 frame at (5, 5) on an 8 x 8 canvas keeps columns and rows 5 to 7 from the top left.
  // From the bottom left these are x 5 to 7 and y 0 to 2, so (7, 0) and (5, 2) lie inside while
  // (4, 2) and (5, 3) lie outside.
  a.frames = {{Picture(8, 8, kRed)}, {Picture(6, 6, kGreen), 5, 5}};
  auto frames = decode("clip.png", animkit::WriteApng(a));
  ASSERT_NE(frames, nullptr);
  ASSERT_EQ(frames->frames().size(), 2u);
  const QImage& second = frames->frames()[1]->image();
  EXPECT_EQ(second.size(), QSize(8, 8));
  EXPECT_TRUE(near(pixelAt(second, 7, 0), Qt::green));
  EXPECT_TRUE(near(pixelAt(second, 5, 2), Qt::green));
  EXPECT_EQ(pixelAt(second, 4, 2).alpha(), 0);
  EXPECT_EQ(pixelAt(second, 5, 3).alpha(), 0);

  // Offsets at the far end of their 32 bits: nothing of the frame shows.
  a.frames[1].x = 0xFFFFFFF0u;
  a.frames[1].y = 0x80000000u;
  auto far = decode("far.png", animkit::WriteApng(a));
  ASSERT_NE(far, nullptr);
  ASSERT_EQ(far->frames().size(), 2u);
  EXPECT_EQ(far->frames()[1]->image().size(), QSize(8, 8));
  EXPECT_EQ(inkIn(far->frames()[1]->image(), 0, 0, 8, 8, 0), 0);
}

TEST_F(AnimFileDecoderTest, GifFramesComposeLoopAndKeepTheirDelays) {
  // Frame 0 fills the screen red and, by disposal 1, stays in the background. Frame 1 is a green 2
  // x 2 square whose top-left index 3 is transparent, so red shows there. Its disposal 2 then
  // clears that square in the background. Frame 2 is one blue pixel at (3, 3) from the top left,
  // drawn over that background.
  animkit::Gif g = Screen(4, 4);
  animkit::GifFrame base = Solid(0, 0, 4, 4, 0, 5);
  base.disposal = 1;
  animkit::GifFrame holed = Solid(0, 0, 2, 2, 1, 5);
  holed.indices[0] = 3;
  holed.transparent = 3;
  holed.disposal = 2;
  animkit::GifFrame corner = Solid(3, 3, 1, 1, 2, 5);
  g.frames = {base, holed, corner};
  for (const QString& name : {QStringLiteral("g.gif"), QStringLiteral("g@2x.gif")}) {
    auto frames = decode(name, animkit::WriteGif(g));
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->frames().size(), 3u);
    EXPECT_TRUE(frames->loop());
    for (const auto& frame : frames->frames()) EXPECT_EQ(frame->delayTime(), 50);
    // From the bottom left: the GIF's top-left pixel is (0, 3).
    EXPECT_TRUE(near(framePixel(*frames, 1, 0, 3), Qt::red)) << "seen through the transparent pixel";
    EXPECT_TRUE(near(framePixel(*frames, 1, 1, 3), Qt::green));
    EXPECT_EQ(framePixel(*frames, 2, 1, 3).alpha(), 0) << "cleared by disposal 2";
    // From the bottom left, (3, 3) is the GIF's top-right pixel, still red from frame 0. (3, 0) is
    // its bottom-right pixel, frame 2's blue.
    EXPECT_TRUE(near(framePixel(*frames, 2, 3, 3), Qt::red));
    EXPECT_TRUE(near(framePixel(*frames, 2, 3, 0), Qt::blue));
    // The @2x name gives the 4 x 4 screen 2 x 2 points, while the frames themselves are the same.
    EXPECT_EQ(frames->size(), name.contains("@2x") ? (JXSize{2, 2}) : (JXSize{4, 4}));
  }
}

TEST_F(AnimFileDecoderTest, TheCheckFunctionsTellTheKindOfFile) {
  animkit::Apng a;
  a.width = 2;
  a.height = 2;
  a.frames = {{Picture(2, 2, kRed)}, {Picture(2, 2, kGreen)}};
  animkit::Gif g = Screen(2, 2);
  g.frames = {Solid(0, 0, 2, 2, 0)};
  // The codes are the APNG check's (1 animated, 2 still PNG, 3 not a PNG, 4 unreadable) and the
  // GIF check's (1 a GIF, 0 not, -1 unreadable). Then come the animation answer and whether
  // decoding gives frames. A one-frame GIF still counts as an animation, and a missing file and a
  // directory are both unreadable.
  const struct {
    QString path;
    int apng, gif;
    bool animation, decodes;
  } cases[] = {
      {write("a.png", animkit::WriteApng(a)), 1, 0, true, true},
      {write("p.png", animkit::WritePng(Picture(2, 2, kRed))), 2, 0, false, true},
      {write("g.gif", animkit::WriteGif(g)), 3, 1, true, true},
      {write("t.txt", Bytes{'h', 'e', 'l', 'l', 'o'}), 3, 0, false, false},
      {write("e.png", Bytes{}), 3, 0, false, false},
      {dir.filePath("missing.png"), 4, -1, false, false},
      {dir.path(), 4, -1, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoder.apngDecoder().checkAPNG(c.path), c.apng) << c.path.toStdString();
    EXPECT_EQ(decoder.gifDecoder().checkGIF(c.path), c.gif) << c.path.toStdString();
    EXPECT_EQ(decoder.isAnimationFile(c.path), c.animation) << c.path.toStdString();
    EXPECT_EQ(decoder.decodeImageAtPath(c.path) != nullptr, c.decodes) << c.path.toStdString();
  }
}

// Broken files through the front: nil, or the frames read before the damage.
TEST_F(AnimFileDecoderTest, BrokenFilesGiveNilOrTheFramesReadSoFar) {
  animkit::Apng a;
  a.width = 4;
  a.height = 4;
  a.frames = {{Picture(4, 4, kRed)}, {Picture(4, 4, kGreen)}, {Picture(4, 4, kBlue)}};
  const Bytes apng = animkit::WriteApng(a);
  const auto chunks = animkit::Chunks(apng);
  // The second frame's data is in the first fdAT chunk.
  size_t firstFdat = 0;
  for (const auto& c : chunks)
    if (c.type == "fdAT" && firstFdat == 0) firstFdat = c.offset;
  Bytes badCrc = apng;
  // The offset points at the chunk's length field. After length, type and sequence number the data
  // starts at +12, so flipping a bit at +16 spoils the data and the check sum no longer matches.
  badCrc[firstFdat + 16] ^= 1;

  animkit::Gif g = Screen(8, 8);
  g.frames = {Solid(0, 0, 8, 8, 0), Solid(0, 0, 8, 8, 1), Solid(0, 0, 8, 8, 2)};
  const Bytes gif = animkit::WriteGif(g);
  // A screen with no image records decodes to zero frames, not nil.
  Bytes emptyGif = animkit::WriteGif(Screen(8, 8));
  // Bytes 6 and 7 hold the little-endian screen width after the six-byte signature. At 65535 the
  // screen fails the limits, so the file gives nil rather than zero frames.
  Bytes hugeGif = gif;
  hugeGif[6] = hugeGif[7] = 0xFF;  // 65535 wide

  const struct {
    const char* name;
    Bytes file;
    int frames;  // -1: nil
  } cases[] = {
      {"apng whole", apng, 3},
      {"apng bad check sum in the second frame", badCrc, 1},
      {"apng cut in its first frame", Bytes(apng.begin(), apng.begin() + 80), -1},
      {"gif cut in its last frame", Bytes(gif.begin(), gif.end() - 10), 2},
      {"gif without frames", emptyGif, 0},
      {"gif of a huge screen", hugeGif, -1},
  };
  for (const auto& c : cases) {
    auto frames = decode(QStringLiteral("broken"), c.file);
    // A nil result is recorded as -1 so it compares with the expected count.
    EXPECT_EQ(frames ? int(frames->frames().size()) : -1, c.frames) << c.name;
  }
}

TEST_F(AnimFileDecoderTest, ADecodedFrameDrawsAsANinePartImage) {
  // 30 x 30: nine 10 x 10 blocks, the corners red, green, blue and black.
  Picture p(30, 30, Rgba{200, 200, 200, 255});
  const Rgba corners[4] = {kRed, kGreen, kBlue, kBlack};  // top left, top right, bottom left, bottom right
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 30; ++x) {
      // A block is a corner when its column and row blocks are both 0 or 2. Row block 2 adds 2 and
      // column block 2 adds 1, so block (2, 0) from the top left is green and (0, 2) blue. Edge
      // and centre blocks stay grey.
      if (x / 10 != 1 && y / 10 != 1) p.at(x, y) = corners[(y / 10 == 2 ? 2 : 0) + (x / 10 == 2 ? 1 : 0)];
    }
  animkit::Apng a;
  a.width = 30;
  a.height = 30;
  a.frames = {{p}, {Picture(30, 30, kRed)}};
  auto frames = decode("nine.png", animkit::WriteApng(a));
  ASSERT_NE(frames, nullptr);
  // Only the centre 10 x 10 block stretches.
  frames->setCenterRect({10, 10, 10, 10});
  QImage out = blankImage(100, 70);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 70);
    frames->drawFrameAtIndext(canvas, 0, {0, 0, 100, 70});
  }
  // Corners keep 10 points; the middle is stretched grey.
  EXPECT_TRUE(near(pixelAt(out, 9, 69), Qt::red));
  EXPECT_TRUE(near(pixelAt(out, 90, 60), Qt::green));
  EXPECT_TRUE(near(pixelAt(out, 0, 0), Qt::blue));
  EXPECT_TRUE(near(pixelAt(out, 90, 9), Qt::black));
  EXPECT_TRUE(near(pixelAt(out, 89, 9), QColor(200, 200, 200)));
  EXPECT_TRUE(near(pixelAt(out, 50, 35), QColor(200, 200, 200)));
}

TEST_F(AnimFileDecoderTest, CompositingDrawsThePreviousCanvasOnlyForDisposeZero) {
  // A half-transparent blue 2 x 2 frame goes into rectangle (2, 0, 2, 2) of a 4 x 4 canvas, with
  // red as the previous canvas.
  QImage previous = blankImage(4, 4, Qt::red);
  QImage frame = blankImage(2, 2, QColor(0, 0, 255, 128));
  // With blend 1 the frame is laid over the red. Alpha 128 of 255 leaves about 127 red and gives
  // 128 blue, fully opaque. Dispose 1 or 2 leaves the pixels outside the frame transparent instead
  // of red.
  const struct {
    int blend, dispose;
    QColor inside, outside;
  } cases[] = {
      {0, 0, QColor(0, 0, 255, 128), Qt::red},  // the frame replaces what lies under it
      {1, 0, QColor(127, 0, 128, 255), Qt::red},
      {0, 1, QColor(0, 0, 255, 128), Qt::transparent},
      {1, 2, QColor(0, 0, 255, 128), Qt::transparent},
  };
  for (const auto& c : cases) {
    const QImage out =
        RawImageDecoder::combineClipCGImage(frame, previous, c.blend, c.dispose, {2, 0, 2, 2}, JXSize{4, 4});
    ASSERT_EQ(out.size(), QSize(4, 4));
    // The inside pixel is compared within a tolerance of 4 to allow for rounding in the blend.
    EXPECT_TRUE(near(pixelAt(out, 3, 1), c.inside, 4)) << c.blend << c.dispose;
    EXPECT_TRUE(near(pixelAt(out, 0, 3), c.outside)) << c.blend << c.dispose;
  }
  // A frame reaching past the canvas's left edge shows its right part.
  QImage halves = blankImage(2, 1, Qt::red);
  halves.setPixelColor(1, 0, Qt::green);
  // The rectangle starts one column left of the canvas, so only the frame's green right pixel
  // lands, at x 0.
  const QImage cut = RawImageDecoder::combineClipCGImage(halves, {}, 0, 0, {-1, 0, 2, 1}, JXSize{4, 4});
  EXPECT_TRUE(near(pixelAt(cut, 0, 0), Qt::green));
  EXPECT_EQ(pixelAt(cut, 1, 0).alpha(), 0);
  // A zero-width canvas gives a null image, and converting a null image gives a null one.
  EXPECT_TRUE(RawImageDecoder::combineClipCGImage(frame, {}, 0, 0, {0, 0, 2, 2}, JXSize{0, 4}).isNull());
  EXPECT_TRUE(RawImageDecoder::getNSImageFromCGImageRef(QImage()).isNull());
}

TEST_F(AnimFileDecoderTest, DumpedFramesGoToThePrivateDebugFolder) {
  APNGDecoder& apng = decoder.apngDecoder();
  // The dump folder is named after the file name of the path set here.
  apng.setImgPath(QStringLiteral("/somewhere/anim.png"));
  apng.dumpCGImage(blankImage(3, 3, Qt::red));
  apng.dumpCGImage(blankImage(3, 3, Qt::green));
  EXPECT_EQ(apng.frameIdx(), 2);
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/aimg_debug/anim.png");
  const QImage second(folder + QStringLiteral("/f_1.png"));
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(near(second.pixelColor(1, 1), Qt::green));
  // The dumped files carry no group or other read permission.
  EXPECT_EQ(QFileInfo(folder + QStringLiteral("/f_0.png")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
  // reset() brings the frame index back to 0.
  apng.reset();
  EXPECT_EQ(apng.frameIdx(), 0);
}

}  // namespace

}  // namespace AnimFileDecoder_test
