// The in-app notices: the centre's delivery, stacking and one-second check,
// its styling by a skin, the notices' animations and button actions, the
// facade and the listener's requests, and the views, offscreen with the
// main loop's scheduler stepped by hand. A recording opener and update
// launcher stand in for the desktop.
#include "apps/JXInput/windows/ZVUserNotification.h"
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/services/ZVNotificationListener.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/windows/ZVNotiViews.h"
#include "apps/JXInput/windows/ZVNotification.h"
#include "apps/JXInput/windows/ZVStrView.h"
#include "apps/JXInput/windows/ZVUserNotificationCenter.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/draw/JXImages.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/ZVSkinLoader.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"
#include "ui/skin/data/tests/ZVMacSkinFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The screen every notice is built for and the default centre spans; the centre's window takes its
// right half, 500 by 800, as the first centre test checks.
constexpr JXSize kScreen{1000, 800};

// One recorded call of the update launcher, kept so tests can compare the path, mode and version a
// button handed over.
struct LaunchCall {
  std::optional<QString> path;  // absent: no path handed over
  QString mode;
  QString version;
};

// Installs a recording opener and update launcher for each test and holds the hand-stepped
// scheduler, so animations and the centre's checks advance only when a test calls
// m_clock->advance. Times in the tests count from zero at SetUp: a notice shown after advance(1)
// has the date 1.0.
class NoticeTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    // Every target a button action opens lands in m_opened, so a test can check exactly which
    // targets were opened, and none reach the desktop.
    ZVUserNotification::setOpener([this](const QString& target) { m_opened.push_back(target); });
    // A null path pointer is stored as nullopt, which keeps "no path" apart from an empty path:
    // the mode-only update case expects nullopt, the case with an empty open factor expects an
    // empty string.
    ZVUserNotification::setUpdateLauncher([this](const QString* path, const QString& mode, const QString& version) {
      m_launched.push_back({path ? std::optional<QString>(*path) : std::nullopt, mode, version});
    });
  }
  // Both hooks capture this, so they are cleared before the fixture goes; a later test or fixture
  // would otherwise call into freed vectors.
  void TearDown() override {
    ZVUserNotification::setOpener(nullptr);
    ZVUserNotification::setUpdateLauncher(nullptr);
  }

  // Builds a notice for kScreen through the facade. The tests use type 1 for banners, 2 for alerts
  // and 3 for growl notices; b1 feeds the other button and b2 the action button.
  static std::shared_ptr<ZVUserNotification> make(int type, const QString& title = QStringLiteral("标题"),
                                                  const QString& sub = QStringLiteral("副标题"),
                                                  const QVariantMap& b1 = {}, const QVariantMap& b2 = {}) {
    return ZVNotification::buildNotification(title, sub, b1, b2, type, kScreen);
  }

  // The action type and the additional information are inserted only when given, so a button made
  // without them lacks those keys altogether, which the cases with an invalid action rely on.
  static QVariantMap button(const QString& title, const QVariant& action = {}, const QVariantMap& info = {}) {
    QVariantMap b{{QLatin1String(kNotifyButtonTitle), title}};
    if (action.isValid()) b.insert(QLatin1String(kNotifyButtonActionType), action);
    if (!info.isEmpty()) b.insert(QLatin1String(kZVNotifyButtonAdditionalInformation), info);
    return b;
  }

  // Scoped: while the fixture lives, the main loop's scheduler is stepped only by advance, so
  // every time in a test is exact.
  JXScopedManualScheduler m_clock;
  std::vector<QString> m_opened;
  std::vector<LaunchCall> m_launched;
};

// Each test gets a fresh centre over a 1000 by 800 screen, made after the base SetUp so the hooks
// and the clock already exist when it is built.
class CenterTest : public NoticeTest {
 protected:
  void SetUp() override {
    NoticeTest::SetUp();
    m_center = std::make_unique<ZVUserNotificationCenter>(JXRect{0, 0, kScreen.width, kScreen.height});
  }
  // The centre is destroyed before the hooks are cleared, the reverse of SetUp's order.
  void TearDown() override {
    m_center.reset();
    NoticeTest::TearDown();
  }
  // Counts delivered notices that are shown; a notice can stay in the list while hidden, until a
  // later check removes it.
  int visibleCount() const {
    int n = 0;
    for (const auto& d : m_center->deliveredNotifications()) n += d->isVisible() ? 1 : 0;
    return n;
  }
  // The show view's rectangle in the centre's window (Qt, top left).
  QRect shownRect(const ZVUserNotification& n) const {
    return QRect(n.showView()->mapTo(m_center->showWindow(), QPoint(0, 0)), n.showView()->size());
  }
  // Tests that need another screen assign a new centre here, which destroys the previous one and
  // its notices.
  std::unique_ptr<ZVUserNotificationCenter> m_center;
};

// ---------------------------------------------------------------------------
// The centre

