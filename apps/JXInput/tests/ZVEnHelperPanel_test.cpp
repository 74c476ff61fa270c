// The English helper's full panel: where the layout engine puts the rows,
// the page buttons and the cloud indicator; pages and their buttons; how a
// row splits and colours the word, sizes the meaning link and answers
// clicks; the credit line; and the panel and the strip drawn offscreen,
// checked at sampled pixels away from the text (the pictures are written to
// the build's Testing/en_helper_grabs).
#include "ZVEnHelperFakeSource.h"
#include "apps/JXInput/EnHelper/ZVCircleView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperCandView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperCloudView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperContentView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperPreferredView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperTextView.h"
#include "apps/JXInput/EnHelper/ZVEnHelperView.h"
#include "apps/JXInput/EnHelper/ZVStateBtn.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXScopedAddresses.h"
#include "platform/window/JXScheduler.h"
#include "ui/link/HyperLinkButton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Every character 8 points wide; lines 18 points high.
JXSize fixedAdvance(const QString& text, const QFont&) { return {8.0 * text.size(), 18}; }

// Each test gets a new full panel wired to the source and controller below; the panel member is
// declared last, so it is destroyed before the source, controller and scheduler it points to or
// runs on.
class EnPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Called before the panel is constructed, since Qt widgets need an application object to exist
    // first.
    jxqt::guiApp();
    m_panel = std::make_unique<ZVEnHelperView>();
    m_panel->setDataSource(&m_source);
    m_panel->setDelegate(&m_controller);
  }
  void TearDown() override {
    // The measurer and the opener are static hooks that outlive a single test; the opener
    // installed by the link test captures a local list by reference, so leaving it set would let a
    // later test write through a dangling reference.
    ZVEnHelperCandView::setMeasurerForTesting(nullptr);
    JXLinkStyle::setOpenerForTesting(nullptr);
  }
  // The rows shown, top first.
  QList<ZVEnHelperCandView*> rows() const {
    // Slots 0 to 8 are scanned because a page never shows more than nine rows; slots that exist
    // but are hidden are left out, since shrinking the list hides rows instead of deleting them.
    QList<ZVEnHelperCandView*> out;
    ZVEnHelperTextView* list = m_panel->textView();
    for (int i = 0; i < 9; ++i)
      if (list->row(i) != nullptr && !list->row(i)->isHidden()) out << list->row(i);
    return out;
  }

  // Animation time moves only through advance(), which the breathing check near the end uses to
  // reach advance(1.6) without waiting.
  JXScopedManualScheduler m_scheduler;
  ZVEnFakeSource m_source;
  ZVEnFakeController m_controller;
  std::unique_ptr<ZVEnHelperView> m_panel;
};

// The layout engine's rects count y upward from the panel's bottom, while Qt geometry counts down
// from the top: the text area at y 50 with height 72, three rows of 24, becomes Qt top 133 - 50 -
// 72 = 11.
TEST_F(EnPanelTest, LaysOutThreeRowsAboveTheButtonsWithTheCloudInTheCorner) {
  m_source.fill(3);
  // A cloud status of 10 must leave every rect exactly as status 0 does.
  for (qint32 cloud : {0, 10}) {
    m_source.cloud = cloud;
    m_panel->updateView();
    const ZVEnHelperLayoutEngine& layout = m_panel->layoutEngine();
    EXPECT_EQ(layout.textRect(), (JXRect{1, 50, 350, 72})) << cloud;
    EXPECT_EQ(layout.pageUpRect(), (JXRect{11, 7, 30, 17})) << cloud;
    EXPECT_EQ(layout.pageDownRect(), (JXRect{41, 7, 30, 17})) << cloud;
    EXPECT_EQ(layout.stateBtnRect(), (JXRect{317, 7, 19, 17})) << cloud;
    EXPECT_EQ(layout.wholeRect(), (JXRect{0, 0, 364, 133})) << cloud;
    EXPECT_EQ(m_panel->panelFrame(), layout.wholeRect());
    EXPECT_EQ(QSize(m_panel->width(), m_panel->height()), QSize(364, 133));
  }
  // The circle's 30 x 30 in the top-right corner; in Qt the rows start
  // below it, 133 - 50 - 72 = 11 from the top.
  EXPECT_EQ(m_panel->layoutEngine().cloudRect(), (JXRect{334, 103, 30, 30}));
  EXPECT_EQ(m_panel->cloudView()->geometry(), QRect(334, 0, 30, 30));
  EXPECT_EQ(m_panel->textView()->geometry(), QRect(1, 11, 350, 72));
  // The page-up rect at y 7 with height 17 lands at Qt top 133 - 7 - 17 = 109.
  EXPECT_EQ(m_panel->pageUpBtn()->geometry(), QRect(11, 133 - 7 - 17, 30, 17));

  // Nothing to show: the panel hides with an empty frame.
  m_source.prompts.clear();
  // With no candidates and no cloud status the frame is empty and the panel hides.
  m_source.cloud = 0;
  m_panel->updateView();
  EXPECT_TRUE(m_panel->panelFrame().isEmpty());
  EXPECT_TRUE(m_panel->isHidden());
  // A cloud status alone keeps the panel up, without rows.
  m_source.cloud = 10;
  m_panel->updateView();
  // Only the rows go: the frame keeps the full width of 364 but shrinks to 28 + 14 = 42 high.
  EXPECT_EQ(m_panel->panelFrame(), (JXRect{0, 0, 364, 28 + 14}));
}

