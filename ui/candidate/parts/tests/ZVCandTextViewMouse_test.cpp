#include "platform/draw/JXFonts.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/window/JXOverlayWindow.h"
#include "platform/window/JXScheduler.h"
#include "platform/window/JXWindowLevel.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The rows in one of the input method's windows, 300 x 80 at (100, 200) of
// the screen, below a sibling (the composition line) at the window's top:
//
//   window (Qt)  y 0..30  sibling, x 10..210
//                y 30..52 the rows view, x 10..(its width)
//
// A 16-point font under the fixed measurer: rows "n.cK" are 42 wide and 22
// high, at x 0, 42, 84, ... and y -1 of the view.
class CandRowsMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.setFrame({100, 200, 300, 80});
    m_sibling = new QWidget(&m_window);
    m_sibling->setGeometry(10, 0, 200, 30);
    m_view = new ZVCandTextView(&m_window);
    m_view->setDataSource(&m_source);
    m_view->setDelegate(&m_delegate);
    m_view->setFont(JXFont(QString(), 16));
    m_view->setCandiColor(Qt::blue, Qt::red);
    relayout();
  }

  void relayout() {
    m_view->updateCandidates();
    const JXRect rect = m_view->candiLayout();
    m_view->setGeometry(10, 30, int(rect.width), int(rect.height));
  }
  // A point in the middle of row `place`.
  JXPoint rowPoint(int place) const {
    const JXRect r = m_view->candRect(place);
    return {r.x + 10, r.y + 11};
  }

  jxpartstest::GuiAppFirst m_app;
  JXFixedTextMeasurer m_fixed;
  JXScopedTextMeasurer m_scope{m_fixed};
  JXScopedManualScheduler m_scheduler;
  jxpartstest::FakeSource m_source{10};
  jxpartstest::RecordingDelegate m_delegate;
  jxpartstest::FakeDragSession m_drags;
  JXOverlayWindow m_window{JXWindowLevel::kInputMethod};
  QWidget* m_sibling = nullptr;
  ZVCandTextView* m_view = nullptr;
};

TEST_F(CandRowsMouseTest, ClicksChooseTheRowUnderThePointer) {
  m_source.selected = 6;  // the second page: candidates 5 to 9
  relayout();
  ASSERT_EQ(m_view->candRect(2), (JXRect{84, -1, 42, 22}));
  const struct {
    JXPoint point;
    int chosen;  // -1: nothing
  } cases[] = {
      {{90, 10}, 7},   {{10, 10}, 5},  {{209, 20}, 9}, {{0, 10}, -1}, {{10, 0}, -1},  // x or y exactly 0
      {{215, 10}, -1}, {{90, 21}, -1},  // beyond the last row, above the rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.x);
    m_delegate.selected.clear();
    EXPECT_EQ(m_view->mouseUp(c.point), c.chosen >= 0);
    EXPECT_EQ(m_delegate.selected, c.chosen >= 0 ? QList<int>{c.chosen} : QList<int>{});
  }

  // Through Qt's events: the third row, in the view's Qt coordinates.
  m_delegate.selected.clear();
  const QPointF qt(90, m_view->height() - 10);
  QMouseEvent press(QEvent::MouseButtonPress, qt, m_view->mapToGlobal(qt), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, qt, m_view->mapToGlobal(qt), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(m_view, &press);
  QApplication::sendEvent(m_view, &release);
  EXPECT_EQ(m_delegate.selected, QList<int>{7});
  EXPECT_TRUE(release.isAccepted());

  // Switched off, the rows take no click.
  m_delegate.selected.clear();
  m_view->setMouseResponsible(false);
  EXPECT_FALSE(m_view->mouseUp({90, 10}));
  EXPECT_TRUE(m_delegate.selected.isEmpty());
}

TEST_F(CandRowsMouseTest, WithoutAnAnswerNoRowIsRemovableAndNothingIsDragged) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(m_view->removableCandiAtIdx(i));
  m_view->mouseDown(rowPoint(1));
  m_view->mouseDragged(rowPoint(1));
  EXPECT_TRUE(m_delegate.prepared.isEmpty());
  EXPECT_TRUE(m_drags.drags.empty());
  EXPECT_EQ(m_window.level(), JXWindowLevel::kInputMethod);

  // Answered but not removable: the same.
  m_source.answersRemove = true;
  m_source.removable = {0};
  relayout();
  m_view->mouseDown(rowPoint(1));
  m_view->mouseDragged(rowPoint(1));
  EXPECT_TRUE(m_delegate.prepared.isEmpty());
  EXPECT_TRUE(m_drags.drags.empty());
  // Places off the page are never removable.
  EXPECT_FALSE(m_view->removableCandiAtIdx(-1));
  EXPECT_FALSE(m_view->removableCandiAtIdx(5));
}

