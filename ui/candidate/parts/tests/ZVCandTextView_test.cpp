#include "ui/candidate/parts/ZVCandTextView.h"

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXScheduler.h"
#include "ui/candidate/parts/ZVLayerWidget.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kOrdinary(0, 0, 255);
const QColor kSelected(255, 0, 0);

// A 16-point font under the fixed measurer: a character is 8 wide, a line
// 20 high, so the row "1.c0" is 32 wide and its rectangle 42 + marks wide
// and 22 high.
class CandTextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_view.setDataSource(&m_source);
    m_view.setDelegate(&m_delegate);
    m_view.setFont(JXFont(QString(), 16));
    m_view.setCandiColor(kOrdinary, kSelected);
  }

  JXRect layout() {
    m_view.updateCandidates();
    return m_view.candiLayout();
  }
  bool shown(const QWidget* w) const { return w != nullptr && !w->isHidden(); }

  jxpartstest::GuiAppFirst m_app;
  JXFixedTextMeasurer m_fixed;
  JXScopedTextMeasurer m_scope{m_fixed};
  JXScopedManualScheduler m_scheduler;
  jxpartstest::FakeSource m_source{10};
  jxpartstest::RecordingDelegate m_delegate;
  ZVCandTextView m_view;
};

// The rows sit one point below the shadow's edge; without a shadow the
// view's children count from a line one point up, so no row reaches below
// the view's bottom (where Qt would cut the glyphs' bottom).
TEST_F(CandTextViewTest, RowsShowWholeInsideTheViewWithoutAShadow) {
  const JXRect rect = layout();
  ASSERT_EQ(m_view.shadowPadding().bottom, 0);
  m_view.resize(int(std::ceil(rect.width)), int(std::ceil(rect.height)));
  ZVLayerWidget::placeLayerChildren(&m_view);  // as its resize event does once it shows
  EXPECT_EQ(m_view.candRect(0).y, -1) << "the layout keeps the row one point below the edge";
  EXPECT_EQ(m_view.layerBaseline(), 1);
  const QRect bounds(QPoint(0, 0), m_view.size());
  int rows = 0;
  for (const QObject* child : m_view.children()) {
    const auto* row = dynamic_cast<const ZVTextLayer*>(child);
    if (row == nullptr || row->isHidden()) continue;
    ++rows;
    EXPECT_TRUE(bounds.contains(row->geometry()))
        << row->geometry().y() << "+" << row->geometry().height() << " in " << bounds.height();
    EXPECT_EQ(row->geometry().bottom(), bounds.bottom());
  }
  EXPECT_GT(rows, 0);
}

TEST_F(CandTextViewTest, MarkImagesComeFromTheResourcesTinted) {
  ASSERT_FALSE(m_view.cloudCornerImage(false).isNull());
  ASSERT_FALSE(m_view.cloudFailedImage(true).isNull());
  ASSERT_EQ(m_view.cloudAnimImages().size(), 10);
  for (const QImage& frame : m_view.cloudAnimImages()) EXPECT_FALSE(frame.isNull());
  ASSERT_FALSE(m_view.fetchMoreImage(false).isNull());
  // The shape keeps its alpha; its colour is the one asked for.
  const QImage& corner = m_view.cloudCornerImage(true);
  int opaque = 0;
  for (int y = 0; y < corner.height(); ++y)
    for (int x = 0; x < corner.width(); ++x) {
      const QColor c = corner.pixelColor(x, y);
      if (c.alpha() == 255) {
        ++opaque;
        EXPECT_EQ(c, kSelected);
      }
    }
  EXPECT_GT(opaque, 20);
  EXPECT_EQ(m_view.fetchMoreMarkRect(0).size(), JXImagePointSize(m_view.fetchMoreImage(false)));
}

