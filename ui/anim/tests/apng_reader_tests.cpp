/*
 * Tests ApngReader on files built by the animkit writers. It covers the PNG kind check, the
 * ApngDelayMs delay rule and the pixel formats of decoded frames. It also covers hidden default
 * images, split frame data, the frame count from the animation control, damaged files and the
 * canvas pixel budget. Frames collects what decodeFrames hands its callback, so each test sees
 * every frame's info and pixels in order.
 */
#include "ui/anim/apng_reader.h"

#include <gtest/gtest.h>

#include "ui/anim/tests/kit/anim_writers.h"

namespace apng_reader_tests {
using namespace animkit;
using namespace jxanim;

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

struct Decoded {
  ApngFrameInfo info;
  PixelImage image;
};

std::vector<Decoded> Frames(const Bytes& file) {
  std::vector<Decoded> out;
  ApngReader reader(file);
  reader.decodeFrames([&](const ApngFrameInfo& info, PixelImage& image) {
    // The image is moved out, and answering true asks for the next frame.
    out.push_back({info, std::move(image)});
    return true;
  });
  return out;
}

Rgba PixelOf(const PixelImage& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
  // Three-channel images read back with alpha 255.
  return {p[0], p[1], p[2], image.channels == 4 ? p[3] : uint8_t(255)};
}

// Three frames: a 4 x 4 red one at the origin, a 2 x 2 green one at (1, 2),
// a 4 x 4 blue one.
Apng ThreeFrames(PngColour colour = PngColour::kRgba) {
  Apng a;
  a.width = 4;
  a.height = 4;
  a.colour = colour;
  // Each frame is picture, x, y, delay numerator and denominator; the third frame gives only its
  // picture.
  a.frames = {{Picture(4, 4, kRed), 0, 0, 1, 100}, {Picture(2, 2, kGreen), 1, 2, 1, 10}, {Picture(4, 4, kBlue)}};
  return a;
}

TEST(ApngReaderTest, CheckTellsAnimatedStillAndOther) {
  Bytes late = WritePng(Picture(2, 2, kRed));
  // An animation control after the image data does not count.
  Bytes actl = {0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // A PNG's last 12 bytes are its IEND chunk (length, type, check sum), so the acTL chunk lands
  // after the image data. FixCrc then sets its check sum.
  late.insert(late.end() - 12, actl.begin(), actl.end());
  FixCrc(late, late.size() - 12 - actl.size());
  const struct {
    const char* name;
    Bytes file;
    int code;
  } cases[] = {
      {"apng", WriteApng(ThreeFrames()), kPngAnimated},
      {"png", WritePng(Picture(2, 2, kRed)), kPngStill},
      {"late acTL", late, kPngStill},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, kPngNotPng},
      {"empty", {}, kPngNotPng},
      {"signature cut", {137, 80, 78, 71}, kPngNotPng},
  };
  for (const auto& c : cases) EXPECT_EQ(ApngReader(c.file).check(), c.code) << c.name;
}

TEST(ApngReaderTest, DelaysFollowTheFraction) {
  const struct {
    uint16_t num, den;
    int ms;
  } cases[] = {
      {1, 100, 20}, {1, 10, 100}, {5, 0, 50},    {0, 0, 20},           {2, 100, 20},
      {3, 100, 30}, {1, 3, 330},  {7, 1000, 20}, {65535, 1, 65535000},
  };
  // The cases fit the delay in whole hundredths of a second, truncated, times 10: 1/3 s is 33
  // hundredths, or 330 ms, and 7/1000 s is 0. A zero denominator counts as 100, and a result of 10
  // ms or less reads as 20.
  for (const auto& c : cases) EXPECT_EQ(ApngDelayMs(c.num, c.den), c.ms) << c.num << "/" << c.den;
}

TEST(ApngReaderTest, FramesComeOutIn8BitRgbOrRgba) {
  const struct {
    PngColour colour;
    int channels;
    Rgba red;  // what the red frame reads back as
  } cases[] = {
      {PngColour::kRgba, 4, kRed},
      {PngColour::kRgb, 3, kRed},
      {PngColour::kGrey, 3, {255, 255, 255, 255}},
      {PngColour::kGreyAlpha, 4, {255, 255, 255, 255}},
      {PngColour::kPalette, 3, kRed},
      {PngColour::kRgba16, 4, kRed},
  };
  // Grey and grey-alpha writes of the red picture read back white. Grey and palette frames decode
  // to three channels, grey-alpha to four.
  for (const auto& c : cases) {
    const auto frames = Frames(WriteApng(ThreeFrames(c.colour)));
    ASSERT_EQ(frames.size(), 3u) << int(c.colour);
    EXPECT_EQ(frames[0].image.channels, c.channels) << int(c.colour);
    EXPECT_EQ(PixelOf(frames[0].image, 3, 3), c.red) << int(c.colour);
    EXPECT_EQ(frames[1].image.width, 2u);
    EXPECT_EQ(frames[1].info.x, 1u);
    EXPECT_EQ(frames[1].info.y, 2u);
    EXPECT_EQ(frames[1].info.delayDen, 10);
  }
  // A palette with a transparent entry gains alpha.
  Apng clear = ThreeFrames(PngColour::kPalette);
  // One transparent pixel puts a transparent entry in the palette, and that frame then decodes
  // with four channels.
  clear.frames[2].picture.at(0, 0) = kClear;
  const auto frames = Frames(WriteApng(clear));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].image.channels, 4);
  EXPECT_EQ(PixelOf(frames[2].image, 0, 0).a, 0);
  EXPECT_EQ(PixelOf(frames[2].image, 1, 0), kBlue);
}

