// The status toast and the mode-state popup, drawn offscreen, with the
// main loop's scheduler stepped by hand.
#include "apps/JXInput/windows/StatusToast.h"
#include "apps/JXInput/windows/ZVInputHummingWindow.h"
#include "apps/JXInput/windows/ZVNotification.h"
#include "apps/JXInput/windows/tests/StatusToastFit.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXAnimation.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/skin/ZVSkinLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The colour at (x, y) with the origin at the bottom left.
QColor pixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

bool near(const QColor& c, int grey, int tolerance = 3) {
  return std::abs(c.red() - grey) <= tolerance && std::abs(c.green() - grey) <= tolerance &&
         std::abs(c.blue() - grey) <= tolerance && c.alpha() == 255;
}

int countGrey(const QImage& image, int grey) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (near(image.pixelColor(x, y), grey, 6)) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// The status toast

class StatusToastTest : public testing::Test {
 protected:
  void SetUp() override { jxqt::guiApp(); }
  JXScopedManualScheduler m_clock;
};

TEST_F(StatusToastTest, SitsAtTheTopRightOfThePrimaryScreenAtTheScreenSaverLevel) {
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  ASSERT_FALSE(screens.empty());
  const JXSize screen = screens.front().frame.size();
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  EXPECT_EQ(toast->frame(), (JXRect{screen.width - 180, screen.height - 81, 168, 48}));
  EXPECT_EQ(toast->level(), JXWindowLevel::kScreenSaver);
  EXPECT_FALSE(toast->isVisible());
  EXPECT_EQ(toast->tipView()->size(), QSize(168, 48));
  // A toast made with its own rectangle keeps its size; a show moves it to
  // the corner.
  StatusToast own({10, 10, 120, 30});
  EXPECT_EQ(own.frame(), (JXRect{10, 10, 120, 30}));
  EXPECT_EQ(own.level(), JXWindowLevel::kScreenSaver);
  own.show(QStringLiteral("x"));
  EXPECT_EQ(own.frame(), (JXRect{screen.width - 180, screen.height - 81, 120, 30}));
  EXPECT_EQ(own.tipView()->size(), QSize(120, 30));
  // Without a screen the same arithmetic gives (−180, −81).
  EXPECT_EQ(StatusToast::rightTopCornerFrame({}), (JXRect{-180, -81, 168, 48}));
}

TEST_F(StatusToastTest, SecondShowKeepsItUntilTwoSecondsLaterThenItFades) {
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  toast->show(QStringLiteral("登录失败"));
  EXPECT_TRUE(toast->isVisible());
  m_clock->advance(1.0);
  toast->show(QStringLiteral("同步完成"));
  EXPECT_EQ(toast->tipView()->title(), QStringLiteral("同步完成"));
  m_clock->advance(1.99);  // 2.99: the first show's two seconds are long past
  EXPECT_TRUE(toast->isVisible());
  EXPECT_DOUBLE_EQ(toast->alphaValue(), 1.0);
  m_clock->advance(0.01 + StatusToast::kFadeSeconds / 2);  // half way through the fade
  EXPECT_TRUE(toast->isVisible());
  EXPECT_GT(toast->alphaValue(), 0.0);
  EXPECT_LT(toast->alphaValue(), 1.0);
  // The fade shows in the drawing too: the bubble's body is fainter.
  const int fadingAlpha = pixelAt(toast->tipView()->grab().toImage(), 150, 24).alpha();
  EXPECT_GT(fadingAlpha, 0);
  EXPECT_LT(fadingAlpha, 200);
  // A show during the fade stops it: fully visible again for two seconds.
  toast->show(QStringLiteral("再来"));
  EXPECT_DOUBLE_EQ(toast->alphaValue(), 1.0);
  m_clock->advance(1.9);
  EXPECT_TRUE(toast->isVisible());
  EXPECT_DOUBLE_EQ(toast->alphaValue(), 1.0);
  m_clock->advance(0.1 + StatusToast::kFadeSeconds);
  EXPECT_FALSE(toast->isVisible());
  EXPECT_DOUBLE_EQ(toast->alphaValue(), 0.0);
  EXPECT_FALSE(toast->hasPendingHide());
}