TEST_F(CandTextViewTest, RowsLineUpInWholePointsInsideTheShadowPadding) {
  m_source.pageSize = 3;
  ZVShadowNode shadow;
  shadow.radius = 4;
  shadow.offset = {0, -1};
  m_view.setSkinShadow(&shadow);  // padding (4, 4, 3, 5)
  EXPECT_EQ(layout(), (JXRect{4, 4, 126 + 8, 22 + 8}));
  EXPECT_EQ(m_view.candRect(0), (JXRect{4, 4, 42, 22}));
  EXPECT_EQ(m_view.candRect(1), (JXRect{46, 4, 42, 22}));
  EXPECT_EQ(m_view.candRect(2), (JXRect{88, 4, 42, 22}));
  EXPECT_EQ(m_view.floatOffsetY(), 21.0 / 6);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(shown(m_view.candLayer(i)));
    EXPECT_EQ(m_view.candLayer(i)->frame(), m_view.candRect(i));
    EXPECT_EQ(m_view.candLayer(i)->string().string(), QStringLiteral("%1.c%2").arg(i + 1).arg(i));
    EXPECT_EQ(m_view.candLayer(i)->drawOffset(), (JXPoint{0, 1}));
  }
  EXPECT_EQ(m_view.candLayer(3), nullptr);

  // A font that measures fractional widths: x goes on from whole numbers.
  m_view.setFont(JXFont(QString(), 15));  // characters 7.5 wide, rows 30 + 10
  layout();
  EXPECT_EQ(m_view.candRect(0).x, 4);
  EXPECT_EQ(m_view.candRect(0).width, 40);
  EXPECT_EQ(m_view.candRect(1).x, 44);
}

TEST_F(CandTextViewTest, CloudStatusDecoratesTheFirstTwoRows) {
  enum Mark { kNone, kCorner, kFailed };
  struct Case {
    int status;
    Mark mark0, mark1;
    double extra0, extra1;
    bool animation;
  };
  const Case cases[] = {
      {23, kCorner, kCorner, 14, 14, false}, {21, kCorner, kFailed, 14, 29, false}, {22, kNone, kCorner, 0, 14, false},
      {30, kNone, kFailed, 0, 29, false},    {10, kNone, kNone, 0, 29, true},       {0, kNone, kNone, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    m_source.cloud = c.status;
    layout();
    const JXRect row0 = m_view.candRect(0), row1 = m_view.candRect(1);
    EXPECT_EQ(row0.width, 42 + c.extra0);
    EXPECT_EQ(row1.width, 42 + c.extra1);
    EXPECT_EQ(row1.x, row0.maxX());
    const Mark marks[2] = {c.mark0, c.mark1};
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE(n);
      const auto& mark = m_view.cloudMark(n);
      const double textEnd = m_view.candRect(n).x + 32;
      const bool highlighted = n == 0;  // the selection is on row 0
      if (marks[n] == kNone) {
        EXPECT_FALSE(mark.has_value());
        EXPECT_FALSE(shown(m_view.cloudMarkLayer(n)));
        continue;
      }
      ASSERT_TRUE(mark.has_value());
      EXPECT_EQ(mark->idx, n);
      ASSERT_TRUE(shown(m_view.cloudMarkLayer(n)));
      const ZVContentLayer& layer = *m_view.cloudMarkLayer(n);
      if (marks[n] == kCorner) {
        EXPECT_EQ(mark->image, m_view.cloudCornerImage(highlighted));
        EXPECT_EQ(mark->point, (JXPoint{textEnd, 20 + 1 - 9}));
        EXPECT_EQ(mark->fraction, 1.0);
        EXPECT_EQ(layer.frame(), (JXRect{textEnd, 12, 14, 10}));
      } else {
        EXPECT_EQ(mark->image, m_view.cloudFailedImage(highlighted));
        // 4 after the text, centred on the corner's height: (21 - 10) >> 1.
        EXPECT_EQ(mark->point, (JXPoint{textEnd + 4, 5}));
        EXPECT_EQ(mark->fraction, 63.0 / 255);
        EXPECT_EQ(layer.frame(), (JXRect{textEnd + 4, 5, 29, 12}));
      }
      EXPECT_EQ(layer.contents(), mark->image);
      EXPECT_EQ(layer.opacity(), mark->fraction);
    }
    EXPECT_EQ(shown(m_view.cloudLayer()), c.animation);
    EXPECT_EQ(m_view.cloudAnimating(), c.animation);
    if (c.animation) {
      EXPECT_EQ(m_view.cloudLayer()->frame(), (JXRect{row1.x + 32 + 2, 5, 29, 12}));
    }
  }
}