TEST_F(CandRowsMouseTest, TheRemovableFlagIsAskedOncePerShowing) {
  m_source.answersRemove = true;
  m_source.removable = {2};
  relayout();
  EXPECT_TRUE(m_view->removableCandiAtIdx(2));
  EXPECT_TRUE(m_view->removableCandiAtIdx(2));
  EXPECT_EQ(m_source.removeAsks, 1);
  m_source.removable.clear();
  EXPECT_TRUE(m_view->removableCandiAtIdx(2));  // cached until shown again
  m_view->showCandidates();
  EXPECT_FALSE(m_view->removableCandiAtIdx(2));
  EXPECT_EQ(m_source.removeAsks, 2);
}

TEST_F(CandRowsMouseTest, DraggingARemovableRowOutDeletesItOnce) {
  m_source.answersRemove = true;
  m_source.removable = {1};
  relayout();
  m_view->mouseDown(rowPoint(1));
  EXPECT_EQ(m_delegate.prepared, QList<int>{1});

  m_drags.during = [&](jxpartstest::FakeDragSession::Drag& drag) {
    drag.rowOpacityDuringDrag = m_view->candLayer(1)->opacity();
    drag.windowLevelDuringDrag = m_window.level();
  };
  m_drags.dropAt = {290, 5};  // right of everything in the window
  m_view->mouseDragged(rowPoint(1));
  ASSERT_EQ(m_drags.drags.size(), 1u);
  const auto& drag = m_drags.drags[0];
  EXPECT_EQ(drag.formats, QStringList{QStringLiteral("zvDraggedTypeCandidate")});
  const QImage carried = QImage::fromData(drag.data, "PNG");
  EXPECT_EQ(carried.size(), m_view->size());
  EXPECT_EQ(drag.origin, m_view->candRect(1).origin());
  EXPECT_DOUBLE_EQ(drag.rowOpacityDuringDrag, 0.3);
  EXPECT_EQ(drag.windowLevelDuringDrag, JXWindowLevel::kFloating);
  // Over: level back, row opaque again and forgotten, one deletion, a puff
  // at the drop point on the screen twice the font's size.
  EXPECT_EQ(m_window.level(), JXWindowLevel::kInputMethod);
  EXPECT_DOUBLE_EQ(m_view->candLayer(1)->opacity(), 1.0);
  EXPECT_EQ(m_view->draggedLayerIdx(), -1);
  EXPECT_EQ(m_delegate.submits, 1);
  ASSERT_EQ(m_drags.poofs.size(), 1u);
  EXPECT_EQ(m_drags.poofs[0].first, (JXPoint{100 + 290, 200 + 5}));
  EXPECT_EQ(m_drags.poofs[0].second, (JXSize{32, 32}));
}

TEST_F(CandRowsMouseTest, ARowDroppedOnTheCandidateWindowIsKept) {
  m_source.answersRemove = true;
  m_source.removable = {0};
  relayout();
  // On the sibling (window Qt (50, 10): views' (50, 70)), and back on the
  // rows themselves (window Qt (20, 40): views' (20, 40)).
  for (JXPoint drop : {JXPoint{50, 70}, JXPoint{20, 40}}) {
    m_drags.dropAt = drop;
    m_view->mouseDown(rowPoint(0));
    m_view->mouseDragged(rowPoint(0));
    EXPECT_EQ(m_window.level(), JXWindowLevel::kInputMethod);
  }
  EXPECT_EQ(m_drags.drags.size(), 2u);
  EXPECT_EQ(m_delegate.submits, 0);
  EXPECT_TRUE(m_drags.poofs.empty());
}