TEST_F(StatusToastTest, TipsShowWithoutTimerAndHideAtOnce) {
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  toast->showTips(QStringLiteral("提示"));
  m_clock->advance(10);
  EXPECT_TRUE(toast->isVisible());
  toast->hideTips();
  EXPECT_FALSE(toast->isVisible());
  // A hide while a show's timer is pending is immediate; the timer still
  // fires later and fades the hidden window, which stays hidden.
  toast->show(QStringLiteral("a"));
  toast->hideTips();
  EXPECT_FALSE(toast->isVisible());
  EXPECT_TRUE(toast->hasPendingHide());
  m_clock->advance(3);
  EXPECT_FALSE(toast->isVisible());
  EXPECT_FALSE(toast->hasPendingHide());
}

TEST_F(StatusToastTest, AnIconMovesTheTitleFrom16To56) {
  JXFixedTextMeasurer measurer;
  JXScopedTextMeasurer scoped(measurer);
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  InputStatusView* view = toast->tipView();
  toast->show(QStringLiteral("中文"));
  // y = 48 − the line's height (27 × 1.25) − 7.
  EXPECT_EQ(view->drawnTitlePoint(), (JXPoint{16, 48 - 27 * 1.25 - 7}));
  QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(200, 0, 0));
  toast->show(QStringLiteral("中文"), icon);
  EXPECT_EQ(view->drawnTitlePoint(), (JXPoint{56, 48 - 27 * 1.25 - 7}));
}

TEST_F(StatusToastTest, DrawsTheBubbleTheTitleAndTheIcon) {
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  InputStatusView* view = toast->tipView();
  ASSERT_FALSE(view->bgImg().isNull()) << "the bubble image is in the resources folder";
  EXPECT_LE(view->imgRec().width, 168);
  EXPECT_LE(view->imgRec().height, 48);
  // The leftmost white (title) pixel of a grab.
  auto titleLeft = [&] {
    const QImage grab = view->grab().toImage();
    for (int x = 0; x < grab.width(); ++x)
      for (int y = 0; y < grab.height(); ++y) {
        const QColor c = grab.pixelColor(x, y);
        if (c.red() > 230 && c.green() > 230 && c.blue() > 230 && c.alpha() > 230) return x;
      }
    return -1;
  };
  toast->show(QStringLiteral("泽维"));
  const int plain = titleLeft();
  EXPECT_GE(plain, 16);
  EXPECT_LT(plain, 24);
  QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(200, 0, 0));
  toast->show(QStringLiteral("泽维"), icon);
  EXPECT_EQ(titleLeft(), plain + 40);
  const QImage grab = view->grab().toImage();
  // The icon's lower-left corner is at (14, 9).
  EXPECT_EQ(pixelAt(grab, 15, 10), QColor(200, 0, 0));
  EXPECT_NE(pixelAt(grab, 13, 10), QColor(200, 0, 0));
  // Away from text the bubble is dark.
  const QColor body = pixelAt(grab, 150, 24);
  EXPECT_LT(body.red(), 80);
  EXPECT_GT(body.alpha(), 150);
}

// Every text the input method shows in the toast, on screens as small as
// 1280 × 800: a short one keeps the toast's 168 × 48 frame at its place; a
// longer one grows the toast to the left as far as its line needs, and one
// longer than the screen is wide is wrapped onto lines below, the toast
// growing downward, every line inside the frame and the whole text shown.
class StatusToastFitTest : public StatusToastTest {
 protected:
  void TearDown() override { JXScreens::setScreensForTesting(std::nullopt); }
  static void useScreen(double width, double height) {
    JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{{0, 0, width, height}, {0, 0, width, height - 25}, 1}});
  }
};

struct ToastMessage {
  QString text;
  bool fitsTheSmallFrame;
};

