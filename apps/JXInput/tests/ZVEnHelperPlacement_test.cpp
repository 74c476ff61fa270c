// Where the English helper's window goes, over described screens: below
// the caret's line or on top of it, inside the visible frame, and on the
// nearer of two screens for a point between them.
#include "apps/JXInput/EnHelper/ZVEnHelperPlacement.h"

#include <gtest/gtest.h>

namespace {

// A screen with a 20-point bar at its top.
JXScreenInfo screenAt(double x, double width = 1000, double height = 800) {
  return {{x, 0, width, height}, {x, 0, width, height - 20}};
}

constexpr double kHeight = 32, kLine = 20;

TEST(EnHelperPlacement, WindowHangsBelowTheLineOrStandsOnIt) {
  const std::vector<JXScreenInfo> one = {screenAt(0)};
  struct Case {
    const char* what;
    JXPoint caret;
    JXPoint origin;
  };
  const Case cases[] = {
      {"middle: top edge on the line's bottom", {400, 400}, {400, 400 - kHeight}},
      {"near the bottom: bottom edge on the line's top", {400, 10}, {400, 10 + kLine}},
      {"below the area: its bottom", {400, -50}, {400, 0}},
      {"near the top: kept under the bar", {400, 779}, {400, 779 - kHeight}},
      {"above the top: clamped under the bar", {400, 790}, {400, 780 - kHeight}},
      {"left of the screen: its left edge", {-30, 400}, {0, 400 - kHeight}},
  };
  for (const Case& c : cases) {
    const JXPoint p = ZVEnHelperPlacement::fixCaretPosition(c.caret, one, kHeight, kLine);
    EXPECT_EQ(p, c.origin) << c.what;
  }
}

TEST(EnHelperPlacement, HorizontalClampInsideTheVisibleFrame) {
  const std::vector<JXScreenInfo> one = {screenAt(0)};
  struct Case {
    double x, width;
    double expected;
  };
  const Case cases[] = {{900, 260, 740}, {100, 260, 100}, {-20, 260, 0}, {500, 1200, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ZVEnHelperPlacement::clampHorizontally(c.x, c.width, {c.x, 400}, one), c.expected) << c.x << c.width;
  // A point on no screen uses the last screen's whole frame.
  const std::vector<JXScreenInfo> two = {screenAt(0), screenAt(1100)};
  EXPECT_EQ(ZVEnHelperPlacement::clampHorizontally(2050, 260, {2050, 900}, two), 2100 - 260);
}

TEST(EnHelperPlacement, APointBetweenTwoScreensGoesToTheNearerEstimate) {
  const std::vector<JXScreenInfo> two = {screenAt(0), screenAt(1100)};
  struct Case {
    JXPoint caret;
    JXPoint origin;
  };
  const Case cases[] = {
      {{1040, 400}, {1000, 400 - kHeight}},  // 40 from the first, 60 from the second
      {{1080, 400}, {1100, 400 - kHeight}},  // 80 from the first, 20 from the second
      {{1050, 400}, {1000, 400 - kHeight}},  // a tie: the earlier screen
      {{1500, 400}, {1500, 400 - kHeight}},  // on the second screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZVEnHelperPlacement::fixCaretPosition(c.caret, two, kHeight, kLine), c.origin) << c.caret.x;
}

}  // namespace