// highlightedRow counts rows from 1 at the top, so selection s lights row s % 9 + 1: selection 4
// lights row 5, and selection 12 on the page starting at 9 lights row 4. With at most nine
// candidates both page buttons are hidden; otherwise page-up is enabled off the first page and
// page-down while a later page exists.
TEST_F(EnPanelTest, PagesOfNineRowsAndThePageButtons) {
  struct Case {
    int candidates;
    qint32 selection;
    int rows;
    bool buttonsHidden, upEnabled, downEnabled;
    int highlightedRow;  // 0: none
  };
  const Case cases[] = {
      {3, 0, 3, true, false, false, 1},  {9, 4, 9, true, false, false, 5},   {10, 0, 9, false, false, true, 1},
      {10, 9, 1, false, true, false, 1}, {10, -1, 9, false, false, true, 0}, {20, 12, 9, false, true, true, 4},
  };
  for (const Case& c : cases) {
    m_source.fill(c.candidates);
    m_source.selection = c.selection;
    m_panel->updateView();
    const QList<ZVEnHelperCandView*> shown = rows();
    ASSERT_EQ(shown.size(), c.rows) << c.candidates << " " << c.selection;
    // The page start is |selection| / 9 * 9, so 12 gives 9, and -1, meaning no selection, still
    // gives the first page.
    EXPECT_EQ(m_panel->textView()->startIndex(), std::abs(c.selection) / 9 * 9);
    EXPECT_EQ(m_panel->pageUpBtn()->isHidden(), c.buttonsHidden) << c.candidates << " " << c.selection;
    EXPECT_EQ(m_panel->pageDownBtn()->isHidden(), c.buttonsHidden) << c.candidates << " " << c.selection;
    if (!c.buttonsHidden) {
      EXPECT_EQ(m_panel->pageUpBtn()->isEnabled(), c.upEnabled) << c.candidates << " " << c.selection;
      EXPECT_EQ(m_panel->pageDownBtn()->isEnabled(), c.downEnabled) << c.candidates << " " << c.selection;
    }
    for (ZVEnHelperCandView* row : shown)
      EXPECT_EQ(row->isHighlighted(), row->rowIndex() == c.highlightedRow) << c.selection << " " << row->rowIndex();
    // Rows are numbered from the top, each with its page's candidate.
    EXPECT_EQ(shown.first()->rowIndex(), 1);
    // fill() makes "word9" and the default typed letters are "wor", so the first row of the page
    // at 9 shows "d9" as its rest.
    EXPECT_EQ(shown.first()->restText(), QStringLiteral("d%1").arg(m_panel->textView()->startIndex()));
    EXPECT_EQ(shown.first()->geometry().top(), 0);
    // Every row is 24 high, so a full page is 216 and the page at 9 with ten candidates is a
    // single row of 24.
    EXPECT_EQ(m_panel->textView()->frame().height, 24.0 * c.rows);
  }
  // The disabled page-up shows its pale image.
  m_source.fill(10);
  m_source.selection = 0;
  m_panel->updateView();
  EXPECT_EQ(m_panel->pageUpBtn()->currentImage().pixelColor(15, 6), QColor(200, 200, 200));
}