// Every text the input method shows in the toast.
std::vector<ToastMessage> toastMessages() {
  // The user dictionary's reports name the files with their whole paths.
  const QString folder = QStringLiteral("/home/zhangsan/.local/share/JXInput/");
  const QString setAside =
      QStringLiteral("用户词库文件") + folder + QStringLiteral("ruzu_usr_v1.bin无效，已移入Backup目录；");
  return {
      {QStringLiteral("登录失败"), true},
      {QStringLiteral("泽维输入法"), true},
      {QStringLiteral("未配置意见反馈地址，不打开反馈页面"), false},
      {setAside + QStringLiteral("已载入备份") + folder + QStringLiteral("ruzu_usr_v1.bin.bak"), false},
      {setAside + QStringLiteral("已载入备份") + folder + QStringLiteral("Backup/ruzu_usr_v1_20261214_093012.bin"),
       false},
      {setAside + QStringLiteral("没有可读的备份，词库从空开始"), false},
      {setAside + QStringLiteral("没有可读的备份，已保留该文件损坏处之前读出的9个词"), false},
      {QStringLiteral("用户词库文件") + folder +
           QStringLiteral("ruzu_usr_v1.bin的位置上是一个文件夹，无法打开，学到的词无法保存；请移走或改名这个文件夹"),
       false},
  };
}

TEST_F(StatusToastFitTest, EveryMessageShowsWholeAndAShortOneKeepsItsFrame) {
  const std::vector<ToastMessage> messages = toastMessages();
  const JXSize screens[] = {{1280, 800}, {1024, 600}, {1920, 1080}};
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  for (const JXSize screen : screens) {
    useScreen(screen.width, screen.height);
    const JXRect natural{screen.width - 180, screen.height - 81, 168, 48};
    for (const ToastMessage& m : messages) {
      SCOPED_TRACE(m.text.toStdString() + " on " + std::to_string(int(screen.width)));
      toast->show(m.text);
      EXPECT_TRUE(toastShowsWholeText(*toast));
      const JXRect frame = toast->frame();
      if (m.fitsTheSmallFrame) {
        EXPECT_EQ(frame, natural);
        EXPECT_EQ(toast->tipView()->titleLines(), QStringList{m.text});
      } else {
        // Grown from the small frame's top-right corner.
        EXPECT_EQ(frame.x + frame.width, natural.x + natural.width);
        EXPECT_EQ(frame.y + frame.height, natural.y + natural.height);
        EXPECT_GT(frame.width, natural.width);
      }
    }
  }
  // On 1280 × 800 the feedback message needs a wider line only; the
  // dictionary's report needs lines below.
  useScreen(1280, 800);
  toast->show(messages[2].text);
  EXPECT_EQ(toast->frame().height, 48);
  EXPECT_EQ(toast->tipView()->titleLines().size(), 1);
  toast->show(messages[4].text);
  EXPECT_GT(toast->tipView()->titleLines().size(), 1);
  EXPECT_LE(toast->frame().width, 1280 - 2 * StatusToast::kScreenMargin);
  // A text longer than the screen holds stays on the screen, its last line
  // elided.
  toast->show(QString(3000, u'字'));
  const JXRect huge = toast->frame();
  EXPECT_GE(huge.x, 0);
  EXPECT_GE(huge.y, 0);
  ASSERT_FALSE(toast->tipView()->titleLines().isEmpty());
  EXPECT_TRUE(toast->tipView()->titleLines().last().endsWith(u'…'));
  // The next short one is back in the small frame.
  toast->show(QStringLiteral("登录失败"));
  EXPECT_EQ(toast->frame(), (JXRect{1100, 719, 168, 48}));
  EXPECT_EQ(toast->tipView()->size(), QSize(168, 48));
}

// A font whose lines are taller than the small frame holds with the room
// above its line (48 − 7 points), as a fallback font's may be: a text that
// fits the small frame's line keeps the frame; a grown toast shows each of
// its lines whole, one line or wrapped onto several.
TEST_F(StatusToastFitTest, AFontOfTallerLinesShowsEveryLineOfAGrownToastWhole) {
  const std::vector<ToastMessage> messages = toastMessages();
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  InputStatusView* view = toast->tipView();
  int wrapped = 0;
  for (const double size : {40.0, 52.0}) {
    const QFont font = JXFontWithSize(view->titleAttributes().font, size);
    view->setTitleFontForTesting(font);
    const double lineHeight = QFontMetricsF(font).height();
    ASSERT_GT(lineHeight, 48 - 7) << size;
    for (const JXSize screen : {JXSize{1280, 800}, JXSize{1024, 600}}) {
      useScreen(screen.width, screen.height);
      const JXRect natural{screen.width - 180, screen.height - 81, 168, 48};
      for (const ToastMessage& m : messages) {
        SCOPED_TRACE(m.text.toStdString() + " on " + std::to_string(int(screen.width)) + " in lines " +
                     std::to_string(lineHeight) + " high");
        toast->show(m.text);
        const JXRect frame = toast->frame();
        EXPECT_EQ(frame.x + frame.width, natural.x + natural.width);
        EXPECT_EQ(frame.y + frame.height, natural.y + natural.height);
        if (frame == natural) {
          EXPECT_EQ(view->titleLines(), QStringList{m.text});
        } else {
          EXPECT_TRUE(toastShowsWholeText(*toast));
        }
        if (view->titleLines().size() > 1) ++wrapped;
      }
    }
  }
  EXPECT_GT(wrapped, 0);
}

