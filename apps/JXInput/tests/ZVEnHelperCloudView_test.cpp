// The English helper's cloud indicator: what each cloud status shows, the
// circle's timeline stepped on the manual scheduler (scale, breathing and
// the end notice), cancelling, and the two drawing conversions.
#include "apps/JXInput/EnHelper/ZVEnHelperCloudView.h"
#include "ZVEnHelperFakeSource.h"
#include "apps/JXInput/EnHelper/ZVCircleView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperDrawingCategories.h"
#include "platform/JXNotificationCenter.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScheduler.h"

#include <gtest/gtest.h>

namespace {

class EnCircleTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    m_observer = JXNotificationCenter::defaultCenter().addObserver(QLatin1String(kNotificationAnimationComplete),
                                                                   [this](const JXNotification&) { ++m_announced; });
    m_circle = std::make_unique<ZVCircleView>(JXRect{0, 0, 30, 30});
    // It starts shrunk, and says nothing about it.
    m_scheduler->advance(1);
  }
  void TearDown() override {
    m_circle.reset();
    JXNotificationCenter::defaultCenter().removeObserver(m_observer);
  }
  // Moves the clock to `t` seconds after `start`.
  void at(double t) { m_scheduler->advance(m_start + t - m_scheduler->now()); }

  JXScopedManualScheduler m_scheduler;
  std::unique_ptr<ZVCircleView> m_circle;
  int m_observer = 0;
  int m_announced = 0;
  double m_start = 1;
};

struct Step {
  double t;
  double scale;  // < 0: only between 0.01 and 1.2, moving
  bool breathing;
  int announced;
};