TEST_F(CandTextViewTest, StatusZeroDropsTheRecordsAndHidesEveryCloudLayer) {
  m_source.cloud = 21;
  layout();
  ASSERT_TRUE(m_view.cloudMark(0) && m_view.cloudMark(1));
  m_source.cloud = 10;
  layout();
  ASSERT_TRUE(m_view.cloudAnimating());
  m_source.cloud = 0;
  layout();
  EXPECT_FALSE(m_view.cloudMark(0) || m_view.cloudMark(1));
  EXPECT_FALSE(shown(m_view.cloudLayer()));
  EXPECT_FALSE(shown(m_view.cloudMarkLayer(0)));
  EXPECT_FALSE(shown(m_view.cloudMarkLayer(1)));
  EXPECT_FALSE(m_view.cloudAnimating());
}

TEST_F(CandTextViewTest, CloudAnimationStepsThroughTheTenFramesAndRepeats) {
  m_source.cloud = 10;
  layout();
  const QList<QImage>& frames = m_view.cloudAnimImages();
  EXPECT_EQ(m_view.cloudLayer()->presentedContents(), frames.at(0));
  m_scheduler->advance(0.09);
  EXPECT_EQ(m_view.cloudLayer()->presentedContents(), frames.at(1));
  m_scheduler->advance(0.4);  // 0.49 s
  EXPECT_EQ(m_view.cloudLayer()->presentedContents(), frames.at(6));
  m_scheduler->advance(0.36);  // 0.85 s: the second round
  EXPECT_EQ(m_view.cloudLayer()->presentedContents(), frames.at(0));
  // Laying out again while the request runs keeps the animation going.
  layout();
  EXPECT_EQ(m_view.cloudLayer()->presentedContents(), frames.at(0));
  // New colours stop it and reload the frames.
  m_view.setCandiColor(QColor(0, 128, 0), kSelected);
  EXPECT_FALSE(m_view.cloudAnimating());
}

TEST_F(CandTextViewTest, EmojiAndContactRowsGetTheFetchMoreMarkInsteadOfTheCloud) {
  m_source.cloud = 23;
  m_source.emoji = 1;
  layout();
  const JXRect row1 = m_view.candRect(1);
  ASSERT_TRUE(m_view.cloudMark(0).has_value());
  EXPECT_FALSE(m_view.cloudMark(1).has_value());
  const double markWidth = m_view.fetchMoreMarkRect(0).width;
  EXPECT_EQ(m_view.fetchMoreMarkRect(0).origin(), (JXPoint{row1.x + 32 + 6, 20 + 1 - 9}));
  EXPECT_EQ(row1.width, 42 + int(6 + markWidth));
  ASSERT_TRUE(shown(m_view.fetchMoreMarkLayer(0)));
  EXPECT_EQ(m_view.fetchMoreMarkLayer(0)->contents(), m_view.fetchMoreImage(false));
  EXPECT_FALSE(shown(m_view.fetchMoreMarkLayer(1)));

  // The contact row: gap 2; highlighted when selected.
  m_source.contact = 2;
  m_source.selected = 2;
  layout();
  const JXRect row2 = m_view.candRect(2);
  EXPECT_EQ(m_view.fetchMoreMarkRect(1).origin(), (JXPoint{row2.x + 32 + 2, 12}));
  EXPECT_EQ(row2.width, 42 + int(2 + markWidth));
  EXPECT_EQ(m_view.fetchMoreMarkLayer(1)->contents(), m_view.fetchMoreImage(true));
  EXPECT_EQ(m_view.fetchMoreMarkLayer(0)->contents(), m_view.fetchMoreImage(false));

  // An index of -1 hides its mark at the next layout.
  m_source.emoji = -1;
  layout();
  EXPECT_FALSE(shown(m_view.fetchMoreMarkLayer(0)));
  EXPECT_TRUE(shown(m_view.fetchMoreMarkLayer(1)));
  m_source.contact.reset();  // not answered: -1
  layout();
  EXPECT_FALSE(shown(m_view.fetchMoreMarkLayer(1)));
  EXPECT_EQ(m_view.addressMarkIdx(), -1);
}