TEST_F(StatusToastFitTest, AGrownToastDrawsTheWholeBubbleAndEveryLine) {
  useScreen(1280, 800);
  std::unique_ptr<StatusToast> toast(StatusToast::initAsRightTopCorner());
  toast->show(QString(60, u'字'));
  const JXRect frame = toast->frame();
  ASSERT_GT(frame.height, 48);
  const QImage grab = toast->tipView()->grab().toImage();
  ASSERT_EQ(grab.size(), QSize(int(frame.width), int(frame.height)));
  // The bubble's body is dark to the right edge and down to the last line;
  // its rounded top-right corner stays clear.
  for (const JXPoint p : {JXPoint{frame.width - 6, frame.height / 2}, JXPoint{frame.width / 2, 20}}) {
    const QColor body = pixelAt(grab, int(p.x), int(p.y));
    EXPECT_LT(body.red(), 80) << p.x << ", " << p.y;
    EXPECT_GT(body.alpha(), 150) << p.x << ", " << p.y;
  }
  EXPECT_LT(pixelAt(grab, int(frame.width) - 1, int(frame.height) - 1).alpha(), 100);
  // White text on every line.
  const InputStatusView* view = toast->tipView();
  const double lineHeight = QFontMetricsF(view->titleAttributes().font).height();
  ASSERT_GE(view->titleLines().size(), 2);
  for (qsizetype i = 0; i < view->titleLines().size(); ++i) {
    const int bottom = int(view->drawnTitlePoint().y - double(i) * lineHeight);
    int white = 0;
    for (int y = std::max(0, bottom); y < std::min(grab.height(), bottom + int(lineHeight)); ++y)
      for (int x = 0; x < grab.width(); ++x) {
        const QColor c = pixelAt(grab, x, y);
        if (c.red() > 230 && c.green() > 230 && c.blue() > 230 && c.alpha() > 230) ++white;
      }
    EXPECT_GT(white, 100) << "line " << i;
  }
}

TEST_F(StatusToastTest, TheResourcesHoldTheStatusImages) {
  struct Case {
    const char* name;
    QSize size;
  };
  const Case cases[] = {
      {"bubble", {168, 48}},
      {"tip_icon_qj", {30, 30}},
      {"tip_icon_bj", {30, 30}},
      {"humming.chn.png", {34, 27}},
      {"humming.eng.png", {34, 27}},
      {"humming.simpCN.png", {34, 27}},
      {"humming.tradCN.png", {34, 27}},
      {"humming.full.png", {34, 27}},
      {"humming.half.png", {34, 27}},
  };
  for (const Case& c : cases) {
    const QImage image = JXBundleImage(QString::fromLatin1(c.name));
    EXPECT_EQ(image.size(), c.size) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The mode-state popup

class HummingTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    m_popup = ZVInputHummingWindow::sharedInstance();
    ASSERT_NE(m_popup, nullptr);
    JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 1}});
    ZVInputHummingWindow::setMouseLocationForTesting(JXPoint{600, 400});
    takeDown();
    m_popup->setIsWhiteGrow(true);
  }
  void TearDown() override {
    takeDown();
    JXScreens::setScreensForTesting(std::nullopt);
    ZVInputHummingWindow::setMouseLocationForTesting(std::nullopt);
  }
  // The shared badge down, its animations and timer gone, on the default
  // nodes: a badge left up would make the next show skip its fade-in.
  void takeDown() {
    m_popup->showHummingWithType(-1);
    m_popup->setHummingNodes({}, nullptr);
  }
  // The opacity the badge shows with now.
  double shownOpacity() {
    if (!m_popup->isVisible()) return 0;
    JXAnimLayer* layer = m_popup->customView()->layer();
    return m_popup->alphaValue() * m_popup->customView()->alphaValue() * layer->presentation().opacity;
  }
  JXScopedManualScheduler m_clock;
  ZVInputHummingWindow* m_popup = nullptr;
};