TEST(EnCircle, AnInRightAfterTheStartPlaysWhole) {
  jxqt::guiApp();
  JXScopedManualScheduler scheduler;
  int announced = 0;
  const int observer = JXNotificationCenter::defaultCenter().addObserver(QLatin1String(kNotificationAnimationComplete),
                                                                         [&](const JXNotification&) { ++announced; });
  ZVCircleView circle(JXRect{0, 0, 30, 30});
  circle.animationByType(QStringLiteral("In"));
  scheduler->advance(0.5);
  EXPECT_TRUE(circle.isTicking());
  EXPECT_TRUE(circle.hasInZoomOut());
  scheduler->advance(0.75);
  EXPECT_TRUE(circle.isBreathing());
  EXPECT_EQ(announced, 0);
  JXNotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(EnCircleTest, TheCircleStartsShrunkWithoutAnnouncing) {
  EXPECT_NEAR(m_circle->presentedScale(), 0.01, 1e-9);
  EXPECT_FALSE(m_circle->hasInZoomOut());
  EXPECT_FALSE(m_circle->isTicking());
  m_scheduler->advance(5);
  EXPECT_EQ(m_announced, 0);
  EXPECT_EQ(m_circle->innerRect(), (JXRect{2, 2, 22, 22}));
}

TEST_F(EnCircleTest, InGrowsSettlesAndBreathesThenOutSwellsShrinksAndAnnounces) {
  m_circle->animationByType(QStringLiteral("In"));
  EXPECT_TRUE(m_circle->queue().isEmpty()) << "an In leaves the queue when it starts";
  EXPECT_TRUE(m_circle->hasInZoomOut());
  EXPECT_TRUE(m_circle->isTicking());
  const Step grow[] = {
      {0.25, -1, false, 0}, {0.5, 1.2, false, 0}, {0.99, 1.2, false, 0}, {1.125, -1, false, 0}, {1.25, 1.0, true, 0},
  };
  bool outQueued = false;
  for (const Step& s : grow) {
    if (!outQueued && s.t > 0.9) {
      // The answer arrives before the first tick.
      at(0.9);
      m_circle->animationByType(QStringLiteral("Out"));
      outQueued = true;
    }
    at(s.t);
    if (s.scale < 0) {
      EXPECT_GT(m_circle->presentedScale(), 0.01) << s.t;
      EXPECT_LT(m_circle->presentedScale(), 1.2) << s.t;
    } else {
      EXPECT_NEAR(m_circle->presentedScale(), s.scale, 1e-6) << s.t;
    }
    EXPECT_EQ(m_circle->isBreathing(), s.breathing) << s.t;
  }
  // The breathing runs between 0.3 and 0.8.
  double low = 1, high = 0;
  for (int i = 0; i < 4; ++i) {
    at(1.26 + 0.01 * i);
    low = std::min(low, m_circle->presentedCloudOpacity());
    high = std::max(high, m_circle->presentedCloudOpacity());
  }
  EXPECT_GE(low, 0.3 - 1e-9);
  EXPECT_LE(high, 0.8 + 1e-9);

  // The tick at 1.0 played the "Out": at +0.3 the swell, from +0.5 the
  // shrink, then the tick stops, the queue empties, and 1 s later the end
  // is announced.
  at(1.29);
  EXPECT_NEAR(m_circle->presentedScale(), 1.0, 1e-6);
  at(1.5);
  EXPECT_GT(m_circle->presentedScale(), 1.15) << "swollen towards 1.2";
  EXPECT_EQ(m_circle->queue(), QVariantList{QStringLiteral("Out")});
  EXPECT_TRUE(m_circle->isTicking());
  at(1.75);
  EXPECT_LT(m_circle->presentedScale(), 1.15);
  at(2.0);
  EXPECT_NEAR(m_circle->presentedScale(), 0.01, 1e-6);
  EXPECT_FALSE(m_circle->isTicking());
  EXPECT_TRUE(m_circle->queue().isEmpty());
  EXPECT_FALSE(m_circle->hasInZoomOut());
  at(2.99);
  EXPECT_EQ(m_announced, 0);
  at(3.0);
  EXPECT_EQ(m_announced, 1);
  at(10);
  EXPECT_EQ(m_announced, 1);
  EXPECT_NEAR(m_circle->presentedScale(), 0.01, 1e-6);
}

TEST_F(EnCircleTest, ATickWithNothingQueuedReturnsTheCircleToFullSize) {
  m_circle->animationByType(QStringLiteral("In"));
  at(1.25);
  EXPECT_NEAR(m_circle->presentedScale(), 1.0, 1e-6);
  // A second "In" now does not replay the growth.
  m_circle->animationByType(QStringLiteral("In"));
  at(1.76);
  EXPECT_NEAR(m_circle->presentedScale(), 1.0, 1e-6);
  at(2.26);
  EXPECT_NEAR(m_circle->presentedScale(), 1.0, 1e-6) << "the typeless close keeps the size";
  EXPECT_FALSE(m_circle->isTicking());
  at(3.26);
  EXPECT_EQ(m_announced, 1);
}

TEST_F(EnCircleTest, CancellingDropsAPendingAnnouncementButNotOneStillToCome) {
  // The announcement already scheduled: cancelling removes it.
  m_circle->animationByType(QStringLiteral("In"));
  at(0.9);
  m_circle->animationByType(QStringLiteral("Out"));
  at(2.5);
  m_circle->cancelAnimation();
  EXPECT_FALSE(m_circle->isCloudAttached());
  EXPECT_FALSE(m_circle->isBreathing());
  EXPECT_FALSE(m_circle->cloudLayer()->hasRunningAnimations()) << "nothing ticks for a hidden window";
  at(5);
  EXPECT_EQ(m_announced, 0);

  // During the shrink: its end schedules the announcement afterwards. The
  // tick and the queue are left alone.
  m_start = m_scheduler->now();
  m_circle->animationByType(QStringLiteral("In"));
  at(0.9);
  m_circle->animationByType(QStringLiteral("Out"));
  at(1.7);
  m_circle->cancelAnimation();
  EXPECT_TRUE(m_circle->isTicking());
  EXPECT_EQ(m_circle->queue(), QVariantList{QStringLiteral("Out")});
  EXPECT_FALSE(m_circle->hasInZoomOut());
  at(3.0);
  EXPECT_EQ(m_announced, 1);

  // An "Out" after the timer stopped plays nothing until the next "In".
  m_start = m_scheduler->now();
  m_circle->animationByType(QStringLiteral("Out"));
  at(3);
  EXPECT_NEAR(m_circle->presentedScale(), 0.01, 1e-6);
  EXPECT_EQ(m_announced, 1);
}

class EnCloudViewTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(364, 133);
    m_view = new ZVEnHelperCloudView(m_parent.get());
    m_view->setDataSource(&m_source);
  }
  JXScopedManualScheduler m_scheduler;
  ZVEnFakeSource m_source;
  std::unique_ptr<QWidget> m_parent;
  ZVEnHelperCloudView* m_view = nullptr;
};

