/*
 * Tests AnimationFrames on its own: handing frames out in order with or without a loop, and
 * building a still from one image. It also covers point sizes from the scale factor, the centre
 * rectangle cut to whole numbers, and nine-part drawing of one frame.
 */
#include "ui/anim/AnimationFrames.h"

#include "platform/draw/JXImages.h"
#include "platform/draw/tests/JXDrawTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace jxdrawtest;

namespace {

QImage solid(int w, int h, QColor colour) { return blankImage(w, h, colour); }

// Three frames told apart by their delays 10, 20, 30.
std::shared_ptr<AnimationFrames> threeFrames(bool loop) {
  auto frames = std::make_shared<AnimationFrames>();
  // Every frame is the same red 2 x 2 image, so only the delays 10, 20 and 30 tell them apart.
  for (int i = 1; i <= 3; ++i) frames->addFrame(solid(2, 2, Qt::red), 10 * i);
  frames->setLoop(loop);
  return frames;
}

// The delays of the next `count` frames handed out, -1 for none.
std::vector<int> handOut(AnimationFrames& frames, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    auto frame = frames.nextFrame();
    // A null frame from nextFrame is recorded as -1.
    out.push_back(frame ? frame->delayTime() : -1);
  }
  return out;
}

TEST(AnimationFramesTest, FramesAreHandedOutOnceOrInALoop) {
  struct Case {
    bool loop;
    std::vector<int> expected;
  } cases[] = {
      {true, {10, 20, 30, 10, 20, 30, 10}},
      {false, {10, 20, 30, -1, -1, -1, -1}},
  };
  // With a loop the fourth call wraps back to the first frame. Without one, every call after the
  // third gives null.
  for (const Case& c : cases) {
    auto frames = threeFrames(c.loop);
    EXPECT_EQ(handOut(*frames, 7), c.expected) << "loop " << c.loop;
  }
  // An empty set gives null even when looping, and its fp stays 0.
  AnimationFrames empty;
  empty.setLoop(true);
  EXPECT_EQ(handOut(empty, 2), (std::vector<int>{-1, -1}));
  EXPECT_EQ(empty.fp(), 0);
}

TEST(AnimationFramesTest, ASingleImageIsAStillAnimation) {
  EXPECT_EQ(AnimationFrames::animationFramesFromImage(QImage()), nullptr);
  auto frames = AnimationFrames::animationFramesFromImage(solid(4, 3, Qt::blue));
  ASSERT_NE(frames, nullptr);
  EXPECT_TRUE(frames->isSingleFrame());
  EXPECT_FALSE(frames->loop());
  EXPECT_EQ(frames->frames().front()->delayTime(), 0);
  EXPECT_EQ(frames->size(), (JXSize{4, 3}));
  frames->addFrame(QImage(), 5);  // ignored
  EXPECT_EQ(frames->frames().size(), 1u);
}

TEST(AnimationFramesTest, TheScaleFactorSetsThePointSize) {
  AnimationFrames doubled(2);
  doubled.addFrame(solid(20, 10, Qt::red), 0);
  // Point size is pixel size over the factor, so 20 x 10 at factor 2 is 10 x 5. It follows the
  // first frame, so the 8 x 8 frame added later does not change it, and factor 4 gives 5 x 2.5.
  EXPECT_EQ(doubled.size(), (JXSize{10, 5}));
  doubled.addFrame(solid(8, 8, Qt::red), 0);
  doubled.changeScaleFactor(1);
  EXPECT_EQ(doubled.size(), (JXSize{20, 10}));
  EXPECT_EQ(JXImagePointSize(doubled.frames()[1]->image()), (JXSize{8, 8}));
  EXPECT_EQ(doubled.scaleFactor(), 1);
  doubled.changeScaleFactor(4);
  EXPECT_EQ(doubled.size(), (JXSize{5, 2.5}));

  AnimationFrames empty(1);
  empty.changeScaleFactor(2);  // no frames: the factor stays
  EXPECT_EQ(empty.scaleFactor(), 1);
}

TEST(AnimationFramesTest, TheCentreIsCutToWholeNumbers) {
  AnimationFrames frames;
  // Each field is truncated, not rounded: 1.7 gives 1 and 4.5 gives 4.
  frames.setCenterRect({1.7, 2.2, 3.9, 4.5});
  EXPECT_EQ(frames.centerRect(), (JXRect{1, 2, 3, 4}));
  // Setting the rectangle together with a scale type truncates the same way: 9.99 gives 9.
  frames.setScaleTpyeWithCenterRect({0.5, 9.99, 2, 2}, 1, 0);
  EXPECT_EQ(frames.scaleTpye(), 2);
  EXPECT_EQ(frames.centerRect(), (JXRect{0, 9, 2, 2}));
}

// A 30 x 30 frame: a 10-point red border around a blue centre, drawn cut by
// the centre (10, 10, 10, 10) into 90 x 60: the corners stay 10 points red,
// the centre is stretched.
TEST(AnimationFramesTest, AFrameIsDrawnAsANinePartImage) {
  QImage frame = solid(30, 30, Qt::red);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) frame.setPixelColor(x, y, Qt::blue);
  AnimationFrames frames;
  frames.addFrame(frame, 0);
  frames.setCenterRect({10, 10, 10, 10});
  QImage out = blankImage(90, 60);
  {
    QPainter painter(&out);
    JXCanvas canvas(painter, 60);
    frames.drawCurrentFrameInRect(canvas, {0, 0, 90, 60});  // nothing handed out yet
    EXPECT_EQ(pixelAt(out, 45, 30).alpha(), 0);
    frames.drawFrameAtIndext(canvas, 1, {0, 0, 90, 60});  // outside the frames
    EXPECT_EQ(pixelAt(out, 45, 30).alpha(), 0);
    frames.drawFrameAtIndext(canvas, 0, {0, 0, 90, 60});
  }
  // In bottom-left coordinates, (9, 9) and (80, 50) lie in corners, which stay red within 10
  // points of the edges. (11, 11) and (79, 49) lie inside the stretched blue centre.
  EXPECT_TRUE(near(pixelAt(out, 9, 9), Qt::red));
  EXPECT_TRUE(near(pixelAt(out, 80, 50), Qt::red));
  EXPECT_TRUE(near(pixelAt(out, 11, 11), Qt::blue));
  EXPECT_TRUE(near(pixelAt(out, 79, 49), Qt::blue));
  EXPECT_TRUE(near(pixelAt(out, 45, 55), Qt::red));  // top edge, stretched across
}

}  // namespace