TEST_F(CandRowsMouseTest, HoveringARemovableRowRaisesItAndGrowsTheViewOnce) {
  m_source.answersRemove = true;
  m_source.removable = {1};
  relayout();
  const JXRect row1 = m_view->candRect(1);
  const double rise = m_view->floatOffsetY();
  ASSERT_EQ(rise, 21.0 / 6);
  const QRect before = m_view->geometry();

  m_view->mouseMoved(rowPoint(1));
  EXPECT_EQ(m_view->candLayer(1)->frame(), row1.offset(0, rise));
  EXPECT_EQ(m_view->candLayer(0)->frame(), m_view->candRect(0));
  // Grown upward: the bottom edge stays.
  EXPECT_EQ(m_view->height(), before.height() + 4);
  EXPECT_EQ(m_view->geometry().bottom(), before.bottom());

  m_view->mouseMoved(rowPoint(1));
  m_view->mouseMoved(rowPoint(0));  // a row that cannot be removed
  EXPECT_EQ(m_view->candLayer(1)->frame(), row1);
  m_view->mouseMoved(rowPoint(1));
  EXPECT_EQ(m_view->height(), before.height() + 4);
  m_view->mouseExited();
  EXPECT_EQ(m_view->candLayer(1)->frame(), row1);
}

TEST_F(CandRowsMouseTest, FetchMoreTipsOnClickOrOnHover) {
  m_source.emoji = 1;
  relayout();
  const JXRect mark = m_view->fetchMoreMarkRect(0);
  const JXPoint inMark{mark.x + 2, mark.y + 2};
  ASSERT_EQ(m_view->pointToCandidateIdx(inMark), 1);

  // Style 1: a click in the mark asks for the tip instead of choosing.
  m_view->setFetchMoreActionStyle(1);
  EXPECT_TRUE(m_view->mouseUp(inMark));
  EXPECT_TRUE(m_delegate.selected.isEmpty());
  ASSERT_EQ(m_delegate.tips.size(), 1);
  EXPECT_EQ(m_delegate.tips[0].second, 1);
  // Beside the row's number, in screen coordinates: the view's bottom sits
  // 80 - 52 = 28 above the window's bottom at y 200.
  const JXRect row1 = m_view->candRect(1);
  // Where the row shows: its place counts from the view's baseline.
  EXPECT_EQ(m_delegate.tips[0].first,
            (JXRect{100 + 10 + row1.x + 16, 228 + row1.y + m_view->layerBaseline(), 32 - 16, row1.height}));
  m_view->mouseMoved(rowPoint(1));
  EXPECT_EQ(m_delegate.tips.size(), 1);  // no hover tips in this style

  // Style 0: the click chooses; the tip follows the pointer.
  m_view->setFetchMoreActionStyle(0);
  m_delegate.tips.clear();
  EXPECT_TRUE(m_view->mouseUp(inMark));
  EXPECT_EQ(m_delegate.selected, QList<int>{1});
  m_view->mouseMoved(rowPoint(0));
  EXPECT_TRUE(m_delegate.tips.isEmpty());
  m_view->mouseMoved(rowPoint(1));
  ASSERT_EQ(m_delegate.tips.size(), 1);
  EXPECT_EQ(m_view->onMarkedIdx(), 1);
  m_view->mouseMoved(rowPoint(1));
  EXPECT_EQ(m_delegate.tips.size(), 1);
  m_view->mouseMoved(rowPoint(2));
  EXPECT_EQ(m_delegate.closedTips, QList<int>{1});
  EXPECT_EQ(m_view->onMarkedIdx(), -1);
}

TEST(CandDragSessionTest, ThePuffShowsAtThePointAndGoesAwayByItself) {
  jxpartstest::GuiAppFirst app;
  JXScopedManualScheduler scheduler;
  auto puffs = [] {
    QList<JXOverlayWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* overlay = dynamic_cast<JXOverlayWindow*>(w); overlay != nullptr && overlay->isVisible())
        found << overlay;
    return found;
  };
  ASSERT_TRUE(puffs().isEmpty());
  ZVCandDragSession::current().showPoof({300, 400}, {32, 32});
  const auto shown = puffs();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0]->frame(), (JXRect{284, 384, 32, 32}));
  EXPECT_TRUE(shown[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
  const QPointer<JXOverlayWindow> puff(shown[0]);
  scheduler->advance(0.5);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(puff.isNull());
  EXPECT_EQ(scheduler->pendingCount(), 0u);
}

}  // namespace
