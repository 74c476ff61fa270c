// The candidate window: placement at the caret over described screens, and
// the real window drawn after a composition, read back from a grab.
#include "apps/JXInput/windows/ZVCandidatesWindow.h"

#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVCommitText.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/tests/JXInputTestClient.h"
#include "apps/JXInput/windows/CandidatesWindow.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/candidate/tests/JXCandidateViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One 1920 x 1080 screen with a 30-point panel on top and a 50-point dock
// on the left; a second 1280 x 1024 screen on its right.
const JXScreenInfo kMain{{0, 0, 1920, 1080}, {50, 0, 1870, 1050}, 1};
const JXScreenInfo kRight{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}, 1};

TEST(ZVCandidatesWindowPlacementTest, TableOverDescribedScreens) {
  struct Case {
    const char* what;
    JXRect caret;
    std::vector<JXScreenInfo> screens;
    JXSize view;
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
    in.currentLevel = kIM;
    in.clientLevel = c.clientLevel;
    const ZVCandidatePlacement got = ZVPlaceCandidatesWindow(in);
    EXPECT_EQ(got.show, c.want.show) << c.what;
    if (c.want.show) {
      EXPECT_EQ(got.frame, c.want.frame) << c.what << ": " << got.frame.x << "," << got.frame.y;
    }
    EXPECT_EQ(got.level, c.want.level) << c.what;
  }
}

TEST(ZVCandidatesWindowPlacementTest, AViewSizeIsHeldToTheLargestWindow) {
  // A skin's margin of 100000 once asked for a 300151 x 200103 window; NaN
  // and negative sizes ask for none.
  const struct {
    JXSize view;
    bool show;
    double width, height;
  } cases[] = {
      {{300151, 200103}, true, 8192, 8192},
      {{9151, 60}, true, 8192, 60},
      {{8192, 8192}, true, 8192, 8192},
      {{std::nan(""), -5}, false, 0, 0},
  };
  for (const auto& c : cases) {
    ZVCandidatePlacementInput in;
    in.viewSize = c.view;
    in.caretLine = {500, 500, 2, 20};
    in.screens = {kMain};
    const ZVCandidatePlacement got = ZVPlaceCandidatesWindow(in);
    EXPECT_EQ(got.show, c.show) << c.view.width;
    if (!c.show) continue;
    EXPECT_EQ(got.frame.width, c.width);
    EXPECT_EQ(got.frame.height, c.height);
  }
}

TEST(ZVCandidatesWindowPlacementTest, LevelForAClient) {
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(2147483647), 2147483647);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(1000), 1001);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(JXWindowLevel::kFloating), JXWindowLevel::kFloating);
  EXPECT_EQ(ZVCandidatesWindow::levelForClient(0), JXWindowLevel::kFloating);
}

// The real window after a composition, grabbed offscreen, in each look.
class CandidatesWindowRenderTest : public JXInputSessionTest {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    ASSERT_NO_FATAL_FAILURE(start("render"));
    ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
    m_window = CandidatesWindow::sharedCandidatesWindow().candidatesWindow();
    ASSERT_NE(m_window, nullptr);
  }
  // The window is the process's: it is left hidden, with the white look,
  // as the next test expects to find it.
  void TearDown() override {
    ZVEngineSetCurSkinPath(QLatin1String(JXIMCandidateView::kWhiteSkinID));
    if (client) client->escape();
    if (m_window != nullptr) m_window->hide();
  }

  // Chooses the skin as the preferences program does, then types n i h a o.
  QImage typeWithSkin(const QString& skinID) {
    ZVEngineSetCurSkinPath(skinID);
    CandidatesWindow::sharedCandidatesWindow().checkCurrentSkin();
    client->escape();
    if (!client->type("nihao") || !m_window->isOrderedFront()) return {};
    return m_window->grab().toImage();
  }

  ZVCandidatesWindow* m_window = nullptr;
};

using jxviewtest::at;
using jxviewtest::rgb;

TEST_F(CandidatesWindowRenderTest, BuiltInLooksFillTheOutlineAndColourTheHighlight) {
  struct Case {
    const char* id;
    QColor fill;
  };
  for (const Case& c : {Case{JXIMCandidateView::kWhiteSkinID, rgb(245, 245, 245)},
                        Case{JXIMCandidateView::kBlackSkinID, rgb(68, 68, 68)}}) {
    SCOPED_TRACE(c.id);
    const QImage image = typeWithSkin(QLatin1String(c.id));
    ASSERT_FALSE(image.isNull());
    const JXAdaptCandidatesView& view = m_window->contentView();
    EXPECT_EQ(image.size(), view.size());
    // Inside the inner outline, below the candidates; outside the rounded
    // corner nothing is drawn.
    EXPECT_TRUE(jxdrawtest::near(at(image, image.width() / 2.0, 15), c.fill))
        << at(image, image.width() / 2.0, 15).name().toStdString();
    EXPECT_EQ(at(image, 0, image.height() - 1).alpha(), 0);
    if (QLatin1String(c.id) == QLatin1String(JXIMCandidateView::kWhiteSkinID)) {
      // The highlighted (first) candidate's label in the highlight colour.
      const auto isHot = [](const QColor& p) { return jxdrawtest::near(p, rgb(0, 85, 226), 24); };
      EXPECT_GT(jxviewtest::countIn(image, view.candidateFrames().at(0), isHot), 10);
      EXPECT_EQ(jxviewtest::countIn(image, view.candidateFrames().at(1), isHot), 0);
    }
  }
}

