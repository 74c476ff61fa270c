/*
 * Tests FrameUpdateTask and ZVAnimImageView under a JXScopedManualScheduler, so time moves only
 * when a test advances the clock or runs pending steps. The task tests use RecordingView as the
 * delegate. Each redraw appends the current frame's delay, and the delays differ, so the drawn
 * list shows which frame appeared when. The view tests cover stopping on hide, resuming with the
 * same frames, and a step left behind by a deleted view.
 */
#include "ui/anim/ZVAnimImageView.h"

#include "platform/draw/tests/JXDrawTestSupport.h"
#include "platform/window/JXScheduler.h"
#include "ui/anim/FrameUpdateTask.h"

#include <gtest/gtest.h>

#include <vector>

using namespace jxdrawtest;

namespace {

// Frames of one colour each, with the given delays in ms.
std::shared_ptr<AnimationFrames> coloured(const std::vector<int>& delays, bool loop) {
  static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  auto frames = std::make_shared<AnimationFrames>();
  // Colours repeat every four frames; the delays are what tell frames apart.
  for (size_t i = 0; i < delays.size(); ++i) frames->addFrame(blankImage(4, 4, colours[i % 4]), delays[i]);
  frames->setLoop(loop);
  return frames;
}

// A view double: records which frame each redraw would show.
struct RecordingView : FrameUpdateProtocol {
  bool visible = true;
  std::shared_ptr<FrameUpdateTask> task;
  std::vector<int> drawn;  // delay of the frame drawn, -1 for none
  bool isVisible() const override { return visible; }
  // task must be set before runWithDelegate, since the first draw happens inside that call.
  void drawCurrentFrame() override { drawn.push_back(task->currFrame() ? task->currFrame()->delayTime() : -1); }
};

struct FrameUpdateTaskTest : ::testing::Test {
  JXScopedManualScheduler clock;
  RecordingView view;
  void play(std::shared_ptr<AnimationFrames> frames) {
    view.task = std::make_shared<FrameUpdateTask>(std::move(frames));
    // Starting draws the first frame at once and schedules the next step after that frame's delay.
    view.task->runWithDelegate(&view);
  }
};

TEST_F(FrameUpdateTaskTest, EachFrameShowsForItsDelay) {
  play(coloured({100, 200, 300}, true));
  EXPECT_EQ(view.drawn, (std::vector<int>{100}));
  clock->advance(0.099);
  EXPECT_EQ(view.drawn.size(), 1u);
  clock->advance(0.001);
  EXPECT_EQ(view.drawn, (std::vector<int>{100, 200}));
  // The clock moves from 0.1 s to 0.65 s. The third frame comes at 0.3 s (0.1 + 0.2) and the first
  // again at 0.6 s (0.3 + 0.3), with the next step due at 0.7 s.
  clock->advance(0.55);  // frames at 0.1, 0.3 and 0.6 s
  EXPECT_EQ(view.drawn, (std::vector<int>{100, 200, 300, 100}));
  EXPECT_TRUE(view.task->isRunning());
}

TEST_F(FrameUpdateTaskTest, AOneShotAnimationEndsAfterItsLastFrame) {
  // Steps fall at 10, 20 and 30 ms, and the one at 30 ms finds no frame.
  play(coloured({10, 10, 10}, false));
  clock->advance(1);
  // The last frame's delay runs out and the step finds no frame: drawn once
  // more without one, then nothing is scheduled.
  EXPECT_EQ(view.drawn, (std::vector<int>{10, 10, 10, -1}));
  EXPECT_FALSE(view.task->isRunning());
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(FrameUpdateTaskTest, ASingleFrameIsDrawnOnceAndSchedulesNothing) {
  play(AnimationFrames::animationFramesFromImage(blankImage(3, 3, Qt::red)));
  EXPECT_EQ(view.drawn, (std::vector<int>{0}));
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(FrameUpdateTaskTest, AZeroDelayStepsAtOnce) {
  play(coloured({0, 50}, false));
  EXPECT_EQ(view.drawn.size(), 1u);
  // runPending runs the step scheduled with zero delay without moving the clock.
  clock->runPending();
  EXPECT_EQ(view.drawn, (std::vector<int>{0, 50}));
}

TEST_F(FrameUpdateTaskTest, AnInvisibleViewStopsTheAnimationAtItsNextStep) {
  play(coloured({100, 100}, true));
  // The view turns invisible after the first draw, so the step at 0.1 s draws nothing and
  // schedules nothing.
  view.visible = false;
  clock->advance(1);
  EXPECT_EQ(view.drawn.size(), 1u);
  EXPECT_FALSE(view.task->isRunning());
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(FrameUpdateTaskTest, StoppedAndStartedAgainItRunsOnce) {
  play(coloured({100, 100, 100, 100}, true));
  view.task->stop();
  // Starting again draws at once but adds no second chain of steps, so afterwards there is one
  // draw per 0.1 s.
  view.task->runWithDelegate(&view);  // the first step is still scheduled
  EXPECT_EQ(view.drawn.size(), 2u);
  clock->advance(0.1);
  EXPECT_EQ(view.drawn.size(), 3u);
  clock->advance(0.1);
  EXPECT_EQ(view.drawn.size(), 4u);
}

TEST_F(FrameUpdateTaskTest, AScheduledStepKeepsItsTaskAlive) {
  play(coloured({100, 100}, true));
  // The scheduled step holds the task, so it lives after the test drops its pointer until that
  // step runs. The step draws nothing because the task was stopped.
  std::weak_ptr<FrameUpdateTask> weak = view.task;
  view.task->stop();
  view.task.reset();
  EXPECT_FALSE(weak.expired());
  clock->advance(0.1);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(view.drawn.size(), 1u);
}

struct ZVAnimImageViewTest : ::testing::Test {
  ZVAnimImageViewTest() { jxqt::guiApp(); }
  JXScopedManualScheduler clock;
};

TEST_F(ZVAnimImageViewTest, HidingStopsAndShowingTheSameFramesResumes) {
  QWidget window;
  window.resize(20, 20);
  auto* view = new ZVAnimImageView(&window);
  view->resize(4, 4);
  auto frames = coloured({100, 100, 100}, true);
  view->setAnimationFrames(frames);
  window.show();
  view->showAnimations();
  auto task = view->currTask();
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(near(view->grab().toImage().pixelColor(1, 1), Qt::red));
  clock->advance(0.1);
  // fp is 2 once the second frame has been handed out.
  EXPECT_EQ(frames->fp(), 2);
  EXPECT_TRUE(near(view->grab().toImage().pixelColor(1, 1), Qt::green));

  // Hiding the window makes the view invisible, so the step at 0.2 s stops the task without
  // handing out a frame.
  window.hide();
  clock->advance(1);
  EXPECT_FALSE(task->isRunning());
  EXPECT_EQ(frames->fp(), 2);

  window.show();
  // Showing the same frames again resumes the stopped task, which hands out the third frame at
  // once.
  view->showFrames(frames);
  EXPECT_EQ(view->currTask(), task);  // the same task, resumed where it stopped
  EXPECT_TRUE(task->isRunning());
  EXPECT_EQ(frames->fp(), 3);
  view->showFrames(frames);  // running: left alone
  EXPECT_EQ(frames->fp(), 3);

  auto other = coloured({50, 50}, true);
  // Different frames replace the task, stop the old one and show the new set's first frame, red.
  view->showFrames(other);
  EXPECT_NE(view->currTask(), task);
  EXPECT_FALSE(task->isRunning());
  EXPECT_TRUE(near(view->grab().toImage().pixelColor(1, 1), Qt::red));
}

TEST_F(ZVAnimImageViewTest, TheFirstFrameGivesTheSize) {
  ZVAnimImageView view;
  EXPECT_EQ(view.maxImageSize(), JXSize{});
  EXPECT_TRUE(view.firstFrame().isNull());
  // At factor 2 the 12 x 8 pixel first frame gives 6 x 4 points, while firstFrame keeps its pixel
  // size.
  auto frames = std::make_shared<AnimationFrames>(2);
  frames->addFrame(blankImage(12, 8, Qt::red), 0);
  view.setAnimationFrames(frames);
  EXPECT_EQ(view.maxImageSize(), (JXSize{6, 4}));
  EXPECT_EQ(view.firstFrame().size(), QSize(12, 8));
}

TEST_F(ZVAnimImageViewTest, ADestroyedViewLeavesItsStepHarmless) {
  QWidget window;
  auto* view = new ZVAnimImageView(&window);
  window.show();
  view->showFrames(coloured({100, 100}, true));
  // The view is deleted with a step pending; running the clock on leaves nothing scheduled.
  delete view;
  clock->advance(1);
  EXPECT_EQ(clock->pendingCount(), 0u);
}

}  // namespace
