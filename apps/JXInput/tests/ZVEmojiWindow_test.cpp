// The emoji popup on described screens: its grid, margins and strips
// computed from the cell size the emoji font gives, its place at the caret
// (below, above near the bottom, pushed onto the screen at the sides with
// the arrow kept off the ends), the "more" area only with the panel
// plug-in, the pointer's hover, clicks and the close timer (manual
// scheduler). Grabs of the popup are saved for review.
#include "apps/JXInput/Aids/ZVEmojiWindow.h"
#include "ZVPlugInTestSupport.h"
#include "apps/JXInput/Aids/ZVEmojiUtil.h"
#include "apps/JXInput/core/ZVEmojiSearch.h"
#include "platform/JXNotificationCenter.h"
#include "platform/draw/JXImages.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXScreens.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace ZVEmojiWindow_test {
namespace {

const QString kPanel = QStringLiteral("ZVEmojiPanelBundle");

// The origin emoji and eight of its family.
const QStringList kFamily = {QStringLiteral("😄"), QStringLiteral("😂"),    QStringLiteral("😉"),
                             QStringLiteral("😁"), QStringLiteral("😃"),    QStringLiteral("😆"),
                             QStringLiteral("😅"), QStringLiteral("🙂"), QStringLiteral("😊")};

QStringList wordsOf(const QString& emoji) {
  const QStringList* words = ZVEmojiSearch::sharedInstance().searchByEmoji(emoji);
  return words != nullptr ? *words : QStringList();
}

class EmojiPopupTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{kScreen, kScreen, 1}});
    m_popup = ZVEmojiWindow::sharedInstance();
    ASSERT_NE(m_popup, nullptr);
    m_popup->closeEmojiWindow(true);
    m_view = m_popup->emojiView();
    m_cell = ZVEmojiShowView(QStringLiteral("😀")).size();
    ASSERT_GT(m_cell.width, 0);
    ASSERT_GT(m_cell.height, 0);
    const QImage arrow = ZVDrawingUtils::imageRepAutoFitRetinaWithName(QStringLiteral("emoji_window_arrow"));
    ASSERT_FALSE(arrow.isNull());
    m_arrowSize = JXImagePointSize(arrow);
    m_token = JXNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("kZVNotifyCommitEmoji"), [this](const JXNotification& n) {
          m_commits << n.userInfo.value(QStringLiteral("kZVCommitEmojiKey"), QStringLiteral("<none>")).toString();
        });
  }
  void TearDown() override {
    JXNotificationCenter::defaultCenter().removeObserver(m_token);
    m_popup->closeEmojiWindow(true);
    m_view->setCloseImmediately(false);
    JXScreens::setScreensForTesting(std::nullopt);
  }

  // The size the font gives the cell of the family's entry i.
  static JXSize cellOf(int i) { return ZVEmojiShowView(kFamily[i]).size(); }
  // The popup's width and height for n cells (entries 1 to n), with or
  // without "more": the grid is measured by the last cell made.
  JXSize expectedSize(int n, bool more) const {
    const JXSize last = cellOf(n);
    const int rows = (n + 6) / 7;
    const int columns = rows < 2 ? n : 7;
    const double mx = n == 1 ? 15 : 12;
    const double w = (last.width + 12) * columns - 12 + 2 * mx + (more ? 35 : 0);
    const double h = (last.height + 6) * rows - 6 + 2 * 7 + 20 + 16;
    return {w, h};
  }
  JXPoint centreOf(const ZVEmojiShowView* c) const {
    return {c->frame().x + c->frame().width / 2, c->frame().y + c->frame().height / 2};
  }

  static constexpr JXRect kScreen{0, 0, 1440, 900};
  ZVEmojiWindow* m_popup = nullptr;
  ZVEmojiView* m_view = nullptr;
  JXSize m_cell;
  JXSize m_arrowSize;
  QStringList m_commits;
  int m_token = 0;
};

