/*
 * Tests ZVAnimImageBtn's pixel hit test and its normal, hover, pressed and inactive frame sets.
 * The tests drive the button both through its view-coordinate handlers and through Qt mouse
 * events. They also test the separator line of ZVAnimBackgroundView. Each colour's set is a 10 x
 * 10 image opaque only in its left half, so m_opaque falls on a coloured pixel and m_clear on a
 * clear one.
 */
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
  // Premultiplied ARGB carries an alpha channel, so the clear pixels really have alpha 0 for the
  // hit test to read.
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, opaque(x, y) ? colour : QColor(Qt::transparent));
  return image;
}

// Each colour gets its own set, so currentFrames can be compared by pointer to tell which state is
// shown.
std::shared_ptr<AnimationFrames> frames(const QColor& colour) {
  // The left half is opaque.
  return AnimationFrames::animationFramesFromImage(shape(colour, [](int x, int) { return x < 5; }));
}

class AnimImageBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_button.resize(10, 10);
    m_button.setOnClickAction([this] { ++m_clicks; });
  }
  // Normal, hover and pressed sets, the normal one shown.
  void giveSets(bool withPressed = true) {
    m_button.setAnimationFrames(m_normal);
    m_button.setHoverAnimationFrames(m_hover);
    if (withPressed) m_button.setOnPressAnimationFrames(m_pressed);
    m_button.showAnimations();
  }

  jxpartstest::GuiAppFirst m_app;
  JXScopedManualScheduler m_scheduler;
  std::shared_ptr<AnimationFrames> m_normal = frames(Qt::red), m_hover = frames(Qt::green),
                                   m_pressed = frames(Qt::blue), m_inactive = frames(Qt::gray);
  ZVAnimImageBtn m_button;
  int m_clicks = 0;
  // Opacity depends only on x here. (2, 5) lies in the opaque left half, and (7, 5) lies in the
  // clear right half.
  const JXPoint m_opaque{2, 5}, m_clear{7, 5};
};

TEST_F(AnimImageBtnTest, WithoutNormalFramesNothingHitsAndNothingClicks) {
  // A null set and an empty set both count as no normal frames. A pressed set alone does not make
  // the button hittable.
  for (const auto& set : {std::shared_ptr<AnimationFrames>(), std::make_shared<AnimationFrames>()}) {
    m_button.setAnimationFrames(set);
    m_button.setOnPressAnimationFrames(m_pressed);
    EXPECT_EQ(m_button.touchPoints(), nullptr);
    EXPECT_FALSE(m_button.hitCheck(m_opaque));
    EXPECT_FALSE(m_button.mouseDown(m_opaque));
    EXPECT_FALSE(m_button.mouseUp(m_opaque));
    EXPECT_EQ(m_clicks, 0);
    EXPECT_EQ(m_button.currentFrames(), nullptr);
  }
}

TEST_F(AnimImageBtnTest, HitTestReadsTheImageRowFromTheTop) {
  // Only the image's top row is opaque.
  m_button.setAnimationFrames(
      AnimationFrames::animationFramesFromImage(shape(Qt::red, [](int, int y) { return y == 0; })));
  // Each case reads image row = height - y, truncated. At height 10, y 9.5 gives row 0 (hit), y 9
  // gives row 1, and x 10.5 is past the image. At height 20, y 19.5 gives row 0, while y 9.5 gives
  // row 10.5, which is below the 10-row image.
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
    m_button.resize(10, c.height);
    EXPECT_EQ(m_button.hitCheck(c.point), c.hit);
  }
}

TEST_F(AnimImageBtnTest, ATransparentPixelChangesNothing) {
  giveSets();
  // On a clear pixel, the press, move and release all return false, which leaves the event to the
  // parent, and the shown set stays normal.
  EXPECT_FALSE(m_button.mouseDown(m_clear));
  EXPECT_FALSE(m_button.mouseMoved(m_clear));
  EXPECT_FALSE(m_button.mouseUp(m_clear));
  EXPECT_EQ(m_button.currentFrames(), m_normal);
  EXPECT_EQ(m_clicks, 0);
}

TEST_F(AnimImageBtnTest, PressAndReleaseInsideShowPressedThenHoverAndClickOnce) {
  giveSets();
  m_button.mouseEnteredEvent();
  EXPECT_TRUE(m_button.mouseMoved(m_opaque));
  EXPECT_EQ(m_button.currentFrames(), m_hover);
  EXPECT_TRUE(m_button.mouseDown(m_opaque));
  EXPECT_EQ(m_button.currentFrames(), m_pressed);
  // No exit came between the press and the release, so the button returns to hover rather than
  // normal.
  EXPECT_TRUE(m_button.mouseUp(m_opaque));
  EXPECT_EQ(m_button.currentFrames(), m_hover);
  EXPECT_EQ(m_clicks, 1);

  // Released after the pointer left: back to normal.
  EXPECT_TRUE(m_button.mouseExited());  // hover → normal
  EXPECT_EQ(m_button.currentFrames(), m_normal);
  m_button.mouseDown(m_opaque);
  EXPECT_FALSE(m_button.mouseExited());  // pressed stays pressed
  EXPECT_EQ(m_button.currentFrames(), m_pressed);
  m_button.mouseUp(m_opaque);
  // A release after an exit still counts as a click because the release point is opaque. The
  // button then lands on the normal set.
  EXPECT_EQ(m_button.currentFrames(), m_normal);
  EXPECT_EQ(m_clicks, 2);
}

