// The candidate window: placement at the caret over described screens, and
// the real window drawn after a composition, read back from a grab.
#include "ZVCandidatesWindow.h"

#include "CandidatesWindow.h"
#include "ConversionEngine.h"
#include "JXCandidateViewTestSupport.h"
#include "JXInputMain.h"
#include "JXInputTestClient.h"
#include "JXWindowLevel.h"
#include "ZVPyConversionEngine.h"

#include <gtest/gtest.h>

namespace {

// One 1920 x 1080 screen with a 30-point panel on top and a 50-point dock
// on the left; a second 1280 x 1024 screen on its right.
const JXScreenInfo kMain{{0, 0, 1920, 1080}, {50, 0, 1870, 1050}, 1};
// The right screen's visible frame loses 24 points along its top (1024 - 1000), and it starts at x
// 1920, right where the main screen ends.
const JXScreenInfo kRight{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}, 1};

// Each case goes through the placement once. With the 300 x 60 view and anchor (-4, -2), the
// mid-screen caret at (500, 500) gives x 500 - 4 = 496 and a top 2 below it at 498, so y is 498 -
// 60 = 438. Near the bottom the same rule would give 30 - 62 = -32, below the visible frame, so
// the window stands on the line's top at 30 + 20 = 50.
TEST(ZVCandidatesWindowPlacementTest, TableOverDescribedScreens) {
  struct Case {
    const char* what;
    JXRect caret;
    std::vector<JXScreenInfo> screens;
    JXSize view;
    // visible and origin describe a window already shown, so the same-line cases can check that
    // its x is kept; a clientLevel of 0 expects the level to stay kIM.
    bool visible = false;
    JXPoint origin = {};
    long clientLevel = 0;
    ZVCandidatePlacement want;
  };
  const long kIM = JXWindowLevel::kInputMethod;
  // The view's anchor is (-4, -2): the window's corner sits 4 left of and 2
  // below the fixed caret point.
  const JXSize kView{300, 60};
  // clang-format off
  const Case cases[] = {
      {"mid-screen: hangs below the caret point",
       {500, 500, 2, 20}, {kMain}, kView, false, {}, 0,
       {true, {496, 438, 300, 60}, kIM}},
      {"near the bottom: stands on the caret line's top",
       {500, 30, 2, 20}, {kMain}, kView, false, {}, 0,
       {true, {496, 50, 300, 60}, kIM}},
      {"near the right edge: ends at the visible frame's right edge",
       {1800, 500, 2, 20}, {kMain}, kView, false, {}, 0,
       {true, {1620, 438, 300, 60}, kIM}},
      {"wider than the visible frame: starts at its left edge",
       {500, 500, 2, 20}, {kMain}, {2000, 60}, false, {}, 0,
       {true, {50, 438, 2000, 60}, kIM}},
      {"left of the dock: pushed right to the visible frame",
       {10, 500, 2, 20}, {kMain}, kView, false, {}, 0,
       {true, {50, 438, 300, 60}, kIM}},
      {"in the panel: the window's top stays inside the visible frame",
       {500, 1060, 2, 20}, {kMain}, kView, false, {}, 0,
       {true, {496, 990, 300, 60}, kIM}},
      {"two screens, caret right of both: the nearer one",
       {3500, 500, 2, 20}, {kMain, kRight}, kView, false, {}, 0,
       {true, {2900, 438, 300, 60}, kIM}},
      {"two screens, caret below both: the nearer one",
       {2500, -300, 2, 20}, {kMain, kRight}, kView, false, {}, 0,
       {true, {2496, -2, 300, 60}, kIM}},
      {"two screens, caret on the second",
       {2000, 500, 2, 20}, {kMain, kRight}, kView, false, {}, 0,
       {true, {1996, 438, 300, 60}, kIM}},
      {"same line while shown: does not move sideways",
       {560, 500, 2, 20}, {kMain}, kView, true, {496, 438}, 0,
       {true, {496, 438, 300, 60}, kIM}},
      {"same line, grown past the edge: still clamped",
       {1700, 500, 2, 20}, {kMain}, kView, true, {1700, 438}, 0,
       {true, {1620, 438, 300, 60}, kIM}},
      {"new line while shown: follows the caret",
       {560, 400, 2, 20}, {kMain}, kView, true, {496, 438}, 0,
       {true, {556, 338, 300, 60}, kIM}},
      {"empty page: nothing moves or shows",
       {500, 500, 2, 20}, {kMain}, {0, 0}, true, {7, 8}, 0,
       {false, {}, kIM}},
      {"higher client level raises the window",
       {500, 500, 2, 20}, {kMain}, kView, false, {}, 2147483640,
       {true, {496, 438, 300, 60}, 2147483640}},
      {"lower client level changes nothing",
       {500, 500, 2, 20}, {kMain}, kView, false, {}, 1000,
       {true, {496, 438, 300, 60}, kIM}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ZVCandidatePlacementInput in;
    in.viewSize = c.view;
    in.anchor = {-4, -2};
    in.caretLine = c.caret;
    in.screens = c.screens;
    in.visible = c.visible;
    in.currentOrigin = c.origin;
    // Every case starts from the input-method level, so only a client level above it changes the
    // result: 2147483640 does, 1000 does not.
    in.currentLevel = kIM;
    in.clientLevel = c.clientLevel;
    const ZVCandidatePlacement got = ZVPlaceCandidatesWindow(in);
    EXPECT_EQ(got.show, c.want.show) << c.what;
    // The empty-page case expects no frame, so frames are compared only for shown cases, while the
    // level is checked for all of them.
    if (c.want.show) {
      // Printing the got corner shows a wrong clamp at once, e.g. 1620 expected where 1800 - 4 +
      // 300 = 2096 would pass the 1920 edge.
      EXPECT_EQ(got.frame, c.want.frame) << c.what << ": " << got.frame.x << "," << got.frame.y;
    }
    EXPECT_EQ(got.level, c.want.level) << c.what;
  }
}

// A client at 1000 gets one level above it, the largest int value stays as it is rather than
// overflowing, and both kFloating and 0 give kFloating.
TEST(ZVCandidatesWindowPlacementTest, LevelForAClient) {
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(2147483647), 2147483647);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(1000), 1001);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(JXWindowLevel::kFloating), JXWindowLevel::kFloating);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(0), JXWindowLevel::kFloating);
}

}  // namespace