TEST_F(EmojiPopupTest, GridSizesAndStatusTextFollowTheEntries) {
  struct Case {
    int entries;
    bool more;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{9, false}, Case{2, true}, Case{9, true}}) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, more " << c.more);
    ZVTestPlugInFolder folder(c.more ? std::vector<std::pair<QString, QString>>{{kPanel, kPanel}}
                                     : std::vector<std::pair<QString, QString>>{});
    m_popup->closeEmojiWindow(true);
    m_popup->showAtRect({700, 500, 2, 20}, kFamily.mid(0, c.entries));
    if (c.entries < 2) {
      EXPECT_FALSE(m_popup->isOrderedFront()) << "a single entry shows nothing";
      continue;
    }
    ASSERT_TRUE(m_popup->isOrderedFront());
    const int n = c.entries - 1;
    const JXSize size = expectedSize(n, c.more);
    EXPECT_DOUBLE_EQ(m_popup->frame().width, size.width);
    EXPECT_DOUBLE_EQ(m_popup->frame().height, size.height);
    ASSERT_EQ(m_view->cells().size(), static_cast<size_t>(n));
    EXPECT_EQ(m_view->hasMore(), c.more);

    const QStringList words = wordsOf(kFamily[0]);
    ASSERT_FALSE(words.isEmpty());
    // One cell: the origin's first word; more: all its words.
    EXPECT_EQ(m_view->status()->info(), n == 1 ? words.first() : words.join(QStringLiteral("，")));
    EXPECT_EQ(m_popup->originEmoji(), kFamily[0]);

    // The cells: the margin from the left, the top row under the arrow
    // strip, seven to a row.
    const double margin = n == 1 ? 15 : 12;
    const JXRect first = m_view->cells().front()->frame();
    EXPECT_DOUBLE_EQ(first.x, margin);
    EXPECT_DOUBLE_EQ(first.y, size.height - 20 - 7 - cellOf(n).height);
    if (n == 8) {
      double x = margin;
      for (int i = 1; i <= 6; ++i) x += cellOf(i).width + 12;
      EXPECT_DOUBLE_EQ(m_view->cells()[6]->frame().x, x);
      EXPECT_DOUBLE_EQ(m_view->cells()[6]->frame().y, first.y);
      EXPECT_DOUBLE_EQ(m_view->cells()[7]->frame().x, margin);
      EXPECT_DOUBLE_EQ(m_view->cells()[7]->frame().y, first.y - cellOf(8).height - 6);
    }
    // The status strip along the bottom, its text box as wide as the grid.
    EXPECT_DOUBLE_EQ(m_view->status()->frame().y, 0);
    EXPECT_DOUBLE_EQ(m_view->status()->infoWidth(), size.width - (c.more ? 35 : 0));

    m_view->grab();
    if (c.more) {
      EXPECT_EQ(m_view->emojiMoreRect(), (JXRect{size.width - 35, 0, 35, size.height - 20}));
    } else {
      EXPECT_TRUE(m_view->emojiMoreRect().isEmpty()) << "no more area, no separator";
      // A click right of the grid does nothing.
      m_view->mouseUpAt({size.width - 3, (size.height - 20) / 2});
      EXPECT_TRUE(m_commits.isEmpty());
    }
  }
}

