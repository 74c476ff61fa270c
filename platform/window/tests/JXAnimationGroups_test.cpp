/*
 * Google Test checks of the animation-group table. Numbers outside the table, or calls with both
 * widgets null, must give null. Each listed number is checked for its duration, timing and fill,
 * and for how the target's layer is prepared. Its presented opacity, scale, rotation, translation
 * and offset are then compared at the start and after a manual clock moves by exactly the
 * duration.
 */
#include "platform/window/JXAnimationGroups.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScheduler.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(JXAnimationGroupsTest, NumbersOutsideTheTableOrWithoutTargetsGiveNothing) {
  // A GUI application must exist before any QWidget is built.
  jxqt::guiApp();
  QWidget target;
  target.resize(34, 27);
  // The list holds the values just outside each range: 101 and 111 around 102…110, 200 and 211
  // around 201…210, 302 and 311 around 303…310.
  for (int n : {-1, 0, 101, 111, 200, 211, 300, 301, 302, 311, 1000})
    EXPECT_EQ(jxAnimationGroupByType(n, &target, nullptr), nullptr) << n;
  EXPECT_EQ(jxAnimationGroupByType(201, nullptr, nullptr), nullptr);
  // An unknown number leaves the target's layer alone.
  EXPECT_EQ(JXAnimLayer::layerOf(&target), nullptr);
  // A background alone is enough.
  EXPECT_NE(jxAnimationGroupByType(201, nullptr, &target), nullptr);
}

TEST(JXAnimationGroupsTest, EveryNumberOfTheTableStartsAndEndsWhereItShould) {
  jxqt::guiApp();
  struct Case {
    int number;
    double duration;
    JXTimingFunction timing;
    // Presented at the start and after the end (fill forwards).
    double opacity0, opacity1;
    double scale0, scale1;
    double rotation0, rotation1;
    double tx0, tx1;  // translation x; the background is 100 wide
    double dy0, dx1;  // position offset y at the start, x at the end
    JXPoint anchor;
    double z;
  };
  const auto eio = JXTimingFunction::kEaseInEaseOut;
  const auto lin = JXTimingFunction::kLinear;
  // Columns follow Case. For example, 103 slides its translation from 100, the background's width,
  // to 0. 310 alone moves the anchor to (0.6, 0.8) and sets z to 14.
  const Case cases[] = {
      {102, 0.5, eio, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {201, 0.75, eio, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {202, 0.75, eio, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {303, 0.5, eio, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {304, 0.5, eio, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      // A slide without fill of its own falls back to the layer at the end.
      {103, 0.5, JXTimingFunction::kEaseOut, 1, 1, 1, 1, 0, 0, 100, 0, 0, 0, {0.5, 0.5}, 0},
      {204, 0.75, JXTimingFunction::kEaseIn, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {205, 0.75, eio, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {306, 0.5, eio, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {107, 0.5, eio, 0, 1, 1, 1, -kPi, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {208, 0.75, eio, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, {0.5, 0.5}, 14},
      {109, 0.5, lin, 1, 1, 1, 1, -kPi / 2, 0, 0, 0, 50, 0, {0.5, 0.5}, 0},
      {210, 0.75, lin, 1, 0, 1, 1, 0, 0, 0, 0, 0, 100, {0.5, 0.5}, 0},
      {309, 0.5, eio, 1, 1, 0.8, 1, kPi / 2, 0, 0, 0, 0, 0, {0.5, 0.5}, 0},
      {310, 0.5, eio, 1, 1, 1, 0.8, 0, 0, 0, 0, 0, 0, {0.6, 0.8}, 14},
  };
  for (const Case& c : cases) {
    // Each case gets its own manual clock, installed as main() for this iteration only. So
    // advance() moves only this case's animation, and no real time passes.
    JXScopedManualScheduler clock;
    QWidget background;
    background.resize(100, 60);
    // The target is a child of the background, so both are destroyed together at the end of each
    // case.
    QWidget target(&background);
    target.resize(34, 27);
    JXAnimationPtr g = jxAnimationGroupByType(c.number, &target, &background);
    ASSERT_NE(g, nullptr) << c.number;
    EXPECT_DOUBLE_EQ(g->duration, c.duration) << c.number;
    EXPECT_EQ(g->timing, c.timing) << c.number;
    EXPECT_EQ(g->fillMode, JXFillMode::kForwards) << c.number;
    EXPECT_FALSE(g->removedOnCompletion) << c.number;
    for (const JXAnimationPtr& a : g->animations) EXPECT_DOUBLE_EQ(a->duration, c.duration) << c.number;

    JXAnimLayer* layer = JXAnimLayer::layerOf(&target);
    ASSERT_NE(layer, nullptr);
    // The transform is the same perspective for every number, whatever the animation then changes.
    EXPECT_EQ(layer->transform(), JXLayerTransform::perspective(kJXAnimationGroupPerspective)) << c.number;
    EXPECT_EQ(layer->contentsGravity(), JXContentsGravity::kCenter);
    EXPECT_EQ(layer->anchorPoint(), c.anchor) << c.number;
    EXPECT_DOUBLE_EQ(layer->zPosition(), c.z) << c.number;

    // The group starts at the manual clock's current time, so the first presentation shows the
    // start values.
    layer->add(g, "k");
    JXLayerPresentation p0 = layer->presentation();
    EXPECT_NEAR(p0.opacity, c.opacity0, 1e-9) << c.number;
    EXPECT_NEAR(p0.transform.scale, c.scale0, 1e-9) << c.number;
    EXPECT_NEAR(p0.transform.rotationX, c.rotation0, 1e-9) << c.number;
    EXPECT_NEAR(p0.transform.translation.x, c.tx0, 1e-9) << c.number;
    EXPECT_NEAR(p0.positionOffset.y, c.dy0, 1e-9) << c.number;
    // Advancing exactly the duration lands on the end values. Fill forwards and
    // removedOnCompletion false keep them presented, and keep the group under its key.
    clock->advance(c.duration);
    JXLayerPresentation p1 = layer->presentation();
    EXPECT_NEAR(p1.opacity, c.opacity1, 1e-9) << c.number;
    EXPECT_NEAR(p1.transform.scale, c.scale1, 1e-9) << c.number;
    EXPECT_NEAR(p1.transform.rotationX, c.rotation1, 1e-9) << c.number;
    EXPECT_NEAR(p1.transform.translation.x, c.tx1, 1e-9) << c.number;
    EXPECT_NEAR(p1.positionOffset.x, c.dx1, 1e-9) << c.number;
    EXPECT_EQ(layer->animationForKey("k"), g) << c.number;
  }
}

// No GUI application is needed: durations depend only on the number.
TEST(JXAnimationGroupsTest, DurationsFollowTheNumberRanges) {
  // Values at range edges: 110 is below 201, 201 and 299 are inside the middle range, and 300
  // starts the last range.
  EXPECT_DOUBLE_EQ(jxAnimationDurationForType(110), 0.5);
  EXPECT_DOUBLE_EQ(jxAnimationDurationForType(201), 0.75);
  EXPECT_DOUBLE_EQ(jxAnimationDurationForType(299), 0.75);
  EXPECT_DOUBLE_EQ(jxAnimationDurationForType(300), 0.5);
}

}  // namespace
