#include "platform/window/JXScreens.h"

#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXTestScreens.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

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

TEST(JXScreensTest, SecondScreenBelowThePrimaryFlipsAroundTheDesktopsBottom) {
  // The offscreen platform with two screens: a 1000 x 700 primary and an
  // 800 x 500 screen below it, 200 to the right.
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("screens.json")));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(R"({"screens": [
      {"name": "A", "x": 0, "y": 0, "width": 1000, "height": 700, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "B", "x": 200, "y": 700, "width": 800, "height": 500, "logicalDpi": 96, "logicalBaseDpi": 96,
       "dpr": 1}]})");
  config.close();
  // The offscreen platform reads its screens once, when the application
  // starts: the test goes on in a process started with them.
  JX_RUN_IN_A_NEW_PROCESS_WITH(
      {{"QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()).toStdString()}});
  jxqt::guiApp();
  ASSERT_EQ(JXScreens::primaryHeight(), 1200);
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].frame, (JXRect{0, 500, 1000, 700}));
  EXPECT_EQ(screens[1].frame, (JXRect{200, 0, 800, 500}));
  // A caret a client reports 800 pixels below the top of the 1200-pixel
  // desktop lies on the lower screen.
  const JXPoint caret = JXScreens::fromQt(QPointF(300, 820));
  EXPECT_EQ(caret, (JXPoint{300, 380}));
  EXPECT_EQ(JXScreens::screenContaining(caret, screens), &screens[1]);
}

TEST(JXScreenTest, ATestFactorStandsForEveryScreen) {
  jxqt::guiApp();
  EXPECT_EQ(JXScreens::scaleFactor(), 1);  // the offscreen platform
  jxqt::useScreenScale(2);
  EXPECT_EQ(JXScreens::scaleFactors(), std::vector<double>{2});
  EXPECT_EQ(JXScreens::scaleFactor(), 2);
  jxqt::useScreenScale(std::nullopt);
  EXPECT_EQ(JXScreens::scaleFactor(), 1);
}

}  // namespace