TEST_F(CandidatesWindowRenderTest, InstalledSkinShowsItsCornersAndPageButtonStates) {
  const sknkit::KitSkin& kit = sknkit::GoodSkin();
  ASSERT_TRUE(jxviewtest::installSkin(QStringLiteral("good"), kit));
  const QImage image = typeWithSkin(QStringLiteral("good"));
  ASSERT_FALSE(image.isNull());
  const double W = image.width(), H = image.height();
  const auto& c = kit.dialog.backgroundParts.colours;
  EXPECT_EQ(at(image, 1, H - 1), rgb(c[0]));
  EXPECT_EQ(at(image, W - 1, H - 1), rgb(c[2]));
  EXPECT_EQ(at(image, 1, 1), rgb(c[6]));
  EXPECT_EQ(at(image, W - 1, 1), rgb(c[8]));
  // The first page: page up disabled (fourth state), page down enabled.
  const JXAdaptCandidatesView& view = m_window->contentView();
  const JXRect up = view.pageUpBtnRect(), down = view.pageDownBtnRect();
  // (Candidate text may cross the buttons: count their pixels by state.)
  const auto count = [&](const JXRect& r, const sknkit::Rgba& state) {
    return jxviewtest::countIn(image, r, [&](const QColor& p) { return p == rgb(state); });
  };
  EXPECT_GT(count(up, kit.pageUp.states[3]), 40);
  EXPECT_EQ(count(up, kit.pageUp.states[0]), 0);
  EXPECT_GT(count(down, kit.pageDown.states[0]), 40);
  EXPECT_EQ(count(down, kit.pageDown.states[3]), 0);
}

TEST_F(CandidatesWindowRenderTest, FontAndSkinChangesShowNoHiddenWindow) {
  CandidatesWindow& facade = CandidatesWindow::sharedCandidatesWindow();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(21);
  facade.checkCurrentSkin();
  EXPECT_FALSE(m_window->isOrderedFront());
  facade.setCurrentFont(font);
  EXPECT_FALSE(m_window->isOrderedFront());
  EXPECT_EQ(facade.currentFont().pointSize(), 21);
  // The next composition is drawn with it.
  ASSERT_TRUE(client->type("nihao"));
  ASSERT_TRUE(m_window->isOrderedFront());
  EXPECT_EQ(m_window->contentView().candFont().pointSize(), 21);
  const QSize before = m_window->size();
  // A change while shown redraws at once.
  font.setPointSize(28);
  facade.setCurrentFont(font);
  EXPECT_TRUE(m_window->isOrderedFront());
  EXPECT_GT(m_window->width(), before.width());
}

TEST_F(CandidatesWindowRenderTest, WithoutCompositingTheWindowIsClippedToTheLooksOutline) {
  JXOverlayWindow::setCompositingForTesting(0);
  ASSERT_FALSE(typeWithSkin(QLatin1String(JXIMCandidateView::kWhiteSkinID)).isNull());
  const QRect all = m_window->rect();
  EXPECT_TRUE(m_window->isMasked());
  EXPECT_TRUE(m_window->mask().contains(all.center()));
  EXPECT_FALSE(m_window->mask().contains(all.topLeft()));  // the rounded corner
  // An installed skin draws its whole rectangle.
  ASSERT_TRUE(jxviewtest::installSkin(QStringLiteral("good"), sknkit::GoodSkin()));
  ASSERT_FALSE(typeWithSkin(QStringLiteral("good")).isNull());
  EXPECT_TRUE(m_window->mask().contains(m_window->rect().topLeft()));
  JXOverlayWindow::setCompositingForTesting(-1);
}

TEST_F(CandidatesWindowRenderTest, EngineKeepsTheUsersCandidateFont) {
  ZVPyConversionEngine& engine = *ConversionEngine::sharedConversionEngine().currentEngine();
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPointSizeF(18.5);
  engine.setCurrentFont(font);
  ASSERT_TRUE(engine.currentFont().has_value());
  EXPECT_EQ(engine.currentFont()->family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(engine.currentFont()->pointSize(), 18);  // the engine keeps whole points
  engine.setCurrentFont(std::nullopt);
  EXPECT_FALSE(engine.currentFont().has_value());  // the dynamic font
}

}  // namespace
