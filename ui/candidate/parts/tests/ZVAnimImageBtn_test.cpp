#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"

#include "platform/window/JXScheduler.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A 10 x 10 image in `colour` whose pixels are opaque where `opaque` says
// (x, y from the top left) and clear elsewhere.
QImage shape(const QColor& colour, const std::function<bool(int, int)>& opaque) {
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, opaque(x, y) ? colour : QColor(Qt::transparent));
  return image;
}

std::shared_ptr<AnimationFrames> frames(const QColor& colour) {
  // The left half is opaque.
  return AnimationFrames::animationFramesFromImage(shape(colour, [](int x, int) { return x < 5; }));
}

class AnimImageBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button_.resize(10, 10);
    button_.setOnClickAction([this] { ++clicks_; });
  }
  // Normal, hover and pressed sets, the normal one shown.
  void giveSets(bool withPressed = true) {
    button_.setAnimationFrames(normal_);
    button_.setHoverAnimationFrames(hover_);
    if (withPressed) button_.setOnPressAnimationFrames(pressed_);
    button_.showAnimations();
  }

  jxpartstest::GuiAppFirst app_;
  JXScopedManualScheduler scheduler_;
  std::shared_ptr<AnimationFrames> normal_ = frames(Qt::red), hover_ = frames(Qt::green), pressed_ = frames(Qt::blue),
                                   inactive_ = frames(Qt::gray);
  ZVAnimImageBtn button_;
  int clicks_ = 0;
  const JXPoint opaque_{2, 5}, clear_{7, 5};
};

TEST_F(AnimImageBtnTest, WithoutNormalFramesNothingHitsAndNothingClicks) {
  for (const auto& set : {std::shared_ptr<AnimationFrames>(), std::make_shared<AnimationFrames>()}) {
    button_.setAnimationFrames(set);
    button_.setOnPressAnimationFrames(pressed_);
    EXPECT_EQ(button_.touchPoints(), nullptr);
    EXPECT_FALSE(button_.hitCheck(opaque_));
    EXPECT_FALSE(button_.mouseDown(opaque_));
    EXPECT_FALSE(button_.mouseUp(opaque_));
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(button_.currentFrames(), nullptr);
  }
}

TEST_F(AnimImageBtnTest, HitTestReadsTheImageRowFromTheTop) {
  // Only the image's top row is opaque.
  button_.setAnimationFrames(
      AnimationFrames::animationFramesFromImage(shape(Qt::red, [](int, int y) { return y == 0; })));
  const struct {
    int height;
    JXPoint point;
    bool hit;
  } cases[] = {
      {10, {3, 9.5}, true},     {10, {3, 9}, false},   {10, {3, 0.5}, false},
      {10, {10.5, 9.5}, false}, {20, {3, 19.5}, true}, {20, {3, 9.5}, false},  // a taller button reads row height - y
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.y);
    button_.resize(10, c.height);
    EXPECT_EQ(button_.hitCheck(c.point), c.hit);
  }
}