TEST_F(CandTextViewTest, EmojiTakeTheColourEmojiFontAndItsDescenderOffset) {
  m_source.list[1] = QStringLiteral("\U0001F600");
  layout();
  const ZVTextLayer& row1 = *m_view.candLayer(1);
  const auto& runs = row1.string().runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, QStringLiteral("2."));
  EXPECT_EQ(runs[0].attributes.font, m_view.candsAttr().font);
  EXPECT_EQ(runs[1].attributes.font.family(), QString::fromLatin1(kJXEmojiFamily));
  EXPECT_EQ(JXFontSize(runs[1].attributes.font), 16);
  EXPECT_EQ(runs[1].attributes.color, kOrdinary);
  // Equal descents under the fixed measurer: (0 * 0.5 - 1) = -1.
  EXPECT_EQ(row1.drawOffset(), (JXPoint{0, -1}));
  EXPECT_EQ(m_view.candLayer(0)->drawOffset(), (JXPoint{0, 1}));
  EXPECT_EQ(m_view.candLayer(0)->string().runs().size(), 1u);
  // The same text again keeps the offset; a text without emoji drops it.
  layout();
  EXPECT_EQ(row1.drawOffset(), (JXPoint{0, -1}));
  m_source.list[1] = QStringLiteral("c1");
  layout();
  EXPECT_EQ(row1.drawOffset(), (JXPoint{0, 1}));
}

TEST_F(CandTextViewTest, EmojiSequencesByTheirUnits) {
  const struct {
    const char16_t* text;
    bool emoji;
  } cases[] = {
      {u"a", false},      {u"中", false},     {u"\u00A9", true},  {u"\u2122", true},  {u"\u2605", true},
      {u"\u27FF", true},  {u"\u2800", false}, {u"\u2B05", true},  {u"\u2B08", false}, {u"\u2934", true},
      {u"\u3030", true},  {u"\u303D", true},  {u"\u3299", true},  {u"\u3296", false}, {u"\U0001F600", true},
      {u"e\u0301", true}, {u"\u2B50", true},  {u"\u2B51", false},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ZVCandTextView::isEmojiSequence(text), c.emoji) << text.toStdString();
  }
  // A lone high surrogate counts too.
  EXPECT_TRUE(ZVCandTextView::isEmojiSequence(QString(QChar(0xD83D))));
}

TEST_F(CandTextViewTest, SelectionOnTheSecondPageHighlightsItsPlace) {
  m_source.selected = 6;
  m_source.pageSize = 5;
  layout();
  EXPECT_EQ(m_view.startIndex(), 5);
  EXPECT_EQ(m_view.highlightedPlace(), 1);
  EXPECT_EQ(m_view.currentPageCandidatesCount(), 5);
  EXPECT_EQ(m_view.candLayer(1)->string().string(), QStringLiteral("2.c6"));
  EXPECT_EQ(m_view.candLayer(1)->string().runs().at(0).attributes.color, kSelected);
  EXPECT_EQ(m_view.candLayer(0)->string().runs().at(0).attributes.color, kOrdinary);
  EXPECT_EQ(m_delegate.canPageUp, true);
  EXPECT_EQ(m_delegate.canPageDown, false);
}