TEST_F(EmojiPopupTest, PlacementKeepsThePopupOnTheScreenAndTheArrowOffTheEnds) {
  ZVTestPlugInFolder folder;  // no panel
  const JXSize size = expectedSize(8, false);
  struct Case {
    const char* what;
    JXRect caret;
    double x;       // the popup's left edge
    double y;       // its bottom edge
    bool down;      // the arrow at the bottom, pointing down
    double arrowX;  // the arrow's left edge in the view
  };
  const Case cases[] = {
      {"middle: below the caret",
       {700, 500, 2, 20},
       701 - size.width / 2,
       500 - size.height,
       false,
       size.width / 2 - m_arrowSize.width / 2},
      {"near the bottom: above the caret",
       {700, 30, 2, 20},
       701 - size.width / 2,
       50,
       true,
       size.width / 2 - m_arrowSize.width / 2},
      {"left edge", {3, 500, 2, 20}, 0, 500 - size.height, false, 15},
      {"right edge",
       {1437, 500, 2, 20},
       1440 - size.width,
       500 - size.height,
       false,
       size.width - m_arrowSize.width - 15},
      {"bottom left corner", {1, 10, 2, 20}, 0, 30, true, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_popup->closeEmojiWindow(true);
    m_popup->showAtRect(c.caret, kFamily);
    ASSERT_TRUE(m_popup->isOrderedFront());
    EXPECT_DOUBLE_EQ(m_popup->frame().x, c.x);
    EXPECT_DOUBLE_EQ(m_popup->frame().y, c.y);
    EXPECT_EQ(m_popup->isAngleDown(), c.down);
    EXPECT_EQ(m_view->isAngleDown(), c.down);
    m_view->grab();
    const JXRect arrow = m_view->arrowRect();
    EXPECT_DOUBLE_EQ(arrow.x, c.arrowX);
    // The arrow overlaps the bubble by one point on the caret's side; the
    // status strip lies above the arrow strip when the arrow is below.
    EXPECT_DOUBLE_EQ(arrow.y, c.down ? 20 - m_arrowSize.height + 1 : size.height - 20 - 1);
    EXPECT_DOUBLE_EQ(m_view->status()->frame().y, c.down ? 20 : 0);
    // The window's outline (its shape without a compositing manager) holds
    // the arrow and leaves the rest of the arrow strip clear.
    const QPainterPath& outline = m_popup->outline();
    EXPECT_TRUE(outline.contains(JXToQt(JXPoint{arrow.x + arrow.width / 2, arrow.y + arrow.height / 2}, size.height)));
    const double clearX = arrow.x > size.width / 2 ? 5 : size.width - 5;
    EXPECT_FALSE(outline.contains(JXToQt(JXPoint{clearX, c.down ? 5.0 : size.height - 5}, size.height)));
    EXPECT_TRUE(outline.contains(JXToQt(JXPoint{size.width / 2, c.down ? 30.0 : 10.0}, size.height)));
    EXPECT_DOUBLE_EQ(m_view->cells().front()->frame().y, size.height - 7 - cellOf(8).height - (c.down ? 0 : 20));
  }
}

TEST_F(EmojiPopupTest, WithTwoScreensThePopupKeepsToTheCaretsScreen) {
  ZVTestPlugInFolder folder;
  const JXRect second{1440, 0, 1280, 1024};
  JXScreens::setScreensForTesting(std::vector<JXScreenInfo>{{kScreen, kScreen, 1}, {second, second, 1}});
  const JXSize size = expectedSize(8, false);
  struct Case {
    const char* what;
    JXRect caret;
    double x;
    double y;
    bool down;
  };
  const Case cases[] = {
      {"left edge of the second screen", {1441, 900, 2, 20}, 1440, 900 - size.height, false},
      {"right edge of the second screen", {2718, 900, 2, 20}, 2720 - size.width, 900 - size.height, false},
      {"bottom of the second screen", {2000, 20, 2, 20}, 2001 - size.width / 2, 40, true},
      {"right edge of the first screen", {1437, 500, 2, 20}, 1440 - size.width, 500 - size.height, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_popup->closeEmojiWindow(true);
    m_popup->showAtRect(c.caret, kFamily);
    EXPECT_DOUBLE_EQ(m_popup->frame().x, c.x);
    EXPECT_DOUBLE_EQ(m_popup->frame().y, c.y);
    EXPECT_EQ(m_popup->isAngleDown(), c.down);
  }
}

TEST_F(EmojiPopupTest, HoverShowsWordsAndClicksPostTheCell) {
  ZVTestPlugInFolder folder;
  m_popup->showAtRect({700, 500, 2, 20}, kFamily);
  ASSERT_EQ(m_view->cells().size(), 8u);
  const ZVEmojiShowView* second = m_view->cells()[1];
  m_view->mouseMovedAt(centreOf(second));
  EXPECT_EQ(m_view->status()->info(), wordsOf(second->emoji()).join(QStringLiteral("，")));
  // The gap between two cells leaves the text as it was.
  const JXRect f = m_view->cells()[2]->frame();
  m_view->mouseMovedAt({f.maxX() + 6, f.y + f.height / 2});
  EXPECT_EQ(m_view->status()->info(), wordsOf(second->emoji()).join(QStringLiteral("，")));

  m_view->mouseUpAt(centreOf(m_view->cells()[7]));
  EXPECT_EQ(m_commits, QStringList{kFamily[8]});
  m_view->mouseUpAt({f.maxX() + 6, f.y + f.height / 2});
  EXPECT_EQ(m_commits.size(), 1) << "a click in a gap commits nothing";

  // A second show while shown only brings the origin's text back.
  m_popup->showAtRect({100, 100, 2, 20}, {QStringLiteral("🐶"), QStringLiteral("🐱"), QStringLiteral("🐭")});
  EXPECT_EQ(m_view->cells().size(), 8u);
  EXPECT_EQ(m_view->status()->info(), wordsOf(kFamily[0]).join(QStringLiteral("，")));

  // With one cell, hovering shows the first word only.
  m_popup->closeEmojiWindow(true);
  m_popup->showAtRect({700, 500, 2, 20}, {kFamily[0], kFamily[1]});
  m_view->mouseMovedAt(centreOf(m_view->cells()[0]));
  EXPECT_EQ(m_view->status()->info(), wordsOf(kFamily[1]).value(0));
}

TEST_F(EmojiPopupTest, ClosesOneSecondAfterThePointerLeaves) {
  ZVTestPlugInFolder folder;
  JXScopedManualScheduler scheduler;
  m_popup->showAtRect({700, 500, 2, 20}, kFamily);
  ASSERT_TRUE(m_popup->isOrderedFront());
  // Never entered: it stays.
  scheduler->advance(5);
  EXPECT_TRUE(m_popup->isOrderedFront());

  m_view->mouseEnteredAt();
  m_view->mouseExitedAt();
  EXPECT_TRUE(m_view->hasTimer());
  scheduler->advance(0.9);
  EXPECT_TRUE(m_popup->isOrderedFront());
  // Coming back in cancels the close.
  m_view->mouseEnteredAt();
  EXPECT_FALSE(m_view->hasTimer());
  scheduler->advance(2);
  EXPECT_TRUE(m_popup->isOrderedFront());
  m_view->mouseExitedAt();
  scheduler->advance(1.0);
  EXPECT_FALSE(m_popup->isOrderedFront());
  EXPECT_TRUE(m_view->cells().empty()) << "ordering out empties the grid";

  // The owner asks: closed at once, and the next exit arms no timer.
  m_popup->showAtRect({700, 500, 2, 20}, kFamily);
  m_view->mouseEnteredAt();
  m_popup->closeEmojiWindow(true);
  EXPECT_FALSE(m_popup->isOrderedFront());
  m_view->mouseExitedAt();
  EXPECT_FALSE(m_view->hasTimer());
  EXPECT_FALSE(m_view->closeImmediately());
  // The owner's NO arms the timer.
  m_popup->showAtRect({700, 500, 2, 20}, kFamily);
  m_popup->closeEmojiWindow(false);
  EXPECT_TRUE(m_view->hasTimer());
  scheduler->advance(1.0);
  EXPECT_FALSE(m_popup->isOrderedFront());
}

TEST_F(EmojiPopupTest, GrabsForReview) {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/review");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (bool more : {true, false}) {
    ZVTestPlugInFolder plugins(more ? std::vector<std::pair<QString, QString>>{{kPanel, kPanel}}
                                    : std::vector<std::pair<QString, QString>>{});
    for (bool down : {false, true}) {
      m_popup->closeEmojiWindow(true);
      m_popup->showAtRect(down ? JXRect{700, 30, 2, 20} : JXRect{700, 500, 2, 20}, kFamily);
      m_view->mouseMovedAt(centreOf(m_view->cells()[0]));
      const QImage image = m_view->grab().toImage();
      // The bubble's white body in the left margin, halfway up the bubble.
      const int bubbleTop = down ? 0 : 20, bubbleHeight = image.height() - 20;
      EXPECT_GE(image.pixelColor(6, bubbleTop + bubbleHeight / 2).red(), 240);
      const QString name = QStringLiteral("/emoji_popup_%1_%2.png")
                               .arg(more ? QStringLiteral("more") : QStringLiteral("nomore"),
                                    down ? QStringLiteral("above") : QStringLiteral("below"));
      EXPECT_TRUE(image.save(folder + name));
    }
  }
}

}  // namespace

}  // namespace ZVEmojiWindow_test