TEST_F(AnimImageBtnTest, WithoutAPressedSetAPressIsSwallowed) {
  giveSets(false);
  // The press is taken even though there is no pressed set to show.
  EXPECT_TRUE(m_button.mouseDown(m_opaque));
  EXPECT_EQ(m_button.currentFrames(), m_normal);
  // Without a click action the release goes on to the parent.
  m_button.setOnClickAction(nullptr);
  EXPECT_FALSE(m_button.mouseUp(m_opaque));
}

TEST_F(AnimImageBtnTest, AnInactiveButtonStillClicks) {
  giveSets();
  m_button.setInactiveAniFramesAnimationFrames(m_inactive);
  m_button.setInactive(true);
  // Status -1 marks the inactive state.
  EXPECT_EQ(m_button.status(), -1);
  EXPECT_EQ(m_button.currentFrames(), m_inactive);
  // Pressed only from the normal or hover set: the inactive set stays.
  EXPECT_TRUE(m_button.mouseDown(m_opaque));
  EXPECT_EQ(m_button.currentFrames(), m_inactive);
  EXPECT_TRUE(m_button.mouseUp(m_opaque));
  EXPECT_EQ(m_clicks, 1);
  m_button.setInactive(false);
  EXPECT_EQ(m_button.currentFrames(), m_normal);
}

TEST_F(AnimImageBtnTest, TrackingFollowsTheHoverSetAndTheResponsiveFlag) {
  EXPECT_TRUE(m_button.mouseResponsible());
  // The button is responsive by default, but tracking switches on only while a hover set is given.
  EXPECT_FALSE(m_button.tracksMouse());
  m_button.setHoverAnimationFrames(m_hover);
  EXPECT_TRUE(m_button.tracksMouse());
  EXPECT_TRUE(m_button.hasMouseTracking());
  m_button.setHoverAnimationFrames(nullptr);
  EXPECT_FALSE(m_button.tracksMouse());

  // With the flag off, a hover set does not turn tracking on, and presses and releases return
  // false. Turning the flag back on restores tracking because the hover set is still present.
  m_button.setMouseResponsible(false);
  m_button.setHoverAnimationFrames(m_hover);
  EXPECT_FALSE(m_button.tracksMouse());
  giveSets();
  EXPECT_FALSE(m_button.mouseDown(m_opaque));
  EXPECT_FALSE(m_button.mouseUp(m_opaque));
  EXPECT_EQ(m_clicks, 0);
  m_button.setMouseResponsible(true);
  EXPECT_TRUE(m_button.tracksMouse());

  // Stored, never run.
  int runs = 0;
  // The over and exit actions stay readable, but no enter, move or exit call runs them.
  m_button.setOnMouseOverAction([&] { ++runs; });
  m_button.setOnMouseExitAction([&] { ++runs; });
  m_button.mouseEnteredEvent();
  m_button.mouseMoved(m_opaque);
  m_button.mouseExited();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(bool(m_button.onMouseOverAction()));
}

TEST_F(AnimImageBtnTest, QtEventsReachTheHandlersInViewCoordinates) {
  giveSets();
  // Sends a left-button event to the button and reports whether the button accepted it.
  auto send = [&](QEvent::Type type, QPointF qt, Qt::MouseButtons buttons) {
    QMouseEvent event(type, qt, m_button.mapToGlobal(qt), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&m_button, &event);
    return event.isAccepted();
  };
  // Qt's (2, 4) is the views' (2, 6): opaque; (8, 4) is clear.
  EXPECT_FALSE(send(QEvent::MouseButtonPress, {8, 4}, Qt::LeftButton));
  EXPECT_TRUE(send(QEvent::MouseButtonPress, {2, 4}, Qt::LeftButton));
  EXPECT_EQ(m_button.currentFrames(), m_pressed);
  EXPECT_TRUE(send(QEvent::MouseButtonRelease, {2, 4}, Qt::NoButton));
  EXPECT_EQ(m_clicks, 1);
}

// The separator is drawn only once a colour is set. It covers the whole given segment and no other
// row.
TEST(AnimBackgroundViewTest, SeparatorLineOnlyWithAColour) {
  jxpartstest::GuiAppFirst app;
  ZVAnimBackgroundView view;
  view.resize(30, 10);
  view.setSeparatorLineFrom({0, 4.5}, {30, 4.5});
  auto lineRow = [&](const QImage& image) {
    int coloured = 0;
    // Image row 10 - 1 - 4 = 5 from the top is the views' strip from y 4 to y 5, which the line at
    // y 4.5 covers.
    for (int x = 0; x < 30; ++x) coloured += image.pixelColor(x, 10 - 1 - 4) != QColor(Qt::white);
    return coloured;
  };
  EXPECT_EQ(lineRow(jxpartstest::renderWhite(view)), 0);
  view.setSepLineColor(QColor(0, 0, 0));
  const QImage image = jxpartstest::renderWhite(view);
  EXPECT_EQ(lineRow(image), 30);
  // Image row 10 - 1 - 6 = 3 stays white, so the line does not spread up to y 6.
  EXPECT_EQ(image.pixelColor(5, 10 - 1 - 6), QColor(Qt::white));
}

}  // namespace