TEST_F(EnCloudViewTest, EachStatusShowsItsPart) {
  m_source.cloud = 0;
  EXPECT_FALSE(m_view->updateView());
  EXPECT_EQ(m_view->logout(), JXRect{});

  // 10 without play: the still circle, nothing queued.
  m_source.cloud = 10;
  m_source.play = false;
  EXPECT_TRUE(m_view->updateView());
  EXPECT_EQ(m_view->logout(), (JXRect{0, 0, 30, 30}));
  EXPECT_FALSE(m_view->animationView()->isHidden());
  EXPECT_TRUE(m_view->imageView()->isHidden());
  EXPECT_FALSE(m_view->animationView()->isTicking());
  EXPECT_FALSE(m_view->animationView()->hasInZoomOut());

  // 10 with play: "In".
  m_source.play = true;
  EXPECT_TRUE(m_view->updateView());
  EXPECT_TRUE(m_view->animationView()->hasInZoomOut());

  // 20 without play: the result image at once, 88 x 60, its top-right
  // corner where the view's was.
  m_view->setFrame({334, 103, 30, 30});
  m_source.cloud = 20;
  m_source.play = false;
  EXPECT_TRUE(m_view->updateView());
  EXPECT_EQ(m_view->logout(), (JXRect{276, 73, 88, 60}));
  EXPECT_TRUE(m_view->animationView()->isHidden());
  EXPECT_FALSE(m_view->imageView()->isHidden());
  EXPECT_EQ(m_view->geometry(), QRect(276, 0, 88, 60));

  // 20 with play: "Out" queued behind the circle; the end notice brings
  // the image.
  m_source.cloud = 10;
  m_source.play = true;
  m_view->updateView();
  m_source.cloud = 20;
  m_view->updateView();
  EXPECT_FALSE(m_view->animationView()->isHidden());
  EXPECT_EQ(m_view->animationView()->queue().last(), QVariant(QStringLiteral("Out")));
  m_scheduler->advance(5);
  EXPECT_FALSE(m_view->imageView()->isHidden());
  EXPECT_EQ(m_view->logout().size(), (JXSize{88, 60}));
}

TEST(EnDrawingCategories, PathsCloseTheirLastSubpathAndColoursRoundTrip) {
  ZVBezierPath open;
  open.moveTo({0, 0});
  open.lineTo({10, 0});
  open.lineTo({10, 10});
  const std::optional<QPainterPath> closed = open.newQuartzPath();
  ASSERT_TRUE(closed);
  const QPainterPath::Element last = closed->elementAt(closed->elementCount() - 1);
  EXPECT_EQ(QPointF(last.x, last.y), QPointF(0, 0)) << "closed back to the start";

  // A path closed and then moved on, with no more drawing, is left as is;
  // a second subpath left open is closed.
  ZVBezierPath two;
  two.moveTo({0, 0});
  two.lineTo({5, 0});
  two.closePath();
  two.moveTo({20, 20});
  two.curveTo({30, 20}, {22, 25}, {28, 25});
  const QPainterPath p = *two.newQuartzPath();
  const QPainterPath::Element end = p.elementAt(p.elementCount() - 1);
  EXPECT_EQ(QPointF(end.x, end.y), QPointF(20, 20));

  EXPECT_FALSE(ZVBezierPath().newQuartzPath().has_value());

  // Radii of the width make the circle of the inner rectangle.
  const QPainterPath round = *ZVBezierPath::roundedRect({2, 2, 22, 22}, 22, 22).newQuartzPath();
  EXPECT_NEAR(round.boundingRect().width(), 22, 1e-6);
  EXPECT_TRUE(round.contains(QPointF(13, 13)));
  EXPECT_FALSE(round.contains(QPointF(3, 3)));
  EXPECT_TRUE(round.contains(QPointF(13, 2.5)));

  for (const QColor& c : {QColor(Qt::white), QColor(Qt::lightGray), QColor(237, 101, 11, 128)})
    EXPECT_EQ(ZVColorCategory::colorWithCGColor(ZVColorCategory::CGColor(c)), c);
  EXPECT_FALSE(ZVColorCategory::colorWithCGColor(std::nullopt).isValid());
  EXPECT_EQ(ZVColorCategory::colorWithCGColor(ZVColorCategory::CGColor(QColor::fromHsv(0, 255, 255))),
            QColor(255, 0, 0));
}

}  // namespace