TEST_F(HummingTest, BadgesOfBothStyles) {
  struct Style {
    bool white;
    int fill, ink;
  };
  for (Style s : {Style{true, 245, 102}, Style{false, 68, 255}}) {
    for (int state = 0; state <= 5; ++state) {
      const QImage badge = ZVInputHummingWindow::generateJXIMHummingImage(state, s.white);
      ASSERT_EQ(badge.size(), QSize(34, 27));
      // Fill away from the symbol, and the border (white style only).
      EXPECT_TRUE(near(pixelAt(badge, 4, 4), s.fill)) << state << " " << s.white;
      EXPECT_TRUE(near(pixelAt(badge, 30, 22), s.fill)) << state;
      if (s.white)
        EXPECT_TRUE(near(pixelAt(badge, 1, 13), 205)) << pixelAt(badge, 1, 13).name().toStdString();
      else
        EXPECT_TRUE(near(pixelAt(badge, 1, 13), 68));
      // The corners outside the rounded outline stay (nearly) clear.
      EXPECT_LT(pixelAt(badge, 0, 0).alpha(), 128);
      // Every state draws its symbol.
      EXPECT_GT(countGrey(badge, s.ink), 10) << state << " " << s.white;
    }
    // 4: a full disc; 5: a crescent, its right edge in the symbol colour,
    // its centre in the fill.
    const QImage full = ZVInputHummingWindow::generateJXIMHummingImage(4, s.white);
    EXPECT_TRUE(near(pixelAt(full, 16, 13), s.ink));
    EXPECT_TRUE(near(pixelAt(full, 21, 13), s.ink));
    const QImage half = ZVInputHummingWindow::generateJXIMHummingImage(5, s.white);
    EXPECT_TRUE(near(pixelAt(half, 16, 13), s.fill));
    EXPECT_TRUE(near(pixelAt(half, 21, 13), s.ink));
  }
}

TEST_F(HummingTest, PlacementKeepsTheBadgeOnTheScreenHoldingTheCaret) {
  const JXScreenInfo main{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 1};
  const JXScreenInfo right{{1440, -124, 1280, 1024}, {1440, -124, 1280, 1024}, 1};
  const JXSize badge{34, 27};
  const JXPoint offset{5, 5};
  struct Case {
    const char* name;
    std::vector<JXScreenInfo> screens;
    JXPoint caret;
    JXPoint expected;
  };
  const JXPoint mouse{300, 200};
  const Case cases[] = {
      {"mid-screen", {main}, {700, 400}, {700, 400}},
      {"right edge", {main}, {1430, 400}, {1440 - 34 - 5, 400}},
      {"bottom edge", {main}, {700, 10}, {700, 27 + 5}},
      {"top-left corner beyond", {main}, {-50, 950}, {-5, 900 + 5}},
      {"no caret follows the mouse", {main}, {0, 0}, {300, 200}},
      {"second screen", {main, right}, {2000, 500}, {2000, 500}},
      {"second screen's right edge", {main, right}, {2715, -120}, {2720 - 39, -124 + 32}},
      {"caret off every screen stays on the main one", {main, right}, {5000, 500}, {1401, 500}},
      {"no screen at all", {}, {40, 40}, {-5, 32}},
  };
  for (const Case& c : cases) {
    const JXPoint p = ZVInputHummingWindow::calculateHummingPoint(badge, offset, c.caret, c.screens, mouse);
    EXPECT_EQ(p, c.expected) << c.name;
    if (c.screens.empty()) continue;
    // The badge's frame lies on one screen whole.
    const JXRect frame{p.x + offset.x, p.y - (badge.height + offset.y), badge.width, badge.height};
    const bool onOne = std::any_of(c.screens.begin(), c.screens.end(), [&](const JXScreenInfo& s) {
      return frame.minX() >= s.frame.minX() && frame.maxX() <= s.frame.maxX() && frame.minY() >= s.frame.minY() &&
             frame.maxY() <= s.frame.maxY();
    });
    EXPECT_TRUE(onOne) << c.name;
  }
}