// Shrinking from nine to four candidates keeps slot 0's widget and hides the unused slots;
// deleting every direct child of the list then checks that the next update builds rows again
// rather than reusing freed pointers.
TEST_F(EnPanelTest, RowsAreMadeOnceAndMadeAgainWhenTakenAway) {
  m_source.fill(9);
  m_panel->updateView();
  ZVEnHelperCandView* first = m_panel->textView()->row(0);
  m_source.fill(4);
  m_panel->updateView();
  EXPECT_EQ(m_panel->textView()->row(0), first) << "reused";
  EXPECT_TRUE(m_panel->textView()->row(6)->isHidden());
  for (QWidget* child : m_panel->textView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  m_panel->updateView();
  EXPECT_EQ(rows().size(), 4) << "made again";
}

// The source's pageDown moves 0 to (0 / 9 + 1) * 9 = 9 and then to 18, where only candidates 18
// and 19 remain, so the resizer gets 47 + 2 * 24 + 14 = 109 high; page-up from 18 returns to (18 /
// 9 - 1) * 9 = 9.
TEST_F(EnPanelTest, PagingButtonsMoveThePageAndStopTheCloud) {
  m_source.fill(20);
  m_source.play = true;
  JXSize resized;
  m_panel->setWindowResizer([&](double w, double h) { resized = {w, h}; });
  m_panel->updateView();
  m_panel->pageDownBtn()->click();
  EXPECT_EQ(m_source.selection, 9);
  EXPECT_FALSE(m_source.play) << "no cloud animation after paging";
  EXPECT_EQ(resized.height, 47 + 9 * 24 + 14);
  m_panel->pageDownBtn()->click();
  EXPECT_EQ(m_source.selection, 18);
  EXPECT_EQ(rows().size(), 2);
  EXPECT_EQ(resized.height, 47 + 2 * 24 + 14);
  m_panel->pageUpBtn()->click();
  EXPECT_EQ(m_source.selection, 9);
}

// The switch writes the new state to the source at once, but the cloud view only shows or hides on
// the next updateView.
TEST_F(EnPanelTest, TheViewStateSwitchHidesTheCloudAtTheNextUpdate) {
  ZVEnHelperContentView content;
  content.setDataSource(&m_source);
  content.setDelegate(&m_controller);
  m_source.fill(3);
  m_source.cloud = 10;
  m_source.state = 1;
  content.updateView();
  QAbstractButton* toggle = content.enHelperView()->stateBtn();
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_FALSE(content.enHelperView()->cloudView()->isHidden());
  toggle->click();
  EXPECT_EQ(m_source.state, 0);
  content.updateView();
  EXPECT_TRUE(content.enHelperView()->cloudView()->isHidden());
  toggle->click();
  EXPECT_EQ(m_source.state, 1);
  content.updateView();
  EXPECT_FALSE(content.enHelperView()->cloudView()->isHidden());
}

// updateView returns true only on a step where the source turns from the strip to the full panel;
// staying on the panel or going back to the strip returns false. The content view takes the size
// of whichever is shown, 260 x 32 or 364 x 133.
TEST_F(EnPanelTest, TheContentViewAnswersYesOnlyForTheSwitchToTheFullPanel) {
  ZVEnHelperContentView content;
  content.setDataSource(&m_source);
  m_source.fill(3);
  struct Step {
    bool preferred;
    bool answer;
    QSize size;
  };
  const Step steps[] = {{true, false, {260, 32}},   {true, false, {260, 32}}, {false, true, {364, 133}},
                        {false, false, {364, 133}}, {true, false, {260, 32}}, {false, true, {364, 133}}};
  for (const Step& s : steps) {
    m_source.preferred = s.preferred;
    EXPECT_EQ(content.updateView(), s.answer) << s.preferred;
    EXPECT_EQ(content.size(), s.size);
    EXPECT_EQ(content.preferredView()->isHidden(), !s.preferred);
    EXPECT_EQ(content.enHelperView()->isHidden(), s.preferred);
  }
}

// The typed letters must match, case included, right after the left prefix, as "my hello" shows;
// "he" is shorter than "hel", so it is all rest. Words longer than 22 characters keep their first
// 22 and gain "...", giving "abc" + "defghijklmnopqrstuv...".
TEST_F(EnPanelTest, RowsSplitTheWordIntoPrefixTypedLettersAndRest) {
  struct Case {
    const char* word;
    const char* left;
    const char* mid;
    const char* partLeft;
    const char* partMid;
    const char* partRest;
  };
  const Case cases[] = {
      {"Hello", "", "Hel", "", "Hel", "lo"},
      {"hello", "", "Hel", "", "", "hello"},  // case counts: drawn wholly in the rest colour
      {"world", "", "hel", "", "", "world"},
      {"he", "", "hel", "", "", "he"},
      {"my hello", "my ", "hel", "my ", "hel", "lo"},
      {"abcdefghijklmnopqrstuvwxyz1234", "", "abc", "", "abc", "defghijklmnopqrstuv..."},
  };
  for (const Case& c : cases) {
    m_source.prompts = {{{QStringLiteral("word"), QString::fromLatin1(c.word)}}};
    m_source.left = QString::fromLatin1(c.left);
    m_source.mid = QString::fromLatin1(c.mid);
    m_panel->updateView();
    ZVEnHelperCandView* row = rows().value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->numText(), QStringLiteral("1.")) << c.word;
    EXPECT_EQ(row->leftText(), QString::fromLatin1(c.partLeft)) << c.word;
    EXPECT_EQ(row->middleText(), QString::fromLatin1(c.partMid)) << c.word;
    EXPECT_EQ(row->restText(), QString::fromLatin1(c.partRest)) << c.word;
  }
}

