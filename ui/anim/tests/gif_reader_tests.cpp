/*
 * Tests the GIF decoder end to end. Each case builds a Gif description, encodes it with the kit's
 * giflib-based WriteGif, and runs DecodeGif through Decode, which gathers every canvas handed out,
 * with its delay, and every log line. Checks then read single pixels of those whole-screen RGBA
 * canvases, so each expectation is the picture after disposal, transparency, interlacing,
 * colour-map choice and clipping. Some cases patch the written bytes (screen size, truncation) to
 * reach inputs the encoder would not write.
 */
#include "ui/anim/gif_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/anim/tests/kit/anim_writers.h"

namespace gif_reader_tests {
using namespace animkit;
using namespace jxanim;

namespace {

// The opaque colours match the four global map entries Screen sets; kClear, all zero, is what a
// canvas holds where no frame has drawn.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kClear{0, 0, 0, 0};

struct Canvas {
  PixelImage image;
  int delayMs;
  Rgba at(uint32_t x, uint32_t y) const {
    // Canvas pixels are 4 bytes each in row-major order, so on a 4-wide canvas (3, 3) starts at
    // byte (3 * 4 + 3) * 4 = 60; there is no bounds check.
    const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

struct Result {
  bool gif = false;
  std::vector<Canvas> frames;
  std::vector<std::string> log;
};

Result Decode(const Bytes& file) {
  Result r;
  r.gif = DecodeGif(
      file,
      [&](const GifCanvas& c) {
        // Each canvas is copied into the result, so later frames cannot change an earlier entry;
        // the lambda answers true for every frame.
        r.frames.push_back({c.image, c.delayMs});
        return true;
      },
      [&](const std::string& line) { r.log.push_back(line); });
  return r;
}

// A frame of one colour index.
GifFrame Solid(uint32_t left, uint32_t top, uint32_t w, uint32_t h, uint8_t index) {
  GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  // Every pixel gets the same index; tests overwrite single entries afterwards, indexed y * width
  // + x.
  f.indices.assign(size_t(w) * h, index);
  return f;
}

// Colours 0 red, 1 green, 2 blue, 3 black.
Gif Screen(uint32_t w, uint32_t h) {
  Gif g;
  g.width = w;
  g.height = h;
  // Four entries give a 4-entry global map, 12 bytes right after the 13-byte header and screen
  // descriptor, which the byte searches below count on.
  g.globalMap = {kRed, kGreen, kBlue, kBlack};
  return g;
}

TEST(GifReaderTest, CheckAnswersOneForAGifAndZeroForOtherBytes) {
  Gif g = Screen(2, 2);
  g.frames = {Solid(0, 0, 2, 2, 0), Solid(0, 0, 2, 2, 1)};
  // CheckGif answers 1 only for the encoded GIF; a PNG and an empty buffer both give 0, and
  // DecodeGif reports false for the PNG.
  EXPECT_EQ(CheckGif(WriteGif(g)), 1);
  EXPECT_EQ(CheckGif(WritePng(Picture(2, 2))), 0);
  EXPECT_EQ(CheckGif({}), 0);
  EXPECT_FALSE(Decode(WritePng(Picture(2, 2))).gif);
}

TEST(GifReaderTest, TransparentPixelsShowThePictureKeptUnderThem) {
  Gif g = Screen(4, 4);
  GifFrame first = Solid(0, 0, 4, 4, 0);
  first.disposal = 1;  // kept for the next frame
  // Delays are hundredths of a second: 5 becomes 50 ms on the decoded canvas.
  first.delay = 5;
  GifFrame second = Solid(1, 1, 2, 2, 1);
  second.indices[0] = 3;  // transparent below
  second.transparent = 3;
  second.control = true;
  second.delay = 7;
  GifFrame third = Solid(0, 0, 1, 1, 2);
  third.control = false;  // delay 70 and transparency 3 carry over
  g.frames = {first, second, third};
  const Result r = Decode(WriteGif(g));
  ASSERT_TRUE(r.gif);
  ASSERT_EQ(r.frames.size(), 3u);
  EXPECT_EQ(r.frames[0].delayMs, 50);
  EXPECT_EQ(r.frames[0].at(3, 3), kRed);
  EXPECT_EQ(r.frames[1].delayMs, 70);
  EXPECT_EQ(r.frames[1].at(1, 1), kRed);  // through the transparent pixel
  EXPECT_EQ(r.frames[1].at(2, 1), kGreen);
  // (0, 0) lies outside the second frame's 2 x 2 area at (1, 1), so it still shows the first
  // frame's red.
  EXPECT_EQ(r.frames[1].at(0, 0), kRed);
  EXPECT_EQ(r.frames[2].delayMs, 70);
  EXPECT_EQ(r.frames[2].at(0, 0), kBlue);
  // The second frame's disposal (0) left the background as before it.
  EXPECT_EQ(r.frames[2].at(2, 2), kRed);
}

TEST(GifReaderTest, DisposalDecidesWhatTheNextFrameStartsFrom) {
  // A red full frame kept, then a green 2 x 2 frame at (1, 1) with the
  // disposal under test, then a 1 x 1 blue frame in the corner: the next
  // frame shows at (1, 1) what the disposal left.
  const struct {
    // disposal is the middle frame's mode; left is the colour expected at (1, 1) on the last
    // canvas: 1 keeps green, 2 clears to transparent, and 0 and 3 both bring back the red from
    // before the middle frame.
    int disposal;
    Rgba left;
  } cases[] = {{1, kGreen}, {2, kClear}, {0, kRed}, {3, kRed}};
  for (const auto& c : cases) {
    Gif g = Screen(4, 4);
    GifFrame base = Solid(0, 0, 4, 4, 0);
    base.disposal = 1;
    GifFrame middle = Solid(1, 1, 2, 2, 1);
    middle.disposal = c.disposal;
    GifFrame last = Solid(0, 0, 1, 1, 2);
    g.frames = {base, middle, last};
    const Result r = Decode(WriteGif(g));
    ASSERT_EQ(r.frames.size(), 3u) << c.disposal;
    EXPECT_EQ(r.frames[2].at(1, 1), c.left) << c.disposal;
    // (3, 3) is outside the middle frame, so the base's red survives under every mode.
    EXPECT_EQ(r.frames[2].at(3, 3), kRed) << c.disposal;
  }
}

TEST(GifReaderTest, InterlacedRowsLandInTheirPlaces) {
  Gif g = Screen(3, 10);
  GifFrame f = Solid(0, 0, 3, 10, 0);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 3; ++x) f.indices[y * 3 + x] = uint8_t(y % 4);
  // WriteGif sends the 10 rows in pass order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; since row y has colour
  // y % 4, any row put back in the wrong place shows the wrong colour.
  f.interlace = true;
  g.frames = {f};
  const Result r = Decode(WriteGif(g));
  ASSERT_EQ(r.frames.size(), 1u);
  const Rgba byRow[4] = {kRed, kGreen, kBlue, kBlack};
  for (uint32_t y = 0; y < 10; ++y) EXPECT_EQ(r.frames[0].at(1, y), byRow[y % 4]) << y;
}

TEST(GifReaderTest, ColoursComeFromTheLocalMapElseTheGlobalOne) {
  Gif g = Screen(2, 1);
  GifFrame local = Solid(0, 0, 2, 1, 0);
  local.localMap = {kBlue, kGreen};
  local.indices = {0, 3};  // 3 is beyond the local map's 2 entries: black
  GifFrame global = Solid(0, 0, 1, 1, 1);
  g.frames = {local, global};
  const Result r = Decode(WriteGif(g));
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[0].at(0, 0), kBlue);
  EXPECT_EQ(r.frames[0].at(1, 0), kBlack);
  EXPECT_EQ(r.frames[1].at(0, 0), kGreen);
  EXPECT_EQ(r.frames[1].at(1, 0), kClear);  // disposal 0: the first frame is gone
}

// The logical screen's size in a written GIF.
void SetScreen(Bytes& gif, uint16_t w, uint16_t h) {
  // The logical screen's width and height sit little-endian at bytes 6 to 9, right after the
  // 6-byte signature and version.
  gif[6] = uint8_t(w);
  gif[7] = uint8_t(w >> 8);
  gif[8] = uint8_t(h);
  gif[9] = uint8_t(h >> 8);
}

TEST(GifReaderTest, AFrameBeyondTheScreenIsClippedAndTheNextStillParses) {
  Gif g = Screen(8, 8);
  GifFrame wide = Solid(2, 3, 6, 5, 1);
  wide.disposal = 1;
  g.frames = {wide, Solid(0, 0, 1, 1, 2)};
  Bytes file = WriteGif(g);
  SetScreen(file, 4, 4);  // the first frame now reaches 4 past the right and bottom edges
  const Result r = Decode(file);
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[0].image.width, 4u);
  // (3, 3) lies in the frame (x from 2, y from 3) and inside the 4 x 4 screen, so it is drawn; (1,
  // 3) is left of the frame and stays clear.
  EXPECT_EQ(r.frames[0].at(3, 3), kGreen);
  EXPECT_EQ(r.frames[0].at(1, 3), kClear);
  EXPECT_EQ(r.frames[1].at(0, 0), kBlue);
  // Disposal 1 kept the clipped first frame, so the second canvas still shows its green at (2, 3).
  EXPECT_EQ(r.frames[1].at(2, 3), kGreen);