TEST_F(HummingTest, ShowFadesInHoldsOneSecondAndFadesOut) {
  ZVNotification::showGrowWithType(1);
  EXPECT_TRUE(m_popup->isVisible());
  EXPECT_TRUE(m_popup->isShowing());
  EXPECT_EQ(m_popup->level(), JXWindowLevel::kInputMethod);
  EXPECT_EQ(m_popup->customView()->bgImage(), ZVInputHummingWindow::generateJXIMHummingImage(1, true));
  // Below the (mouse) caret, offset (5, 5).
  EXPECT_EQ(m_popup->frame(), (JXRect{605, 400 - 32, 34, 27}));
  EXPECT_NEAR(shownOpacity(), 0, 1e-9);
  m_clock->advance(0.375);
  EXPECT_NEAR(shownOpacity(), 0.5, 0.05);
  m_clock->advance(0.375);
  EXPECT_NEAR(shownOpacity(), 1, 1e-9);
  m_clock->advance(0.99);  // 1.74: held
  EXPECT_NEAR(shownOpacity(), 1, 1e-9);
  m_clock->advance(0.01 + 0.375);
  EXPECT_GT(shownOpacity(), 0.05);
  EXPECT_LT(shownOpacity(), 0.95);
  m_clock->advance(0.375);
  EXPECT_NEAR(shownOpacity(), 0, 1e-9);
  EXPECT_FALSE(m_popup->isShowing());
  EXPECT_FALSE(m_popup->isVisible());
  EXPECT_EQ(m_clock->pendingCount() > 0 && m_popup->customView()->layer()->hasRunningAnimations(), false);
}

// Where no compositor runs, the window is clipped to the rounded badge, so
// its clear corners do not show black.
TEST_F(HummingTest, WithoutACompositorTheWindowIsClippedToTheBadge) {
  JXOverlayWindow::setCompositingForTesting(0);
  m_popup->setFrame({});  // the shared popup was made before: a new size takes the answer
  ZVNotification::showGrowWithType(0);
  ASSERT_EQ(m_popup->size(), QSize(34, 27));
  EXPECT_TRUE(m_popup->isMasked());
  const QRegion mask = m_popup->mask();
  for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(32, 1), QPoint(1, 25), QPoint(32, 25)})
    EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
  for (const QPoint inside : {QPoint(17, 13), QPoint(5, 2), QPoint(2, 13), QPoint(31, 13), QPoint(17, 25)})
    EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
  JXOverlayWindow::setCompositingForTesting(-1);
  m_clock->advance(3);
}

TEST_F(HummingTest, ASecondSwitchWithinASecondSkipsTheFadeInAndRestartsTheHold) {
  ZVNotification::showGrowWithType(1);
  m_clock->advance(0.5);
  ZVNotification::showGrowWithType(0);
  EXPECT_EQ(m_popup->customView()->bgImage(), ZVInputHummingWindow::generateJXIMHummingImage(0, true));
  EXPECT_NEAR(shownOpacity(), 1, 1e-9);
  // Drawn at full opacity: the grab shows the white fill.
  const QImage grab = m_popup->grab().toImage();
  EXPECT_TRUE(near(pixelAt(grab, 4, 4), 245)) << pixelAt(grab, 4, 4).name().toStdString();
  m_clock->advance(0.99);
  EXPECT_NEAR(shownOpacity(), 1, 1e-9);
  m_clock->advance(0.01 + 0.75);
  EXPECT_NEAR(shownOpacity(), 0, 1e-9);
  EXPECT_FALSE(m_popup->isShowing());
  // Idle again: the next show fades in.
  ZVNotification::showGrowWithType(2);
  EXPECT_NEAR(shownOpacity(), 0, 1e-9);
}

TEST_F(HummingTest, StatesOutsideTheTableShowNothing) {
  for (int state : {6, -1, 100}) {
    ZVNotification::showGrowWithType(3);
    m_clock->advance(0.8);
    ZVNotification::showGrowWithType(state);
    EXPECT_FALSE(m_popup->isVisible()) << state;
    EXPECT_FALSE(m_popup->isShowing()) << state;
    m_clock->advance(5);
    EXPECT_FALSE(m_popup->isVisible()) << state;
  }
}