TEST_F(EnPanelTest, RowsDrawTheTypedLettersOrangeAndTheRestDark) {
  // The rest "Hel" repeats the typed letters, so the colours must follow the position of the
  // split, not a search for matching text.
  m_source.prompts = {{{QStringLiteral("word"), QStringLiteral("HelHelHel")}}};
  m_source.mid = QStringLiteral("HelHel");
  // With no selection no highlight fill lies under the sampled pixels.
  m_source.selection = -1;
  m_panel->updateView();
  ZVEnHelperCandView* row = rows().value(0);
  ASSERT_NE(row, nullptr);
  const QImage picture = row->grab().toImage();
  const auto count = [&](const JXRect& r, const QColor& color) {
    // Row rects use bottom-up coordinates, so JXToQt flips them with the row's height before
    // pixels are read.
    const QRectF qt = JXToQt(r, ZVEnHelperCandView::kHeight);
    int n = 0;
    for (int y = static_cast<int>(qt.top()); y < static_cast<int>(qt.bottom()); ++y)
      for (int x = static_cast<int>(qt.left()); x < static_cast<int>(qt.right()); ++x)
        if (picture.pixelColor(x, y) == color) ++n;
    return n;
  };
  EXPECT_GT(count(row->middleRect(), ZVEnHelperCandView::kMiddleColor), 0);
  EXPECT_EQ(count(row->middleRect(), ZVEnHelperCandView::kRestColor), 0);
  EXPECT_GT(count(row->rightRect(), ZVEnHelperCandView::kRestColor), 0);
  EXPECT_EQ(count(row->rightRect(), ZVEnHelperCandView::kMiddleColor), 0);
  EXPECT_EQ(ZVEnHelperCandView::kMiddleColor, QColor(237, 101, 11));
  EXPECT_EQ(ZVEnHelperCandView::kRestColor, QColor(48, 48, 48));
}