TEST(ApngReaderTest, AHiddenDefaultImageIsLeftOutAndSplitDataIsJoined) {
  Apng a = ThreeFrames();
  a.hiddenDefault = Picture(4, 4, kGreen);
  // The hidden default image comes first and is not a frame, so frame 0 is still red.
  a.fdatPiece = 7;
  const auto frames = Frames(WriteApng(a));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(PixelOf(frames[0].image, 0, 0), kRed);
  EXPECT_EQ(PixelOf(frames[2].image, 0, 0), kBlue);
  // The still decode of the same file is its default image.
  PixelImage still;
  // decodeStill gives the default image, here the hidden green one.
  ASSERT_TRUE(ApngReader(WriteApng(a)).decodeStill(still));
  EXPECT_EQ(PixelOf(still, 2, 2), kGreen);
}

TEST(ApngReaderTest, TheAnimationControlBoundsTheFrames) {
  Apng fewer = ThreeFrames();
  // The count in the animation control bounds the frames. 2 gives 2, a count past the frames
  // present gives those present, and 0 gives none.
  fewer.declaredFrames = 2;
  EXPECT_EQ(Frames(WriteApng(fewer)).size(), 2u);
  Apng more = ThreeFrames();
  more.declaredFrames = 1000000;
  EXPECT_EQ(Frames(WriteApng(more)).size(), 3u);
  Apng none = ThreeFrames();
  none.declaredFrames = 0;
  EXPECT_EQ(Frames(WriteApng(none)).size(), 0u);
}