TEST_F(CandTextViewTest, AnEmptyPageLaysOutToNothing) {
  layout();
  m_source.list.clear();
  EXPECT_FALSE(m_view.updateCandidates());
  EXPECT_EQ(m_view.currentPageCandidatesCount(), 0);
  EXPECT_EQ(m_view.candiLayout(), JXRect{});
  EXPECT_EQ(m_view.floatOffsetY(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(shown(m_view.candLayer(i)));
  EXPECT_EQ(m_delegate.canPageUp, false);
  EXPECT_EQ(m_delegate.canPageDown, false);
}

TEST_F(CandTextViewTest, APageOfMoreThanNineShowsItsFirstNine) {
  m_source.list.clear();
  for (int i = 0; i < 30; ++i) m_source.list << QStringLiteral("w");
  m_source.pageSize = 12;
  m_source.selected = 10;
  layout();
  EXPECT_EQ(m_view.currentPageCandidatesCount(), 9);
  EXPECT_TRUE(shown(m_view.candLayer(8)));
  EXPECT_EQ(m_delegate.canPageDown, true);
  // The selection lies beyond the rows shown: no row is highlighted.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m_view.candLayer(i)->string().runs().at(0).attributes.color, kOrdinary);
}

TEST_F(CandTextViewTest, RowsMoveToNewPlacesInTheLayoutsShortGroup) {
  m_source.pageSize = 3;
  m_view.resize(200, 30);
  m_view.show();
  layout();
  ZVTextLayer& row1 = *m_view.candLayer(1);
  const QPoint before = row1.pos();
  m_source.list[0] = QStringLiteral("longer");  // row 1 moves 32 to the right
  layout();
  EXPECT_EQ(row1.frame().x, 42 + 32);
  EXPECT_EQ(row1.pos(), before);  // still where it was
  m_scheduler->advance(0.1);
  EXPECT_EQ(row1.pos(), before + QPoint(32, 0));

  m_view.setWithoutAnimation(true);
  m_source.list[0] = QStringLiteral("c0");
  layout();
  EXPECT_EQ(row1.pos(), before);
}

// Pixels of a rendered row: the failed mark shows its colour at about
// 63/255 over the background.
TEST_F(CandTextViewTest, RenderedFailedMarkIsFaded) {
  m_source.cloud = 21;
  const JXRect rect = layout();
  m_view.setGeometry(0, 0, int(rect.maxX()), int(rect.maxY()));
  const QImage image = jxpartstest::renderWhite(m_view);
  const JXRect mark = m_view.cloudMarkLayer(1)->frame();
  // A pixel inside the cloud's body (10, 6 from the image's top left).
  const QColor body = image.pixelColor(int(mark.x) + 10, image.height() - int(mark.maxY()) + 6);
  const double a = 63.0 / 255;
  EXPECT_TRUE(jxdrawtest::near(body, QColor(int(std::lround(255 * (1 - a))), int(std::lround(255 * (1 - a))), 255), 3))
      << body.name().toStdString();
  // Beside the mark, right of the cross: background.
  EXPECT_EQ(image.pixelColor(int(mark.maxX()) - 1, image.height() - int(mark.maxY()) + 1), QColor(Qt::white));
  // The corner of row 0, fully opaque in the highlighted colour.
  const JXRect corner = m_view.cloudMarkLayer(0)->frame();
  EXPECT_TRUE(
      jxdrawtest::near(image.pixelColor(int(corner.x) + 6, image.height() - int(corner.maxY()) + 5), kSelected, 3));
}

// The layer shadow takes in the row views and marks, which are child views,
// when the rows sit in a candidate view.
TEST_F(CandTextViewTest, RenderedShadowFallsUnderTheChildViews) {
  m_source.cloud = 23;
  ZVShadowNode shadow;
  shadow.radius = 2;
  shadow.offset = {0, -3};
  shadow.color = QColor(0, 0, 0);
  m_view.setSkinShadow(&shadow);  // padding (2, 2, 0, 5)
  const JXRect rect = layout();
  QWidget host;
  host.resize(int(rect.maxX() + 2), int(rect.maxY() + 2));
  jxpartstest::paintWhite(host);
  m_view.setParent(&host);
  m_view.setGeometry(0, 0, int(rect.maxX() + 2), int(rect.maxY() + 2));
  const QImage image = jxpartstest::renderWhite(host);
  m_view.setParent(nullptr);  // the fixture owns the view
  const JXRect corner = m_view.cloudMarkLayer(1)->frame();
  // Three points under the middle of row 1's corner mark, right of its text.
  const QColor under = image.pixelColor(int(corner.x) + 7, image.height() - 1 - int(corner.y - 2));
  EXPECT_LT(under.red(), 200) << under.name().toStdString();
  EXPECT_EQ(under.red(), under.blue());  // grey: the shadow, not the mark
  // A view that is a window of its own shows its rows without the shadow.
  const QImage alone = jxpartstest::renderWhite(m_view);
  EXPECT_EQ(alone.pixelColor(int(corner.x) + 7, alone.height() - 1 - int(corner.y - 2)), QColor(Qt::white));
  EXPECT_TRUE(
      jxdrawtest::near(alone.pixelColor(int(corner.x) + 6, alone.height() - int(corner.maxY()) + 5), kOrdinary, 3));
}

}  // namespace