// fixedAdvance makes each character 8 wide, so a meaning of n characters wants 8n plus 4; that
// width is capped at 160 + 4 and at the room between the word's end and 15 from the row's right
// edge at 350.
TEST_F(EnPanelTest, TheMeaningLinkIsRightAlignedAndAtMost160PointsWide) {
  ZVEnHelperCandView::setMeasurerForTesting(fixedAdvance);
  struct Case {
    const char* word;
    int meaningChars;
    double linkWidth;
  };
  // "1." is 16 wide: the word starts at 15 + 16 + 8 = 39.
  const Case cases[] = {
      {"word", 3, 24 + 4},                             // narrow: its own width
      {"word", 30, 160 + 4},                           // wider than 160
      {"wordwordwordwordwordwo", 20, 120 + 4},         // the room: 350 - 15 - (39 + 22 x 8) = 120
      {"wordwordwordwordwordwordwordwo", 20, 96 + 4},  // cut at 22 + "...": room 350 - 15 - 239 = 96
  };
  for (const Case& c : cases) {
    m_source.mid = QStringLiteral("wor");
    m_source.prompts = {{{QStringLiteral("word"), QString::fromLatin1(c.word)},
                         {QStringLiteral("means"), QString(c.meaningChars, QChar(u'义'))}}};
    m_panel->updateView();
    ZVEnHelperCandView* row = rows().value(0);
    ASSERT_NE(row, nullptr);
    const JXRect link = row->chineseRect();
    EXPECT_EQ(link.width, c.linkWidth) << c.word;
    // The link always ends at 350 - 15 = 335, so its x is 335 minus its width, 335 - 28 = 307 for
    // the three-character meaning.
    EXPECT_EQ(link.maxX(), 350 - 15) << "right-aligned";
    EXPECT_EQ(link.y, 5);
    // Clicks left of the link's x fall in the word's rect, which spans the full row height of 24.
    EXPECT_EQ(row->enStrRect(), (JXRect{0, 0, link.x, 24})) << "left of the meaning commits";
    EXPECT_EQ(row->linkButton()->width(), static_cast<int>(link.width));
    EXPECT_EQ(row->linkButton()->text(), QString(c.meaningChars, QChar(u'义')));
  }
}