// Damage: each case ends the decode with the frames read before it (the
// sanitizer build runs these too).
TEST(ApngReaderTest, BrokenFilesEndWithTheFramesReadSoFar) {
  const Bytes good = WriteApng(ThreeFrames());
  const std::vector<Chunk> chunks = Chunks(good);
  auto nth = [&](const std::string& type, int n) {
    for (const Chunk& c : chunks)
      if (c.type == type && n-- == 0) return c;
    return Chunk{};
  };
  // The first fdAT holds the second frame's data, the third fcTL controls the last frame, and IHDR
  // is the header.
  const Chunk secondData = nth("fdAT", 0), lastControl = nth("fcTL", 2), header = nth("IHDR", 0);

  struct Case {
    const char* name;
    Bytes file;
    size_t frames;
  };
  std::vector<Case> cases;
  cases.push_back({"whole", good, 3});
  // Offsets count from the chunk's length field. +8 is the sequence number and +12 the first data
  // byte, so +14 cuts inside the data.
  cases.push_back(
      {"cut inside the second frame's data", Bytes(good.begin(), good.begin() + secondData.offset + 14), 1});
  cases.push_back({"cut before the last frame control", Bytes(good.begin(), good.begin() + lastControl.offset), 2});
  // 20 bytes are the 8-byte signature, IHDR's length and type, and the 4 width bytes, cutting off
  // before the height.
  cases.push_back({"cut inside the header", Bytes(good.begin(), good.begin() + 20), 0});
  {
    Bytes f = good;
    f[secondData.offset + 20] ^= 0x55;  // check sum no longer matches
    cases.push_back({"bad check sum", f, 1});
  }
  {
    Bytes f = good;
    f[secondData.offset + 20] ^= 0x55;
    FixCrc(f, secondData.offset);  // damaged zlib data with a good check sum
    cases.push_back({"damaged data", f, 1});
  }
  {
    Bytes f = good;
    Put32At(f, lastControl.offset + 8, 99);  // sequence number out of order
    FixCrc(f, lastControl.offset);
    cases.push_back({"sequence", f, 2});
  }
  {
    Bytes f = good;
    Put32At(f, lastControl.offset + 12, 100000);  // frame width beyond every limit
    FixCrc(f, lastControl.offset);
    cases.push_back({"huge frame", f, 2});
  }
  {
    Bytes f = good;
    Put32At(f, lastControl.offset + 12, 0);
    FixCrc(f, lastControl.offset);
    cases.push_back({"empty frame", f, 2});
  }
  {
    Bytes f = good;
    Put32At(f, header.offset + 8, 100000);  // canvas beyond the limits
    FixCrc(f, header.offset);
    cases.push_back({"huge canvas", f, 0});
  }
  {
    Bytes f = good;
    Put32At(f, header.offset + 8, 5000);  // 5000 x 4000: within a side, beyond the pixel limit
    Put32At(f, header.offset + 12, 4000);
    FixCrc(f, header.offset);
    cases.push_back({"canvas of too many pixels", f, 0});
  }
  {
    Bytes f = good;
    Put32At(f, secondData.offset, 0x7FFFFFF0);  // length beyond the file
    cases.push_back({"chunk longer than the file", f, 1});
  }
  // Each case gives the frames completed before the damage, so damage in the second frame leaves 1
  // and damage in the third leaves 2.
  for (const Case& c : cases) EXPECT_EQ(Frames(c.file).size(), c.frames) << c.name;

  // A still PNG cut short, or with a damaged header, does not decode.
  const Bytes png = WritePng(Picture(8, 8, kRed));
  PixelImage out;
  EXPECT_TRUE(ApngReader(png).decodeStill(out));
  // Dropping 20 bytes removes the IEND chunk and the end of the image data.
  EXPECT_FALSE(ApngReader(Bytes(png.begin(), png.end() - 20)).decodeStill(out));
  Bytes badHeader = png;
  // Byte 20 is the first byte of the IHDR height, so the header's check sum fails.
  badHeader[20] ^= 1;
  EXPECT_FALSE(ApngReader(badHeader).decodeStill(out));
  // The failed decodes leave out with no pixels, though the first decode had filled it.
  EXPECT_TRUE(out.pixels.empty());
}

TEST(ApngReaderTest, TheCanvasBudgetBoundsTheFrameCount) {
  // 2048 x 2048 canvas: 16 frames reach the 64 M-pixel budget.
  Apng a;
  // Every frame is charged the whole canvas, though it is 1 x 1: 16 x 4,194,304 = 67,108,864
  // pixels. So of the 20 frames only 16 come out.
  a.width = 2048;
  a.height = 2048;
  for (int i = 0; i < 20; ++i) a.frames.push_back({Picture(1, 1, kRed)});
  EXPECT_EQ(Frames(WriteApng(a)).size(), 16u);
}

}  // namespace

}  // namespace apng_reader_tests