  SetScreen(file, 1, 1);  // entirely outside: nothing of it shows
  const Result outside = Decode(file);
  ASSERT_EQ(outside.frames.size(), 2u);
  EXPECT_EQ(outside.frames[0].at(0, 0), kClear);
}

TEST(GifReaderTest, BrokenFilesEndWithTheFramesReadSoFar) {
  Gif g = Screen(16, 16);
  for (uint8_t i = 0; i < 3; ++i) {
    GifFrame f = Solid(0, 0, 16, 16, i);
    for (size_t k = 0; k < f.indices.size(); ++k) f.indices[k] = uint8_t((k * 7 + i) % 4);  // not all alike
    g.frames.push_back(f);
  }
  const Bytes good = WriteGif(g);
  ASSERT_EQ(Decode(good).frames.size(), 3u);
  // Find the three image separators (',') that follow a control block.
  std::vector<size_t> images;
  // Scanning starts past the 13-byte header and descriptor and the 12-byte global map. A control
  // block is 8 bytes, from its 0x21 introducer to its zero terminator, so a separator right after
  // one has 0x21 eight bytes back and 0 just before it.
  for (size_t p = 13 + 3 * 4; p + 1 < good.size(); ++p)
    if (good[p] == 0x2C && good[p - 1] == 0 && good[p - 8] == 0x21) images.push_back(p);
  ASSERT_EQ(images.size(), 3u);

  const struct {
    const char* name;
    Bytes file;
    // frames is how many canvases must still come out before the damage; gif stays true in every
    // case because the header and global map are whole.
    size_t frames;
  } cases[] = {
      {"no trailer", Bytes(good.begin(), good.end() - 1), 3},
      {"cut inside the third frame", Bytes(good.begin(), good.begin() + images[2] + 20), 2},
      {"cut inside the second descriptor", Bytes(good.begin(), good.begin() + images[1] + 4), 1},
      {"cut after the colour map", Bytes(good.begin(), good.begin() + 13 + 12), 0},
  };
  for (const auto& c : cases) {
    const Result r = Decode(c.file);
    EXPECT_TRUE(r.gif) << c.name;
    EXPECT_EQ(r.frames.size(), c.frames) << c.name;
  }
  // A 10000 x 16 or 5000 x 5000 screen makes the decoder refuse the file outright, as does a cut
  // inside the header (8 bytes) or inside the global map (13 bytes).
  Bytes huge = good;
  SetScreen(huge, 10000, 16);
  EXPECT_FALSE(Decode(huge).gif);
  SetScreen(huge, 5000, 5000);
  EXPECT_FALSE(Decode(huge).gif);
  EXPECT_FALSE(Decode(Bytes(good.begin(), good.begin() + 8)).gif);
  EXPECT_FALSE(Decode(Bytes(good.begin(), good.begin() + 13)).gif);  // its colour map cut off
}

TEST(GifReaderTest, ACutInterlacedFrameIsDroppedAndLogged) {
  Gif g = Screen(8, 8);
  GifFrame plain = Solid(0, 0, 8, 8, 0);
  GifFrame interlaced = Solid(0, 0, 8, 8, 1);
  for (size_t k = 0; k < interlaced.indices.size(); ++k) interlaced.indices[k] = uint8_t(k % 4);
  interlaced.interlace = true;
  g.frames = {plain, interlaced};
  const Bytes good = WriteGif(g);
  // Cutting 8 bytes removes the trailer and the last 7 bytes of the interlaced frame's data, so
  // only the plain frame comes out and both failures are logged in this order.
  const Result r = Decode(Bytes(good.begin(), good.end() - 8));
  EXPECT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.log, (std::vector<std::string>{" GIF ERROR : Interlace Error !", " DGifGetRecordType failed !"}));
  EXPECT_TRUE(Decode(good).log.empty());
}

TEST(GifReaderTest, TheCanvasBudgetBoundsTheFrameCount) {
  Gif g = Screen(4096, 2048);  // 8 M pixels a canvas: 8 of them fill the budget
  for (int i = 0; i < 10; ++i) g.frames.push_back(Solid(0, 0, 1, 1, 0));
  // Each canvas is 4096 x 2048 = 8,388,608 pixels however small the frame, so of the 10 frames
  // only 8 are delivered.
  EXPECT_EQ(Decode(WriteGif(g)).frames.size(), 8u);
}

}  // namespace

}  // namespace gif_reader_tests