// The opener hook records URLs instead of opening them. The word's '/', '?', space, '#' and '%'
// are percent-encoded and appended to the dictionary base after a '/'; with no base nothing is
// opened, yet the delegate's Chinese count still rises by one.
TEST_F(EnPanelTest, TheMeaningOpensTheEscapedWordAndIsCountedEvenWithoutAnAddress) {
  QStringList opened;
  JXLinkStyle::setOpenerForTesting([&](const QString& url) { opened << url; });
  const QString word = QStringLiteral("rock/roll? a#b%") + QString(20, QLatin1Char('x'));
  // Starts from an empty address set; each loop pass then writes either the dictionary base or
  // nothing.
  jxtest::ScopedAddresses addresses({});
  for (const QString& base : {QStringLiteral("https://dict.example/w"), QString()}) {
    QVariantMap set;
    if (!base.isEmpty()) set.insert(QStringLiteral("enDictionary"), base);
    ASSERT_TRUE(addresses.set(set));
    opened.clear();
    m_controller.chineseClicks = 0;
    m_source.prompts = {{{QStringLiteral("word"), word}, {QStringLiteral("means"), QStringLiteral("摇滚")}}};
    m_panel->updateView();
    ZVEnHelperCandView* row = rows().value(0);
    ASSERT_NE(row, nullptr);
    ZVLinkButton* link = row->linkButton();
    const QPointF inside(link->width() / 2.0, link->height() / 2.0);
    // A press and release sent straight to the button act as one left click in its middle, with no
    // real pointer involved.
    QMouseEvent press(QEvent::MouseButtonPress, inside, link->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
    if (base.isEmpty()) {
      EXPECT_TRUE(opened.isEmpty());
    } else {
      EXPECT_EQ(opened,
                QStringList{base + QStringLiteral("/rock%2Froll%3F%20a%23b%25") + QString(20, QLatin1Char('x'))});
    }
    EXPECT_EQ(m_controller.chineseClicks, 1) << base.toStdString();
    EXPECT_TRUE(m_controller.commits.isEmpty()) << "a click on the meaning commits nothing";
  }
}

// The same row widget is reused for a word without a meaning, so every piece of the old link must
// be cleared: URL, text, visibility and rect.
TEST_F(EnPanelTest, ACandidateWithoutAMeaningClearsItsRowsLink) {
  const jxtest::ScopedAddresses addresses({{QStringLiteral("enDictionary"), QStringLiteral("https://dict.example")}});
  ASSERT_TRUE(addresses.written());
  m_source.prompts = {
      {{QStringLiteral("word"), QStringLiteral("hello")}, {QStringLiteral("means"), QStringLiteral("你好")}}};
  m_panel->updateView();
  ZVEnHelperCandView* row = rows().value(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->linkButton()->theURLString(), QStringLiteral("https://dict.example/hello"));
  EXPECT_EQ(m_panel->creditLine(), ZVEnHelperView::kCreditLine);
  m_source.prompts = {{{QStringLiteral("word"), QStringLiteral("helmet")}}};
  m_panel->updateView();
  EXPECT_EQ(rows().value(0), row);
  EXPECT_TRUE(row->linkButton()->theURLString().isEmpty()) << "never the previous word's page";
  EXPECT_TRUE(row->linkButton()->text().isEmpty());
  EXPECT_TRUE(row->linkButton()->isHidden());
  EXPECT_TRUE(row->chineseRect().isEmpty());
  EXPECT_TRUE(m_panel->creditLine().isEmpty()) << "no meanings, nothing to credit";
  // Only the word commits now; the empty right end does nothing.
  row->clickedAt({340, 12});
  EXPECT_TRUE(m_controller.commits.isEmpty());
  row->clickedAt({row->rightRect().x + 2, 12});
  EXPECT_EQ(m_controller.commits, QList<qint32>{0});
}

// Row positions use bottom-up y over the 9 x 24 = 216 high list: the fourth row from the top spans
// 120 to 144, so y 132 is its middle, and hovering there selects 9 + 3 = 12.
TEST_F(EnPanelTest, HoverSelectsTheRowUnderThePointerAndAClickCommitsIt) {
  m_source.fill(20);
  m_source.selection = 9;
  m_panel->updateView();
  ZVEnHelperTextView* list = m_panel->textView();
  // The fourth row of the second page: 9 rows of 24, counted from the top.
  const JXPoint fourth{100, 9 * 24 - 3 * 24 - 12};
  list->hoverAt(fourth);
  EXPECT_EQ(m_source.selection, 12);
  EXPECT_TRUE(list->row(3)->isHighlighted());
  EXPECT_FALSE(list->row(0)->isHighlighted());
  const int sets = m_source.selectionSets;
  // y 137 stays inside 120 to 144, so setSelectedCandIndex is not called again and selectionSets
  // is unchanged.
  list->hoverAt({120, fourth.y + 5});
  EXPECT_EQ(m_source.selectionSets, sets) << "moving within the same row changes nothing";
  EXPECT_EQ(m_source.selection, 12);
  EXPECT_TRUE(m_controller.commits.isEmpty()) << "hovering never commits";
  list->row(3)->clickedAt({40, 12});
  EXPECT_EQ(m_controller.commits, QList<qint32>{12});
}

// In row coordinates y 23.8 is near the top edge and 0.2 near the bottom; only selection 0, the
// top row, leaves its top corners outside the path.
TEST_F(EnPanelTest, OnlyTheFirstRowsHighlightHasRoundTopCorners) {
  m_source.fill(3);
  for (qint32 selection : {0, 1}) {
    m_source.selection = selection;
    m_panel->updateView();
    ZVEnHelperCandView* row = rows().value(selection);
    ASSERT_TRUE(row->isHighlighted());
    const QPainterPath path = row->highlightPath();
    const bool round = selection == 0;
    EXPECT_EQ(path.contains(QPointF(0.2, 23.8)), !round) << "top left";
    EXPECT_EQ(path.contains(QPointF(349.8, 23.8)), !round) << "top right";
    EXPECT_TRUE(path.contains(QPointF(0.2, 0.2))) << "square bottom";
    EXPECT_TRUE(path.contains(QPointF(349.8, 0.2)));
    // Drawn: Qt's top row of pixels is the row's top edge.
    const QImage picture = row->grab().toImage();
    // In the grabbed image y 0 is the top, so a rounded first row leaves pixel (0, 0) unfilled
    // while (0, 23) at the bottom is filled.
    EXPECT_EQ(picture.pixelColor(0, 0) == ZVEnHelperCandView::kHighColor, !round);
    EXPECT_EQ(picture.pixelColor(0, 23), ZVEnHelperCandView::kHighColor);
    EXPECT_EQ(picture.pixelColor(200, 12), ZVEnHelperCandView::kHighColor);
  }
}

#ifdef JX_EN_HELPER_GRABS
// Built only when JX_EN_HELPER_GRABS names a directory; mkpath creates it if needed before each
// image is written.
void save(const QImage& picture, const char* name) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(JX_EN_HELPER_GRABS)));
  const QString path = QStringLiteral(JX_EN_HELPER_GRABS "/") + QLatin1String(name);
  ASSERT_TRUE(picture.save(path)) << path.toStdString();
}
#endif