TEST_F(AnimImageBtnTest, ATransparentPixelChangesNothing) {
  giveSets();
  EXPECT_FALSE(button_.mouseDown(clear_));
  EXPECT_FALSE(button_.mouseMoved(clear_));
  EXPECT_FALSE(button_.mouseUp(clear_));
  EXPECT_EQ(button_.currentFrames(), normal_);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(AnimImageBtnTest, PressAndReleaseInsideShowPressedThenHoverAndClickOnce) {
  giveSets();
  button_.mouseEnteredEvent();
  EXPECT_TRUE(button_.mouseMoved(opaque_));
  EXPECT_EQ(button_.currentFrames(), hover_);
  EXPECT_TRUE(button_.mouseDown(opaque_));
  EXPECT_EQ(button_.currentFrames(), pressed_);
  EXPECT_TRUE(button_.mouseUp(opaque_));
  EXPECT_EQ(button_.currentFrames(), hover_);
  EXPECT_EQ(clicks_, 1);

  // Released after the pointer left: back to normal.
  EXPECT_TRUE(button_.mouseExited());  // hover → normal
  EXPECT_EQ(button_.currentFrames(), normal_);
  button_.mouseDown(opaque_);
  EXPECT_FALSE(button_.mouseExited());  // pressed stays pressed
  EXPECT_EQ(button_.currentFrames(), pressed_);
  button_.mouseUp(opaque_);
  EXPECT_EQ(button_.currentFrames(), normal_);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(AnimImageBtnTest, WithoutAPressedSetAPressIsSwallowed) {
  giveSets(false);
  EXPECT_TRUE(button_.mouseDown(opaque_));
  EXPECT_EQ(button_.currentFrames(), normal_);
  // Without a click action the release goes on to the parent.
  button_.setOnClickAction(nullptr);
  EXPECT_FALSE(button_.mouseUp(opaque_));
}

TEST_F(AnimImageBtnTest, AnInactiveButtonStillClicks) {
  giveSets();
  button_.setInactiveAniFramesAnimationFrames(inactive_);
  button_.setInactive(true);
  EXPECT_EQ(button_.status(), -1);
  EXPECT_EQ(button_.currentFrames(), inactive_);
  // Pressed only from the normal or hover set: the inactive set stays.
  EXPECT_TRUE(button_.mouseDown(opaque_));
  EXPECT_EQ(button_.currentFrames(), inactive_);
  EXPECT_TRUE(button_.mouseUp(opaque_));
  EXPECT_EQ(clicks_, 1);
  button_.setInactive(false);
  EXPECT_EQ(button_.currentFrames(), normal_);
}

TEST_F(AnimImageBtnTest, TrackingFollowsTheHoverSetAndTheResponsiveFlag) {
  EXPECT_TRUE(button_.mouseResponsible());
  EXPECT_FALSE(button_.tracksMouse());
  button_.setHoverAnimationFrames(hover_);
  EXPECT_TRUE(button_.tracksMouse());
  EXPECT_TRUE(button_.hasMouseTracking());
  button_.setHoverAnimationFrames(nullptr);
  EXPECT_FALSE(button_.tracksMouse());

  button_.setMouseResponsible(false);
  button_.setHoverAnimationFrames(hover_);
  EXPECT_FALSE(button_.tracksMouse());
  giveSets();
  EXPECT_FALSE(button_.mouseDown(opaque_));
  EXPECT_FALSE(button_.mouseUp(opaque_));
  EXPECT_EQ(clicks_, 0);
  button_.setMouseResponsible(true);
  EXPECT_TRUE(button_.tracksMouse());

  // Stored, never run.
  int runs = 0;
  button_.setOnMouseOverAction([&] { ++runs; });
  button_.setOnMouseExitAction([&] { ++runs; });
  button_.mouseEnteredEvent();
  button_.mouseMoved(opaque_);
  button_.mouseExited();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(bool(button_.onMouseOverAction()));
}

TEST_F(AnimImageBtnTest, QtEventsReachTheHandlersInViewCoordinates) {
  giveSets();
  auto send = [&](QEvent::Type type, QPointF qt, Qt::MouseButtons buttons) {
    QMouseEvent event(type, qt, button_.mapToGlobal(qt), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&button_, &event);
    return event.isAccepted();
  };
  // Qt's (2, 4) is the views' (2, 6): opaque; (8, 4) is clear.
  EXPECT_FALSE(send(QEvent::MouseButtonPress, {8, 4}, Qt::LeftButton));
  EXPECT_TRUE(send(QEvent::MouseButtonPress, {2, 4}, Qt::LeftButton));
  EXPECT_EQ(button_.currentFrames(), pressed_);
  EXPECT_TRUE(send(QEvent::MouseButtonRelease, {2, 4}, Qt::NoButton));
  EXPECT_EQ(clicks_, 1);
}

TEST(AnimBackgroundViewTest, SeparatorLineOnlyWithAColour) {
  jxpartstest::GuiAppFirst app;
  ZVAnimBackgroundView view;
  view.resize(30, 10);
  view.setSeparatorLineFrom({0, 4.5}, {30, 4.5});
  auto lineRow = [&](const QImage& image) {
    int coloured = 0;
    for (int x = 0; x < 30; ++x) coloured += image.pixelColor(x, 10 - 1 - 4) != QColor(Qt::white);
    return coloured;
  };
  EXPECT_EQ(lineRow(jxpartstest::renderWhite(view)), 0);
  view.setSepLineColor(QColor(0, 0, 0));
  const QImage image = jxpartstest::renderWhite(view);
  EXPECT_EQ(lineRow(image), 30);
  EXPECT_EQ(image.pixelColor(5, 10 - 1 - 6), QColor(Qt::white));
}

}  // namespace