TEST_F(CenterTest, WindowCoversTheRightHalfAtTheScreenSaverLevel) {
  // JX frames are x, y, width, height: x 500 with width 500 is the right half of the 1000-point
  // screen, at full height.
  EXPECT_EQ(m_center->showWindow()->frame(), (JXRect{500, 0, 500, 800}));
  EXPECT_EQ(m_center->showWindow()->level(), JXWindowLevel::kScreenSaver);
  // The window stays hidden until the first notice is delivered.
  EXPECT_FALSE(m_center->showWindow()->isVisible());
  // Shown, it never takes the keyboard focus from the client.
  m_center->deliverNotification(make(2));
  EXPECT_TRUE(m_center->showWindow()->isVisible());
  EXPECT_TRUE(m_center->showWindow()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(m_center->showWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
  // Showing the window must not make it the application's active window.
  EXPECT_NE(QApplication::activeWindow(), m_center->showWindow());
}

// A banner delivered while another is shown replaces it with no animation, and it leaves at the
// first one-second check that finds five seconds gone since it was shown.
TEST_F(CenterTest, SecondBannerReplacesTheFirstAtOnceAndLeavesFiveSecondsLater) {
  auto first = make(1, QStringLiteral("一"));
  m_center->deliverNotification(first);
  EXPECT_TRUE(first->isAnimating());  // slides in
  EXPECT_TRUE(m_center->showWindow()->isVisible());
  EXPECT_TRUE(m_center->isTimerRunning());
  // After one second the first banner's slide is over and it is shown at rest.
  m_clock->advance(1);
  ASSERT_TRUE(first->isVisible());
  ASSERT_FALSE(first->isAnimating());

  auto second = make(1, QStringLiteral("二"));
  m_center->deliverNotification(second);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(first->animationView(), nullptr);  // gone at once, not faded
  EXPECT_EQ(m_center->deliveredNotifications().size(), 1u);
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(second->isAnimating());  // shown in place without animation
  // The date is the clock's time when the second banner appeared, 1.0, since it was shown at once;
  // its five seconds run to 6.0.
  ASSERT_TRUE(second->finishAniDate());
  EXPECT_DOUBLE_EQ(*second->finishAniDate(), 1.0);
  // 22 points from the window's top is where the first notice stands, the same as in the stacking
  // test.
  EXPECT_EQ(shownRect(*second).topLeft().y(), 22);

  m_clock->advance(4.5);  // 5.5
  EXPECT_TRUE(second->isVisible());
  m_clock->advance(1);  // the check at 6 finds its five seconds over
  EXPECT_FALSE(second->isVisible());
  m_clock->advance(1);  // 7.5: removed from the list by the check at 7
  EXPECT_TRUE(m_center->deliveredNotifications().empty());
  // The timer outlives the last notice by one tick: only a check that finds the list already empty
  // stops it.
  EXPECT_TRUE(m_center->isTimerRunning());
  m_clock->advance(1);  // the next check stops the timer and closes the window
  EXPECT_FALSE(m_center->isTimerRunning());
  EXPECT_FALSE(m_center->showWindow()->isVisible());
}

// An alert equal to one already shown is not added. Title, subtitle and action button title are
// compared after trimming white space, so the padded first case is still a duplicate, while any
// real difference, including a missing action button, gives two alerts.
TEST_F(CenterTest, EqualVisibleAlertsShowOnce) {
  struct Case {
    QString title, sub, action;
    std::size_t delivered;
  };
  const Case cases[] = {
      {QStringLiteral("  更新  "), QStringLiteral("\t新版本 "), QStringLiteral(" 查看"), 1},
      {QStringLiteral("更新"), QStringLiteral("新版本"), QStringLiteral("查看"), 1},
      {QStringLiteral("更新"), QStringLiteral("另一个"), QStringLiteral("查看"), 2},
      {QStringLiteral("更新"), QStringLiteral("新版本"), QStringLiteral("安装"), 2},
      {QStringLiteral("更新"), QStringLiteral("新版本"), QString(), 2},  // no action button vs. one
  };
  // Each case starts from a new centre, so alerts from earlier cases cannot count as duplicates.
  for (const Case& c : cases) {
    SCOPED_TRACE((c.title + c.sub + c.action).toStdString());
    m_center = std::make_unique<ZVUserNotificationCenter>(JXRect{0, 0, kScreen.width, kScreen.height});
    m_center->deliverNotification(make(2, QStringLiteral("更新"), QStringLiteral("新版本"),
                                       button(QStringLiteral("关闭")), button(QStringLiteral("查看"))));
    QVariantMap action;
    // A null action text leaves the second map empty, so that alert has no action button at all.
    if (!c.action.isNull()) action = button(c.action);
    m_center->deliverNotification(make(2, c.title, c.sub, button(QStringLiteral("关闭")), action));
    EXPECT_EQ(m_center->deliveredNotifications().size(), c.delivered);
    EXPECT_EQ(visibleCount(), static_cast<int>(c.delivered));
  }
  // Two null strings compare equal, but a null and an empty string do not.
  EXPECT_TRUE(ZVUserNotificationCenter::stringIsEqual(QString(), QString()));
  EXPECT_FALSE(ZVUserNotificationCenter::stringIsEqual(QString(), QStringLiteral("")));
}

// An alert does not replace banners at once the way a banner does: shown banners are hidden and
// leave with their own slide out.
TEST_F(CenterTest, AlertMakesVisibleBannersLeave) {
  auto banner = make(1);
  m_center->deliverNotification(banner);
  m_clock->advance(1);
  auto alert = make(2, QStringLiteral("提醒"));
  m_center->deliverNotification(alert);
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(banner->isAnimating());  // with its own slide out
  EXPECT_TRUE(alert->isVisible());
  // Three seconds cover the banner's exit and the check that removes it, leaving only the alert in
  // the list.
  m_clock->advance(3);
  EXPECT_EQ(m_center->deliveredNotifications().size(), 1u);
  EXPECT_EQ(banner->animationView(), nullptr);
}

// Alerts stack, newest at the top; at most ten are shown, and any older ones are hidden and then
// removed.
TEST_F(CenterTest, TwelveAlertsStackTenNewestFirstAndTheTwoOldestLeave) {
  // A screen tall enough for ten alerts.
  m_center = std::make_unique<ZVUserNotificationCenter>(JXRect{0, 0, kScreen.width, 1400});
  std::vector<std::shared_ptr<ZVUserNotification>> alerts;
  for (int i = 0; i < 12; ++i) {
    alerts.push_back(make(2, QStringLiteral("提醒 %1").arg(i)));
    m_center->deliverNotification(alerts.back());
  }
  m_clock->advance(3);  // entrances and the moves that follow them are over
  // The two oldest have no slot among the ten.
  EXPECT_FALSE(alerts[0]->isVisible());
  EXPECT_FALSE(alerts[1]->isVisible());
  EXPECT_EQ(visibleCount(), 10);
  const int windowWidth = m_center->showWindow()->width();
  const QRect newest = shownRect(*alerts[11]);
  // The newest stands 22 points below the window's top, and its right edge is 12 points in from
  // the window's right edge.
  EXPECT_EQ(newest.top(), 22);
  EXPECT_EQ(newest.left() + newest.width(), windowWidth - 12);
  // Each older alert sits right under the next newer one with a 6-point gap, all sharing the
  // newest one's left edge.
  for (int i = 10; i >= 2; --i) {
    SCOPED_TRACE(i);
    const QRect newer = shownRect(*alerts[i + 1]);
    const QRect older = shownRect(*alerts[i]);
    EXPECT_EQ(older.top(), newer.top() + newer.height() + 6);
    EXPECT_EQ(older.left(), newer.left());
  }
  // Two more seconds let the checks remove the two hidden alerts, leaving ten in the list.
  m_clock->advance(2);
  EXPECT_EQ(m_center->deliveredNotifications().size(), 10u);
}

// Ten alerts on an 800-point screen: as many as the screen holds stay,
// newest first, every one wholly on it; the older ones leave.
TEST_F(CenterTest, StackedAlertsStayOnTheScreen) {
  std::vector<std::shared_ptr<ZVUserNotification>> alerts;
  for (int i = 0; i < 10; ++i) {
    alerts.push_back(make(2, QStringLiteral("提醒 %1").arg(i)));
    m_center->deliverNotification(alerts.back());
  }
  // Three seconds settle every entrance and the moves after them, as in the test above.
  m_clock->advance(3);
  const QRect screen = m_center->showWindow()->rect();
  ASSERT_EQ(screen.height(), 800);
  int shown = 0;
  for (const auto& a : alerts) {
    if (!a->isVisible()) continue;
    ++shown;
    // contains here means the whole rectangle lies inside the window.
    EXPECT_TRUE(screen.contains(shownRect(*a))) << a->title.toStdString();
  }
  // The newest alert's height stands for all of them; the titles differ only in one digit.
  const int height = shownRect(*alerts[9]).height();
  ASSERT_GT(height, 0);
  // 22 points above the first, then one notice and a 6-point gap each.
  const int fits = std::min(10, 1 + (800 - 22 - height) / (height + 6));
  // With ten or more fitting, the screen limit would not be tested at all.
  EXPECT_LT(fits, 10) << "the case needs a screen that holds fewer than ten";
  EXPECT_EQ(shown, fits);
  // Those that stay are the newest ones, indices 9 down to 10 - fits.
  for (int i = 9; i > 9 - fits; --i) EXPECT_TRUE(alerts[i]->isVisible()) << i;
  m_clock->advance(2);
  // After two more seconds the hidden older alerts have been removed from the list.
  EXPECT_EQ(m_center->deliveredNotifications().size(), static_cast<size_t>(fits));
}

// An alert has no time limit: after 100 seconds it is still shown. A button click is ignored while
// another notice is animating and works once the animation is over.
TEST_F(CenterTest, AlertStaysUntilAButtonIsClickedAndClicksWaitForAnimations) {
  // A web link, the only kind of target the opener is given, as the button action cases show.
  QVariantMap info{{QLatin1String(kZVNotifyButtonActionOpenFactor), QStringLiteral("https://example.org/news")}};
  // Passed as b1, this becomes the other button, with action 1, which opens the target.
  auto alert = make(2, QStringLiteral("消息"), QStringLiteral("详情"), button(QStringLiteral("打开"), 1, info));
  m_center->deliverNotification(alert);
  m_clock->advance(100);
  ASSERT_TRUE(alert->isVisible());
  ASSERT_NE(alert->alertView(), nullptr);

  m_center->deliverNotification(make(1));  // a banner slides in
  // The banner's slide in is still running, so this click is ignored: the alert stays and nothing
  // is opened.
  alert->alertView()->otherButton()->click();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(m_opened.empty());

  // After one second the banner's slide is over, and the same click now hides the alert and opens
  // the link.
  m_clock->advance(1);
  alert->alertView()->otherButton()->click();
  EXPECT_FALSE(alert->isVisible());
  // The other button reports index 2, and any click by index 1 or 2 sets activation type 2.
  EXPECT_EQ(alert->activationType(), 2);
  EXPECT_EQ(m_opened, std::vector<QString>{QStringLiteral("https://example.org/news")});
}

// A growl notice enters at once, leaves at the first check at least two seconds after it entered,
// and stays drawn above notices delivered after it.
TEST_F(CenterTest, GrowlNoticeLeavesTwoSecondsAfterEnteringAndStaysInFront) {
  auto alert = make(2);
  m_center->deliverNotification(alert);
  m_clock->advance(0.5);
  auto growl = make(3);
  m_center->deliverNotification(growl);
  // buildNotification gives a growl notice its own title, not the one passed to make.
  EXPECT_EQ(growl->title, QStringLiteral("中文"));
  EXPECT_FALSE(growl->isAnimating());  // enters without animation
  ASSERT_TRUE(growl->finishAniDate());
  auto later = make(2, QStringLiteral("另一个"));
  m_center->deliverNotification(later);
  // Among Qt siblings a later child is painted on top, so the growl view coming after the later
  // alert's view keeps it in front.
  const QObjectList& children = m_center->showWindow()->children();
  EXPECT_GT(children.indexOf(growl->animationView()), children.indexOf(later->animationView()));
  // Checks run at whole seconds: the growl notice entered at 0.5, so at 2.0 only 1.5 seconds have
  // passed, and the check at 3 finds 2.5.
  m_clock->advance(1.5);  // 2.0: 1.5 s after entering
  EXPECT_TRUE(growl->isVisible());
  m_clock->advance(1);  // the check at 3
  EXPECT_FALSE(growl->isVisible());
}

// The window's mask covers only where notices are drawn, so clicks elsewhere reach whatever lies
// beneath the window.
TEST_F(CenterTest, ClicksPassThroughWhereNoNoticeIsDrawn) {
  auto alert = make(2);
  m_center->deliverNotification(alert);
  m_clock->advance(2);
  const QRegion mask = m_center->showWindow()->mask();
  const QRect shown = shownRect(*alert);
  EXPECT_TRUE(mask.contains(shown.center()));
  // Bottom left of the window, far from the alert at the top right.
  EXPECT_FALSE(mask.contains(QPoint(10, 700)));
  alert->alertView()->otherButton()->click();
  m_clock->advance(3);  // faded out, removed
  // Once the alert is gone, its area is dropped from the mask as well.
  EXPECT_FALSE(m_center->showWindow()->mask().contains(shown.center()));
}

// Null title and subtitle still give a banner, with a view whose title is null.
TEST_F(CenterTest, EmptyTitleAndSubtitleStillShowABanner) {
  auto banner = make(1, QString(), QString());
  m_center->deliverNotification(banner);
  m_clock->advance(1);
  EXPECT_TRUE(banner->isVisible());
  ASSERT_NE(banner->bannerView(), nullptr);
  EXPECT_EQ(banner->bannerView()->title(), QString());
}

// The colour at (x, y) of `image` with the origin at the bottom left.
QColor pixelYUp(const QImage& image, double x, double y) {
  // JX rectangles such as bgImgRec count y upwards from the bottom while image rows count down
  // from the top; in a 100-row image, y 0 is row 99.
  return image.pixelColor(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
}

// Loading a Mac skin hands its notification nodes and source loader to the centre, which then
// styles banners and growl notices from them; loading a PC skin takes them away again.
TEST_F(CenterTest, AMacSkinStylesBannersAndGrowlNoticesUntilAPcSkinComes) {
  // The fixture's banner comes and goes with the skin's fades (201, 202);
  // its growl node 0 names number 1, which skins have no animation for.
  QVariantMap description = jxskinfixture::MacSkinDescription();
  // The description is copied out, changed and written back, because value() returns maps by
  // value.
  QVariantMap notes = description.value(QStringLiteral("NotificationInfo")).toMap();
  QVariantMap bannerNode = notes.value(QStringLiteral("BannerNotif")).toMap();
  bannerNode.insert(QStringLiteral("AnimIn"), qint64(201));
  bannerNode.insert(QStringLiteral("AnimOut"), qint64(202));
  notes.insert(QStringLiteral("BannerNotif"), bannerNode);
  description.insert(QStringLiteral("NotificationInfo"), notes);
  QTemporaryDir dir;
  // An empty result is taken as a failure to write the skin.
  ASSERT_FALSE(jxskinfixture::WriteMacSkin(dir.filePath(QStringLiteral("mac")), description).isEmpty());

  // The default loader is shared by the whole process, so its notification view is put back by
  // Restore's destructor even when an ASSERT ends the test early.
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  ZVNotifViewProtocol* const previous = loader.notifView();
  // With the centre as its notification view, the loader hands a loaded skin's notification data
  // to the centre.
  loader.setNotifView(m_center.get());
  struct Restore {
    ZVSkinLoader& loader;
    ZVNotifViewProtocol* view;
    ~Restore() { loader.setNotifView(view); }
  } restore{loader, previous};
  ZVSkinError error;
  ASSERT_TRUE(loader.loadSkinAtPath(dir.filePath(QStringLiteral("mac")), &error, false))
      << error.reason().toStdString();
  ASSERT_NE(m_center->sourceLoader(), nullptr);

  auto banner = make(1, QStringLiteral("标题"), QStringLiteral("副标题"));
  m_center->deliverNotification(banner);
  // hasNewData marks a notice that took its looks and numbers from a skin node.
  EXPECT_TRUE(banner->hasNewData);
  EXPECT_EQ(banner->sourceLoader, m_center->sourceLoader());
  EXPECT_EQ(banner->bgImgName, QStringLiteral("banner.png"));
  EXPECT_EQ(banner->titlePos, (JXPoint{12, 30}));
  EXPECT_EQ(banner->subTitlePos, (JXPoint{12, 8}));
  ASSERT_NE(banner->bannerView(), nullptr);
  EXPECT_EQ(banner->bannerView()->titleAttrDict().color.rgba(), QColor(255, 255, 255).rgba());
  EXPECT_EQ(banner->bannerView()->titlePos(), (JXPoint{12, 30}));
  const JXRect r = banner->bannerView()->bgImgRec();
  // The picture's rectangle sits at the usual 14 and 19 point margins, with the skin picture's 100
  // by 30 size.
  EXPECT_EQ(r, (JXRect{14, 19, 100, 30}));  // the skin's picture, not the built-in one
  EXPECT_TRUE(banner->isAnimating());       // the skin's fade in
  m_clock->advance(1);
  ASSERT_FALSE(banner->isAnimating());
  ASSERT_TRUE(banner->isVisible());
  // The skin's dark picture at its right end, away from the texts.
  const QColor inside = pixelYUp(banner->bannerView()->grab().toImage(), r.x + r.width - 4, r.y + 4);
  EXPECT_LT(inside.red(), 60);
  EXPECT_GE(inside.alpha(), 220);
  m_clock->advance(5.5);  // the check at 6 lets it leave with the skin's fade out
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(banner->isAnimating());
  m_clock->advance(1);
  EXPECT_EQ(banner->animationView(), nullptr);

  // A growl notice takes the looks of the skin's node for state 0.
  auto growl = make(3);
  m_center->deliverNotification(growl);
  EXPECT_TRUE(growl->hasNewData);
  EXPECT_EQ(growl->bgImgName, QStringLiteral("growl_0.png"));
  EXPECT_EQ(growl->titlePos, (JXPoint{30, 12}));
  EXPECT_FALSE(growl->hiddenTitle);
  EXPECT_FALSE(growl->isAnimating());  // no skin animation for its number: at once
  ASSERT_NE(growl->growView(), nullptr);
  EXPECT_EQ(growl->growView()->bgImgRec().width, 120);
  EXPECT_EQ(growl->growView()->bgImgRec().height, 40);

  // A PC skin gives the centre its built-in looks back.
  const QString pc = dir.filePath(QStringLiteral("pc"));
  ASSERT_TRUE(QDir().mkpath(pc));
  QFile ini(pc + QStringLiteral("/skin.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.close();
  ASSERT_TRUE(loader.loadSkinAtPath(pc, &error));
  // The PC skin clears the centre's source loader and banner node, so later notices get the
  // built-in looks.
  EXPECT_EQ(m_center->sourceLoader(), nullptr);
  EXPECT_EQ(m_center->bannerData(), nullptr);
  auto plain = make(1);
  m_center->deliverNotification(plain);
  EXPECT_FALSE(plain->hasNewData);
  EXPECT_EQ(plain->sourceLoader, nullptr);
  EXPECT_TRUE(plain->isAnimating());  // the built-in slide
  ASSERT_NE(plain->bannerView(), nullptr);
  // Without a skin, the banner view uses the width of the built-in banner picture.
  EXPECT_EQ(plain->bannerView()->bgImgRec().width, JXImagePointSize(JXBundleImage(QStringLiteral("banner"))).width);
  auto plainGrowl = make(3);
  m_center->deliverNotification(plainGrowl);
  EXPECT_FALSE(plainGrowl->hasNewData);
  // A built-in growl notice leaves with animation 2, which the built-in numbers describe as a fade
  // out.
  EXPECT_EQ(plainGrowl->animOut, 2);
}

// A growl state without a skin node, and a banner without the skin's banner node, keep the
// notice's own data; only a shared source loader is kept.
TEST_F(CenterTest, AGrowlStateWithoutANodeKeepsTheNoticeAsItIs) {
  auto source = std::make_shared<ZVSkinSourceLoader>();
  auto node = std::make_shared<ZVGrowlStateNode>();
  node->textHidden = true;
  node->animIn = 0;
  node->animOut = 0;
  // State 0 has no node, state 1 has one; the notice's state is 0.
  m_center->setBannerData(nullptr, {nullptr, node}, source.get());
  auto growl = make(3);
  m_center->deliverNotification(growl);
  EXPECT_FALSE(growl->hasNewData);
  EXPECT_EQ(growl->animIn, 1);  // untouched: skins have no animation 1
  EXPECT_FALSE(growl->isAnimating());
  // A banner without the skin's banner node keeps the built-in numbers and
  // asks the skin for them, which has none: it enters at once.
  auto banner = make(1);
  m_center->deliverNotification(banner);
  EXPECT_FALSE(banner->hasNewData);
  // Built-in number 3 is a slide, but with a source loader set the number is looked up in the
  // skin, which has none for it.
  EXPECT_EQ(banner->animIn, 3);
  EXPECT_FALSE(banner->isAnimating());
  // A source loader not owned by a shared pointer cannot be kept.
  ZVSkinSourceLoader unshared;
  m_center->setBannerData(nullptr, {}, &unshared);
  EXPECT_EQ(m_center->sourceLoader(), nullptr);
}

// Removing all notices empties the list at once; the window is closed only by the next check, and
// after that scheduling a notice delivers nothing.
TEST_F(CenterTest, RemovingAllEmptiesTheListAndSchedulingDoesNothing) {
  auto alert = make(2);
  auto banner = make(1);
  m_center->deliverNotification(alert);
  m_center->deliverNotification(banner);
  m_clock->advance(1);
  ASSERT_EQ(m_center->deliveredNotifications().size(), 2u);
  m_center->removeAllDeliveredNotifications();
  EXPECT_TRUE(m_center->deliveredNotifications().empty());
  m_clock->advance(1);  // the next check finds the list empty
  EXPECT_FALSE(m_center->isTimerRunning());
  EXPECT_FALSE(m_center->showWindow()->isVisible());
  // With the timer stopped, scheduling a notice neither adds it to the list nor starts the timer.
  m_center->scheduleNotification(make(1));
  EXPECT_TRUE(m_center->deliveredNotifications().empty());
  EXPECT_FALSE(m_center->isTimerRunning());
}

// Numbers 1 to 4 each describe a non-blocking half-second animation of the one target: fade in,
// fade out, and two moves. Any other number, or a null target, gives no animation.
TEST_F(NoticeTest, ViewAnimationsByNumber) {
  QWidget parent;
  parent.resize(300, 200);
  QWidget target(&parent);
  // The parent is 200 high, so y up the bottom is at 200 - 20 - 40 = 140.
  target.setGeometry(10, 20, 50, 40);  // y up: (10, 140)
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  // The moves are computed from the first screen; an empty screen list gives a zero rectangle,
  // which the expected frames then use too.
  const JXRect screen = screens.empty() ? JXRect{} : screens.front().frame;
  const JXRect frame{10, 140, 50, 40};
  auto notice = make(1);
  struct Case {
    int number;
    ZVViewAnimation::Effect effect;
    bool moves;
    JXRect from, to;
  };
  // Number 3 moves from y at the screen's height to the frame with the same x and size; number 4
  // moves from the frame to x at half the screen's width.
  const Case cases[] = {
      {1, ZVViewAnimation::Effect::kFadeIn, false, {}, {}},
      {2, ZVViewAnimation::Effect::kFadeOut, false, {}, {}},
      {3, ZVViewAnimation::Effect::kNone, true, {10, screen.height, 50, 40}, frame},
      {4, ZVViewAnimation::Effect::kNone, true, frame, {screen.width * 0.5, 140, 50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto a = notice->animationByType(c.number, &target);
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->duration, 0.5);
    EXPECT_FALSE(a->blocking);
    ASSERT_EQ(a->entries.size(), 1u);
    EXPECT_EQ(a->entries[0].target, &target);
    EXPECT_EQ(a->entries[0].effect, c.effect);
    EXPECT_EQ(a->entries[0].hasFrames, c.moves);
    if (c.moves) {
      EXPECT_EQ(a->entries[0].startFrame, c.from);
      EXPECT_EQ(a->entries[0].endFrame, c.to);
    }
  }
  // 0 and 5 lie outside 1 to 4, and a null target is refused even for a known number.
  EXPECT_EQ(notice->animationByType(0, &target), nullptr);
  EXPECT_EQ(notice->animationByType(5, &target), nullptr);
  EXPECT_EQ(notice->animationByType(1, nullptr), nullptr);
  EXPECT_EQ(target.geometry(), QRect(10, 20, 50, 40));  // described, not run
}

// Other programs' requests, heard by the running input method's listener
// on a bus of the test's own, with the real loop and clock.
TEST(NoticeRequestTest, TheListenerHandsBannersAndAlertsToTheCentre) {
  // A private session bus keeps the test's posts away from other programs.
  ASSERT_TRUE(jxtest::usePrivateSessionBus());
  jxqt::guiApp();
  // The server lives until the test returns; the checks below rely on its listener staying up.
  std::unique_ptr<IMKServer> server = JXInputStartUp(JXInputTestName("notices"));
  ASSERT_TRUE(server);
  ASSERT_NE(ZVNotificationListener::sharedInstance(), nullptr);
  ZVUserNotificationCenter* center = ZVUserNotificationCenter::defaultUserNotificationCenter();
  ASSERT_NE(center, nullptr);
  // The process's one centre: notices earlier tests delivered go first.
  center->removeAllDeliveredNotifications();
  // Start-up made the centre the skin loader's notification view.
  EXPECT_EQ(ZVSkinLoader::defaultLoader().notifView(), center);
  // The process's centre, as an earlier test of the program may have left it.
  center->removeAllDeliveredNotifications();
  // Asserts only that the distributed centre took the post; delivery happens later on the event
  // loop.
  const auto post = [](const QVariantMap& info) {
    ASSERT_TRUE(JXDistributedNotificationCenter::defaultCenter().post(
        {QStringLiteral("kZevraNotifyToZVNotification"), QString(), info}));
  };
  // Runs the event loop in 50 ms steps until count notices are delivered or 20 seconds pass, and
  // reports whether the count was reached.
  const auto waitFor = [center](std::size_t count) {
    QDeadlineTimer deadline(20000);
    while (center->deliveredNotifications().size() < count && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return center->deliveredNotifications().size() >= count;
  };
  // The other button carries only a title; the action button sends its action type as the string
  // "1".
  const QVariantMap close{{QLatin1String(kNotifyButtonTitle), QStringLiteral("关闭")}};
  const QVariantMap details{
      {QLatin1String(kNotifyButtonTitle), QStringLiteral("查看")},
      {QLatin1String(kNotifyButtonActionType), QStringLiteral("1")},
      {QLatin1String(kZVNotifyButtonAdditionalInformation),
       QVariantMap{{QLatin1String(kZVNotifyButtonActionOpenFactor), QStringLiteral("https://example.org/")}}}};
  // Blank texts, and a growl request without its state, reach no notice;
  // the alert after them is the first to arrive.
  post({{QStringLiteral("kZVUserNotificationCenterType"), QStringLiteral("1")},
        {QStringLiteral("kZVNotifyTitle"), QStringLiteral("  ")},
        {QStringLiteral("kZVNotifySubTitle"), QStringLiteral("\t")}});
  // A growl request without its state reaches no notice.
  post({{QStringLiteral("kZVUserNotificationCenterType"), qint64(3)},
        {QStringLiteral("kZVNotifyTitle"), QStringLiteral("中文")}});
  post({{QStringLiteral("kZVUserNotificationCenterType"), qint64(2)},
        {QStringLiteral("kZVNotifyTitle"), QStringLiteral("更新")},
        {QStringLiteral("kZVNotifySubTitle"), QStringLiteral("新版本")},
        {QStringLiteral("kZVNotifyButton1"), close},
        {QStringLiteral("kZVNotifyButton2"), details}});
  // The alert is the first delivered notice, so both earlier posts were dropped.
  ASSERT_TRUE(waitFor(1));
  const auto alert = center->deliveredNotifications().front();
  EXPECT_EQ(alert->type, 2);
  EXPECT_EQ(alert->title, QStringLiteral("更新"));
  EXPECT_EQ(alert->otherButtonTitle, QStringLiteral("关闭"));
  EXPECT_EQ(alert->actionButtonTitle, QStringLiteral("查看"));
  // The action button's map reaches the notice whole, additional information included.
  EXPECT_EQ(alert->actionButtonInfo, details);

  // A title alone is enough, and it is shown untrimmed.
  post({{QStringLiteral("kZVUserNotificationCenterType"), QStringLiteral("1")},
        {QStringLiteral("kZVNotifyTitle"), QStringLiteral(" 提示 ")}});
  // Alerts stack, so the banner comes after the alert.
  ASSERT_TRUE(waitFor(2));
  const auto banner = center->deliveredNotifications().back();
  EXPECT_EQ(banner->type, 1);
  EXPECT_EQ(banner->title, QStringLiteral(" 提示 "));
  // No subtitle was sent, so it stays null rather than empty.
  EXPECT_TRUE(banner->subTitle.isNull());

  // Texts of more than 256 characters are not laid out: such a notice is
  // dropped where it is read. Alerts stack, so none of them is replaced.
  const QString longest(256, QChar(u'长')), tooLong(257, QChar(u'长'));
  const QVariantMap longButton{{QLatin1String(kNotifyButtonTitle), tooLong}};
  auto alertOf = [](const QString& title, const QString& key, const QVariant& value) {
    return QVariantMap{{QStringLiteral("kZVUserNotificationCenterType"), qint64(2)},
                       {QStringLiteral("kZVNotifyTitle"), title},
                       {key, value}};
  };
  // Each of the first five alerts has exactly one text that is too long, in the title, subtitle or
  // a button; the last has 256 characters in both texts.
  post(alertOf(tooLong, QStringLiteral("kZVNotifySubTitle"), QStringLiteral("s")));
  post(alertOf(QString(300000, QLatin1Char('x')), QStringLiteral("kZVNotifySubTitle"), QStringLiteral("s")));
  post(alertOf(QStringLiteral("a"), QStringLiteral("kZVNotifySubTitle"), tooLong));
  post(alertOf(QStringLiteral("b"), QStringLiteral("kZVNotifyButton1"), longButton));
  post(alertOf(QStringLiteral("c"), QStringLiteral("kZVNotifyButton2"), longButton));
  post(alertOf(longest, QStringLiteral("kZVNotifySubTitle"), longest));
  QDeadlineTimer deadline(20000);
  auto shown = [center](const QString& title) {
    const auto& all = center->deliveredNotifications();
    return std::any_of(all.begin(), all.end(), [&](const auto& n) { return n->title == title; });
  };
  while (!shown(longest) && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(shown(longest));
  // Any alert in the list is the first one or the 256-character one; a dropped alert would show up
  // here.
  for (const auto& n : center->deliveredNotifications())
    EXPECT_TRUE(n->type != 2 || n->title == QStringLiteral("更新") || n->title == longest) << n->title.size();
  // The centre is shared by the process, so its notices are cleared for later tests.
  center->removeAllDeliveredNotifications();
}

// ---------------------------------------------------------------------------
// The facade

TEST_F(NoticeTest, FacadeTitlesTheAlertButtons) {
  struct Case {
    QVariantMap b1, b2;
    QString other, action;
    bool actionShown;
  };
  const Case cases[] = {
      {{}, {}, QStringLiteral("关闭"), QString(), false},
      {button(QStringLiteral("隐藏")), button(QStringLiteral("详情")), QStringLiteral("隐藏"), QStringLiteral("详情"),
       true},
      {button(QStringLiteral("隐藏")), button(QString()), QStringLiteral("隐藏"), QString(), false},
      {{}, button(QStringLiteral("查看")), QStringLiteral("关闭"), QStringLiteral("查看"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.other + "/" + c.action).toStdString());
    auto n = make(2, QStringLiteral("t"), QStringLiteral("s"), c.b1, c.b2);
    EXPECT_EQ(n->otherButtonTitle, c.other);
    EXPECT_EQ(n->actionButtonTitle, c.action);
    EXPECT_EQ(n->otherButtonInfo, c.b1);
    // The action button's map is kept only when that button is shown.
    EXPECT_EQ(n->actionButtonInfo, c.actionShown ? c.b2 : QVariantMap());
    QWidget window;
    // updateShowView builds the alert view inside the given window, so the buttons' visibility can
    // be checked.
    n->updateShowView(&window);
    EXPECT_TRUE(n->alertView()->otherButton()->isVisibleTo(n->alertView()));
    EXPECT_EQ(n->alertView()->actionButton()->isVisibleTo(n->alertView()), c.actionShown);
  }
  // Banners and growl notices carry no buttons.
  auto banner = make(1, QString(), QString(), button(QStringLiteral("a")), button(QStringLiteral("b")));
  EXPECT_TRUE(banner->otherButtonTitle.isNull());
  EXPECT_TRUE(banner->title.isNull());
}

// ---------------------------------------------------------------------------
// One notice

TEST_F(NoticeTest, AnimationZeroEntersAndLeavesAtOnce) {
  QWidget window;
  window.resize(500, 800);
  auto n = make(1);
  n->animIn = 0;
  n->animOut = 0;
  n->updateShowView(&window);
  // The entrance ends at once, so the finish date is set right away.
  n->presentedNotification();
  EXPECT_TRUE(n->isVisible());
  EXPECT_FALSE(n->isAnimating());
  EXPECT_TRUE(n->finishAniDate());
  n->moveNotification();
  EXPECT_FALSE(n->isAnimating());
  EXPECT_EQ(n->animationView(), nullptr);
  // After this present no delivery date is recorded; the next test shows a second present during
  // an entrance setting one.
  EXPECT_FALSE(n->actualDeliveryDate());
  // Numbers outside 1 to 4 have no built-in group.
  for (int number : {0, 5, 201, -1}) EXPECT_EQ(n->animationGroupByType(number), nullptr) << number;
}

// A second present during the entrance records a new delivery date but does not restart the
// animation.
TEST_F(NoticeTest, PresentingTwiceWhileEnteringOnlyRefreshesTheDate) {
  QWidget window;
  window.resize(500, 800);
  auto n = make(2);
  n->animIn = 3;
  n->updateShowView(&window);
  n->presentedNotification();
  m_clock->advance(0.3);
  // The entrance is still running at 0.3, so only the date changes.
  n->presentedNotification();
  EXPECT_DOUBLE_EQ(*n->actualDeliveryDate(), 0.3);
  EXPECT_TRUE(n->isAnimating());
  m_clock->advance(0.5);  // 0.8: the first entrance ended at 0.75
  EXPECT_FALSE(n->isAnimating());
  ASSERT_TRUE(n->finishAniDate());
  // A restart at 0.3 would end at 0.8 at the earliest, 0.3 plus the half second; an earlier date
  // means the first entrance ran on.
  EXPECT_LT(*n->finishAniDate(), 0.8);
}

// Index 1 is the action button, 2 the other button and 0 the banner's own click. Action 1 hands
// the open factor to the opener, but only when it is a web link; action 2 calls the update
// launcher. Any other action does neither.
TEST_F(NoticeTest, ButtonActionsOpenTargetsOrShowUpdateDetails) {
  const QString open = QLatin1String(kZVNotifyButtonActionOpenFactor);
  const QVariantMap full{{open, QStringLiteral("/tmp/update.pkg")},
                         {QLatin1String(kUpdateMode), QStringLiteral("1")},
                         {QLatin1String(kUpdateVersion), QStringLiteral("3.2.0")}};
  struct Case {
    int index;
    QVariant action;
    QVariantMap info;
    std::vector<QString> opened;
    std::vector<std::optional<QString>> launchedPaths;
    int activation;
  };
  // The scheme is matched without regard to case, but an http address without a host opens
  // nothing.
  const Case cases[] = {
      {2, 1, {{open, QStringLiteral("https://example.org")}}, {QStringLiteral("https://example.org")}, {}, 2},
      // Only web links are opened: a path, a file address or another
      // scheme from the notice opens nothing.
      {2, QStringLiteral("1"), {{open, QStringLiteral("/tmp/a")}}, {}, {}, 2},
      {2, 1, {{open, QStringLiteral("file:///etc/passwd")}}, {}, {}, 2},
      {2, 1, {{open, QStringLiteral("javascript:alert(1)")}}, {}, {}, 2},
      {2, 1, {{open, QStringLiteral("http:///etc/passwd")}}, {}, {}, 2},
      {2, 1, {{open, QStringLiteral("HTTP://example.org/a")}}, {QStringLiteral("HTTP://example.org/a")}, {}, 2},
      {1, 2, full, {}, {QStringLiteral("/tmp/update.pkg")}, 2},
      {1, 2, {{QLatin1String(kUpdateMode), QStringLiteral("0")}}, {}, {std::nullopt}, 2},
      {1, 2, {{open, QStringLiteral("")}}, {}, {QStringLiteral("")}, 2},
      {2, {}, {{open, QStringLiteral("x")}}, {}, {}, 2},
      {2, 7, {{open, QStringLiteral("x")}}, {}, {}, 2},
      {0, 1, {{open, QStringLiteral("x")}}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    // The trace joins index and action; index 2 with action 1 reads 201.
    SCOPED_TRACE(c.index * 100 + c.action.toInt());
    m_opened.clear();
    m_launched.clear();
    auto n = make(2);
    const QVariantMap b = button(QStringLiteral("b"), c.action, c.info);
    // Both buttons get the same map, so only the index picks which button acts.
    n->actionButtonInfo = b;
    n->otherButtonInfo = b;
    n->buttonClick(c.index);
    EXPECT_EQ(m_opened, c.opened);
    ASSERT_EQ(m_launched.size(), c.launchedPaths.size());
    for (std::size_t i = 0; i < m_launched.size(); ++i) EXPECT_EQ(m_launched[i].path, c.launchedPaths[i]);
    // Any button index, acted on or not, gives activation 2; index 0 gives 1.
    EXPECT_EQ(n->activationType(), c.activation);
  }
  // The mode and version come from the additional information.
  m_launched.clear();
  auto n = make(2);
  n->actionButtonInfo = button(QStringLiteral("详情"), 2, full);
  n->buttonClick(1);
  ASSERT_EQ(m_launched.size(), 1u);
  EXPECT_EQ(m_launched[0].mode, QStringLiteral("1"));
  EXPECT_EQ(m_launched[0].version, QStringLiteral("3.2.0"));
}

// ---------------------------------------------------------------------------
// The views

TEST_F(NoticeTest, BannerDrawsItsBackgroundInsideTheMarginsWithAShadowBelow) {
  ZVNotiBannerView banner;
  banner.reSetView();
  const QImage bg = JXBundleImage(QStringLiteral("banner"));
  ASSERT_FALSE(bg.isNull());
  const JXSize bgSize = JXImagePointSize(bg);
  // The picture's rectangle keeps the picture's own point size.
  EXPECT_EQ(banner.bgImgRec(), (JXRect{14, 19, bgSize.width, bgSize.height}));
  EXPECT_EQ(banner.size(), QSize(static_cast<int>(bgSize.width) + 28, static_cast<int>(bgSize.height) + 28));
  const QImage shot = banner.grab().toImage();
  const JXRect r = banner.bgImgRec();
  // Inside: the card; outside, below: shadow; the shadow is stronger below
  // than above (offset downwards).
  const QColor inside = pixelYUp(shot, r.x + r.width - 20, r.y + 4);
  EXPECT_GE(inside.alpha(), 245);
  EXPECT_GT(inside.red(), 230);
  // Three points below the picture's bottom, against three above its top; the shadow there is
  // weaker or absent.
  const int below = pixelYUp(shot, r.x + r.width / 2, r.y - 3).alpha();
  const int above = pixelYUp(shot, r.x + r.width / 2, r.maxY() + 3).alpha();
  EXPECT_GT(below, 0);
  EXPECT_GT(below, above);
  // The corner stays fully transparent, outside the shadow.
  EXPECT_EQ(pixelYUp(shot, 1, 1).alpha(), 0);
}

// Both buttons are 58 by 22 and stand 232 points in from the card's left, so their right ends lie
// at 290, the card's least width. The action button is 34 up and the other 9 up, a 3-point gap.
TEST_F(NoticeTest, AlertButtonsStandAtTheRightEndActionAboveOther) {
  ZVNotiAlertView alert;
  alert.setActionButtonTitle(QStringLiteral("详情"));
  alert.reSetView();
  const JXRect r = alert.bgImgRec();
  EXPECT_GE(r.width, 290);
  EXPECT_EQ(ZVFrameYUp(alert.actionButton()), (JXRect{r.x + 232, r.y + 34, 58, 22}));
  EXPECT_EQ(ZVFrameYUp(alert.otherButton()), (JXRect{r.x + 232, r.y + 9, 58, 22}));
  // Both drawn: the grab differs inside each button from the bare card.
  const QImage with = alert.grab().toImage();
  alert.actionButton()->hide();
  alert.otherButton()->hide();
  const QImage without = alert.grab().toImage();
  for (QPushButton* b : {alert.actionButton(), alert.otherButton()}) {
    bool differs = false;
    const QRect g = b->geometry();
    for (int y = g.top(); y <= g.bottom() && !differs; ++y)
      for (int x = g.left(); x <= g.right() && !differs; ++x) differs = with.pixel(x, y) != without.pixel(x, y);
    EXPECT_TRUE(differs);
  }
  std::vector<int> clicks;
  alert.setDelegate([&](int index) { clicks.push_back(index); });
  alert.actionButton()->click();
  alert.otherButton()->click();
  // The action button reports 1 and the other button 2, the indices buttonClick acts on.
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
}

// Counts opaque near-white pixels for the title and dark, mostly opaque pixels for the bubble
// behind it.
TEST_F(NoticeTest, GrowlNoticeShowsItsWhiteTitleOnTheBubble) {
  ZVNotiGrowView grow;
  grow.setTitle(QStringLiteral("中文"));
  grow.reSetView();
  const QImage shot = grow.grab().toImage();
  int white = 0;
  int bubble = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() > 240) ++white;
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60 && c.alpha() > 150) ++bubble;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(bubble, 1000);
}

// A banner title is cut to 12 characters plus "..." only when it has more than 12 characters and
// does not fit: 13 narrow characters stay whole, while 13 wide ones and 20 W are cut.
TEST_F(NoticeTest, BannerTitleIsCutOnlyWhenLongAndTooWide) {
  struct Case {
    QString title;
    QString shown;
  };
  const QString twelve = QStringLiteral("很长很长很长很长很长很长");
  const Case cases[] = {
      {twelve, twelve},
      {twelve + QStringLiteral("的"), twelve + QStringLiteral("...")},
      {QStringLiteral("iiiiiiiiiiiii"), QStringLiteral("iiiiiiiiiiiii")},  // 13 but narrow
      {QString(20, QLatin1Char('W')), QString(12, QLatin1Char('W')) + QStringLiteral("...")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    ZVNotiBannerView banner;
    banner.setTitleAttrDict({JXSystemFont(40), Qt::black});  // wide enough to overflow
    banner.setTitle(c.title);
    banner.reSetView();
    EXPECT_EQ(banner.title(), c.shown);
  }
}

// A banner click reports index 0 to the delegate. A null title leaves the previous title, while an
// empty one replaces it.
TEST_F(NoticeTest, BannerClickReportsZeroAndNullTitleKeepsThePrevious) {
  ZVNotiBannerView banner;
  banner.setTitle(QStringLiteral("旧"));
  banner.setTitle(QString());
  EXPECT_EQ(banner.title(), QStringLiteral("旧"));
  banner.setTitle(QStringLiteral(""));
  EXPECT_EQ(banner.title(), QStringLiteral(""));
  banner.reSetView();
  std::vector<int> clicks;
  banner.setDelegate([&](int index) { clicks.push_back(index); });
  const QPointF at(banner.width() / 2.0, banner.height() / 2.0);
  // A press at the view's centre is enough to report the click.
  QMouseEvent press(QEvent::MouseButtonPress, at, banner.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&banner, &press);
  EXPECT_EQ(clicks, std::vector<int>{0});
  // Without a picture the view is only the margins.
  EXPECT_EQ(ZVNotiBaseView::viewSize(QImage()).width, 28);
  EXPECT_EQ(ZVNotiBaseView::viewSize(QImage()).height, 28);
}

// A notice view whose background picture is missing.
template <class View>
class Bare : public View {
 public:
  // Clears the picture the base class loaded, before any reSetView lays the view out.
  Bare() { this->m_bgImg = QImage(); }
};

// With no background picture the view is only its margins and draws nothing, neither shadow nor
// text.
TEST_F(NoticeTest, AMissingBackgroundLeavesOnlyTheMarginsAndNoPicture) {
  Bare<ZVNotiBannerView> banner;
  Bare<ZVNotiGrowView> growl;
  banner.setTitle(QStringLiteral("标题"));
  growl.setTitle(QStringLiteral("中文"));
  for (ZVNotiBaseView* view : {static_cast<ZVNotiBaseView*>(&banner), static_cast<ZVNotiBaseView*>(&growl)}) {
    SCOPED_TRACE(view->metaObject()->className());
    view->reSetView();
    EXPECT_EQ(view->size(), QSize(28, 28));
    // The rectangle keeps the margins' origin at 14 and 19, with zero size.
    EXPECT_EQ(view->bgImgRec(), (JXRect{14, 19, 0, 0}));
    // No picture and no shadow; the text is held to the empty background.
    const QImage shot = view->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) drawn += shot.pixelColor(x, y).alpha() > 0;
    // Every pixel of the grab is fully transparent.
    EXPECT_EQ(drawn, 0);
  }
}

// The second text's x offset shifts it against the main text: a negative offset moves the main
// text right instead, so neither origin is negative. The y offset is the gap between the texts,
// and the view is sized to hold both.
TEST_F(NoticeTest, StrViewPlacesTheSecondTextByItsOffset) {
  const ZVAttrString main{QStringLiteral("主要"), {JXSystemFont(13), Qt::black}};
  const ZVAttrString sub{QStringLiteral("次要文字"), {JXSystemFont(11), Qt::black}};
  const JXSize m = ZVTextVisibleSize(main.text, main.attributes.font);
  const JXSize s = ZVTextVisibleSize(sub.text, sub.attributes.font);
  {
    ZVStrView view;
    // With -5, the main text starts at x 5 and the second text at 0.
    view.setSubOffset({-5, 3});
    view.setAttrString(main, sub);
    EXPECT_EQ(view.mainTextOrigin().x, 5);
    EXPECT_EQ(view.subTextOrigin().x, 0);
    // Height adds both texts and the 3-point gap; width takes the wider of the main text plus 5
    // and the second text.
    EXPECT_EQ(view.height(), static_cast<int>(m.height + s.height + 3));
    EXPECT_EQ(view.width(), static_cast<int>(std::max(m.width + 5, s.width)));
    const QRect before = view.geometry();
    const int changes = view.changeCount();
    // Setting the same strings again changes neither the geometry nor the change count.
    view.setAttrString(main, sub);
    EXPECT_EQ(view.geometry(), before);
    EXPECT_EQ(view.changeCount(), changes);
  }
  {
    ZVStrView view;
    // A positive offset moves only the second text, to x 7.
    view.setSubOffset({7, 2});
    view.setAttrString(main, sub);
    EXPECT_EQ(view.mainTextOrigin().x, 0);
    EXPECT_EQ(view.subTextOrigin().x, 7);
    // The second text's origin lies the two texts' heights and the 2-point gap below the view's
    // height, counting y upwards.
    EXPECT_EQ(view.subTextOrigin().y, view.height() - m.height - s.height - 2);
  }
}

}  // namespace