TEST_F(EnPanelTest, GrabsOfThePanelAndTheStripForReview) {
  m_source.prompts = {
      {{QStringLiteral("word"), QStringLiteral("Hello")}, {QStringLiteral("means"), QStringLiteral("你好")}},
      {{QStringLiteral("word"), QStringLiteral("Help")}, {QStringLiteral("means"), QStringLiteral("帮助；救命")}},
      {{QStringLiteral("word"), QStringLiteral("Helmet")}, {QStringLiteral("means"), QStringLiteral("头盔")}},
  };
  m_source.mid = QStringLiteral("Hel");
  m_source.selection = 0;
  for (qint32 cloud : {0, 20}) {
    ZVEnHelperContentView content;
    content.setDataSource(&m_source);
    m_source.cloud = cloud;
    m_source.play = false;
    content.updateView();
    const QImage picture = content.grab().toImage();
    ASSERT_EQ(picture.size(), QSize(364, 133));
    // Sampled away from text: row 1's highlight, the background, the
    // separator, outside the background.
    EXPECT_EQ(picture.pixelColor(200, 133 - 50 - 72 + 12), ZVEnHelperCandView::kHighColor);
    // y 53 falls inside row 2, which spans Qt 35 to 59 and is not selected.
    EXPECT_GE(picture.pixelColor(250, 133 - 50 - 30).red(), 250) << "row 2 on white";
    EXPECT_EQ(picture.pixelColor(200, 133 - 29), QColor(175, 175, 175)) << "the separator";
    EXPECT_EQ(picture.pixelColor(360, 132).alpha(), 0) << "clear outside the background";
    // The top-right 88 x 60 corner is searched pixel by pixel for the result image's colour, which
    // should appear only for status 20.
    const QImage corner = picture.copy(364 - 88, 0, 88, 60);
    bool sky = false;
    for (int y = 0; y < corner.height(); ++y)
      for (int x = 0; x < corner.width(); ++x) sky = sky || corner.pixelColor(x, y) == QColor(90, 160, 240);
    EXPECT_EQ(sky, cloud == 20) << "the result image in the corner";
#ifdef JX_EN_HELPER_GRABS
    save(picture, cloud == 0 ? "en_panel_3_rows.png" : "en_panel_3_rows_cloud.png");
#endif
  }
  // The circle while the agent is asked: grown in, the cloud breathing.
  {
    ZVEnHelperContentView content;
    content.setDataSource(&m_source);
    m_source.cloud = 10;
    m_source.play = true;
    content.updateView();
    // Advancing the manual scheduler by 1.6 carries the circle through growing in and into the
    // breathing animation.
    m_scheduler->advance(1.6);
    ASSERT_TRUE(content.enHelperView()->cloudView()->animationView()->isBreathing());
    const QImage picture = content.grab().toImage();
    EXPECT_EQ(content.enHelperView()->cloudView()->geometry(), QRect(334, 0, 30, 30));
    // x 349 is the circle's horizontal centre, 334 + 15, and y 6 lies on its white rim near the
    // top.
    const QColor rim = picture.pixelColor(334 + 15, 6);
    EXPECT_GE(std::min({rim.red(), rim.green(), rim.blue(), rim.alpha()}), 250) << "the white circle";
#ifdef JX_EN_HELPER_GRABS
    save(picture, "en_panel_3_rows_asking.png");
#endif
  }

  // The preferred flag switches the content view to the 260 x 32 strip; selection 0 lights it, so
  // (130, 2), just inside the margin, has the highlight colour.
  m_source.preferred = true;
  ZVEnHelperContentView content;
  content.setDataSource(&m_source);
  content.updateView();
  const QImage strip = content.grab().toImage();
  ASSERT_EQ(strip.size(), QSize(260, 32));
  EXPECT_EQ(strip.pixelColor(130, 2), ZVEnHelperCandView::kHighColor);
#ifdef JX_EN_HELPER_GRABS
  save(strip, "en_strip.png");
#endif
}

}  // namespace
