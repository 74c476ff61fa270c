#include "JXScreens.h"

#include "JXQtGuiTestApp.h"

#include <gtest/gtest.h>

namespace {

TEST(JXScreensTest, ConversionFlipsAroundThePrimaryScreensHeight) {
  // A 100 x 20 window 30 points below the top of a 800-point-high primary
  // screen has its bottom edge 750 points above the primary's bottom.
  const QRectF qt(40, 30, 100, 20);
  const JXRect sys = JXScreens::fromQt(qt, 800);
  EXPECT_EQ(sys, (JXRect{40, 750, 100, 20}));
  EXPECT_EQ(JXScreens::toQt(sys, 800), qt);
  // A screen above the primary (negative Qt y) lies above its top here.
  EXPECT_EQ(JXScreens::fromQt(QRectF(0, -600, 1000, 600), 800), (JXRect{0, 800, 1000, 600}));
  EXPECT_EQ(JXScreens::fromQt(QPointF(5, 0), 800), (JXPoint{5, 800}));
  EXPECT_EQ(JXScreens::toQt(JXPoint{5, 800}, 800), QPointF(5, 0));
}

TEST(JXScreensTest, ScreenContainingIncludesEveryEdgeAndTakesTheFirst) {
  const std::vector<JXScreenInfo> screens = {
      {{0, 0, 1000, 800}, {0, 40, 1000, 760}, 1},
      {{1000, 0, 500, 400}, {1000, 0, 500, 400}, 2},
  };
  struct Case {
    JXPoint p;
    int want;  // index into screens, -1 for none
  };
  const Case cases[] = {
      {{500, 400}, 0},  {{0, 0}, 0},      {{1000, 800}, 0},  // edges of the first included
      {{1000, 100}, 0},                                      // shared edge: the first listed
      {{1200, 399}, 1}, {{1500, 400}, 1}, {{1200, 401}, -1}, {{-1, 10}, -1},
  };
  for (const Case& c : cases) {
    const JXScreenInfo* s = JXScreens::screenContaining(c.p, screens);
    EXPECT_EQ(s == nullptr ? -1 : static_cast<int>(s - screens.data()), c.want) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(JXScreens::screenContaining({1, 1}, {}), nullptr);
}

TEST(JXScreensTest, OffscreenPrimaryScreenSitsAtTheOrigin) {
  jxqt::guiApp();
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  ASSERT_FALSE(screens.empty());
  const JXScreenInfo& primary = screens.front();
  EXPECT_EQ(primary.frame.x, 0);
  EXPECT_EQ(primary.frame.y, 0);
  EXPECT_DOUBLE_EQ(primary.frame.height, JXScreens::primaryHeight());
  EXPECT_GT(primary.frame.width, 0);
  EXPECT_EQ(primary.visibleFrame.intersected(primary.frame), primary.visibleFrame);
  EXPECT_GE(primary.scale, 1);
}

}  // namespace