TEST_F(HummingTest, StyleFollowsTheFlagAtTheNextShow) {
  m_popup->setIsWhiteGrow(false);
  ZVNotification::showGrowWithType(4);
  m_clock->advance(0.75);
  QImage grab = m_popup->grab().toImage();
  EXPECT_TRUE(near(pixelAt(grab, 4, 4), 68));
  EXPECT_TRUE(near(pixelAt(grab, 16, 13), 255));
  m_popup->setIsWhiteGrow(true);
  ZVNotification::showGrowWithType(4);
  grab = m_popup->grab().toImage();
  EXPECT_TRUE(near(pixelAt(grab, 4, 4), 245));
  EXPECT_TRUE(near(pixelAt(grab, 16, 13), 102));
}

TEST_F(HummingTest, TheSkinLoaderMakesTheBadgeDarkOnlyForTheBlackSkin) {
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  ZVHummingViewSettingProtocol* previous = loader.hummingView();
  loader.setHummingView(m_popup);
  struct Case {
    QString id;
    int fill;
  };
  const Case cases[] = {
      {QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"), 68},
      {QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456"), 245},
      {QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457"), 68},
      {QString(), 245},
      {QStringLiteral("0F3C2A1B-5555-4444-3333-222211110000"), 245},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(loader.loadJXSkinWithID(c.id));
    ZVNotification::showGrowWithType(0);
    m_clock->advance(0.75);
    const QImage grab = m_popup->grab().toImage();
    EXPECT_TRUE(near(pixelAt(grab, 4, 4), c.fill)) << c.id.toStdString();
  }
  loader.setHummingView(previous);
}

TEST_F(HummingTest, SkinNodesReplaceDefaultsByIndex) {
  const auto& defaults = ZVInputHummingWindow::sharedDefaultNodes();
  ASSERT_EQ(defaults.size(), 6u);
  std::vector<int> types;
  for (const auto& node : defaults) {
    types.push_back(node->type);
    EXPECT_EQ(node->cursorOffset, (JXPoint{5, 5}));
  }
  EXPECT_EQ(types, (std::vector<int>{0, 1, 4, 5, 2, 3}));
  EXPECT_EQ(ZVInputHummingWindow::getShowStringByType(1), QStringLiteral("En"));
  EXPECT_EQ(ZVInputHummingWindow::getShowStringByType(5), QStringLiteral("半"));
  EXPECT_EQ(ZVInputHummingWindow::getShowStringByType(9), QStringLiteral("中"));

  auto skinNode = std::make_shared<ZVHummingStateNode>();
  skinNode->cursorOffset = {20, 30};
  skinNode->textHidden = true;
  // Null elements keep the default; elements past six are ignored.
  std::vector<std::shared_ptr<ZVHummingStateNode>> nodes(8);
  nodes[2] = skinNode;
  nodes[7] = skinNode;
  m_popup->setHummingNodes(nodes, nullptr);
  EXPECT_EQ(m_popup->hummingNodes()[2], skinNode);
  EXPECT_EQ(m_popup->hummingNodes()[1], defaults[1]);
  EXPECT_EQ(m_popup->hummingNodes().size(), 6u);
  // The node's offset moves the badge: its top-left corner 20 right of and
  // 30 below the caret.
  ZVNotification::showGrowWithType(2);
  EXPECT_EQ(m_popup->frame(), (JXRect{620, 400 - 57, 34, 27}));
  // The skin-node image: the default 24 × 24 image, the text left off.
  const QImage hidden = m_popup->getImagebyType(2, false);
  EXPECT_EQ(hidden.size(), QSize(24, 24));
  EXPECT_TRUE(near(pixelAt(hidden, 12, 12), 68));
  // With text, the show string is drawn on it in the node's white.
  const QImage withText = m_popup->getImageByType(0);
  EXPECT_GT(countGrey(withText, 255), 3);
  m_popup->setHummingNodes({}, nullptr);
  EXPECT_EQ(m_popup->hummingNodes()[2], defaults[2]);
  EXPECT_TRUE(ZVInputHummingWindow::createImageWithSize({24, 24}) == hidden);
}

}  // namespace
