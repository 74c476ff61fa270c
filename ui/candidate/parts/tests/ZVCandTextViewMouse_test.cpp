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
    window_.setFrame({100, 200, 300, 80});
    sibling_ = new QWidget(&window_);
    sibling_->setGeometry(10, 0, 200, 30);
    view_ = new ZVCandTextView(&window_);
    view_->setDataSource(&source_);
    view_->setDelegate(&delegate_);
    view_->setFont(JXFont(QString(), 16));
    view_->setCandiColor(Qt::blue, Qt::red);
    relayout();
  }

  void relayout() {
    view_->updateCandidates();
    const JXRect rect = view_->candiLayout();
    view_->setGeometry(10, 30, int(rect.width), int(rect.height));
  }
  // A point in the middle of row `place`.
  JXPoint rowPoint(int place) const {
    const JXRect r = view_->candRect(place);
    return {r.x + 10, r.y + 11};
  }

  jxpartstest::GuiAppFirst app_;
  JXFixedTextMeasurer fixed_;
  JXScopedTextMeasurer scope_{fixed_};
  JXScopedManualScheduler scheduler_;
  jxpartstest::FakeSource source_{10};
  jxpartstest::RecordingDelegate delegate_;
  jxpartstest::FakeDragSession drags_;
  JXOverlayWindow window_{JXWindowLevel::kInputMethod};
  QWidget* sibling_ = nullptr;
  ZVCandTextView* view_ = nullptr;
};

TEST_F(CandRowsMouseTest, ClicksChooseTheRowUnderThePointer) {
  source_.selected = 6;  // the second page: candidates 5 to 9
  relayout();
  ASSERT_EQ(view_->candRect(2), (JXRect{84, -1, 42, 22}));
  const struct {
    JXPoint point;
    int chosen;  // -1: nothing
  } cases[] = {
      {{90, 10}, 7},   {{10, 10}, 5},  {{209, 20}, 9}, {{0, 10}, -1}, {{10, 0}, -1},  // x or y exactly 0
      {{215, 10}, -1}, {{90, 21}, -1},  // beyond the last row, above the rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.x);
    delegate_.selected.clear();
    EXPECT_EQ(view_->mouseUp(c.point), c.chosen >= 0);
    EXPECT_EQ(delegate_.selected, c.chosen >= 0 ? QList<int>{c.chosen} : QList<int>{});
  }

  // Through Qt's events: the third row, in the view's Qt coordinates.
  delegate_.selected.clear();
  const QPointF qt(90, view_->height() - 10);
  QMouseEvent press(QEvent::MouseButtonPress, qt, view_->mapToGlobal(qt), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, qt, view_->mapToGlobal(qt), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view_, &press);
  QApplication::sendEvent(view_, &release);
  EXPECT_EQ(delegate_.selected, QList<int>{7});
  EXPECT_TRUE(release.isAccepted());

  // Switched off, the rows take no click.
  delegate_.selected.clear();
  view_->setMouseResponsible(false);
  EXPECT_FALSE(view_->mouseUp({90, 10}));
  EXPECT_TRUE(delegate_.selected.isEmpty());
}

TEST_F(CandRowsMouseTest, WithoutAnAnswerNoRowIsRemovableAndNothingIsDragged) {
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(view_->removableCandiAtIdx(i));
  view_->mouseDown(rowPoint(1));
  view_->mouseDragged(rowPoint(1));
  EXPECT_TRUE(delegate_.prepared.isEmpty());
  EXPECT_TRUE(drags_.drags.empty());
  EXPECT_EQ(window_.level(), JXWindowLevel::kInputMethod);

  // Answered but not removable: the same.
  source_.answersRemove = true;
  source_.removable = {0};
  relayout();
  view_->mouseDown(rowPoint(1));
  view_->mouseDragged(rowPoint(1));
  EXPECT_TRUE(delegate_.prepared.isEmpty());
  EXPECT_TRUE(drags_.drags.empty());
  // Places off the page are never removable.
  EXPECT_FALSE(view_->removableCandiAtIdx(-1));
  EXPECT_FALSE(view_->removableCandiAtIdx(5));
}

TEST_F(CandRowsMouseTest, TheRemovableFlagIsAskedOncePerShowing) {
  source_.answersRemove = true;
  source_.removable = {2};
  relayout();
  EXPECT_TRUE(view_->removableCandiAtIdx(2));
  EXPECT_TRUE(view_->removableCandiAtIdx(2));
  EXPECT_EQ(source_.removeAsks, 1);
  source_.removable.clear();
  EXPECT_TRUE(view_->removableCandiAtIdx(2));  // cached until shown again
  view_->showCandidates();
  EXPECT_FALSE(view_->removableCandiAtIdx(2));
  EXPECT_EQ(source_.removeAsks, 2);
}

TEST_F(CandRowsMouseTest, DraggingARemovableRowOutDeletesItOnce) {
  source_.answersRemove = true;
  source_.removable = {1};
  relayout();
  view_->mouseDown(rowPoint(1));
  EXPECT_EQ(delegate_.prepared, QList<int>{1});

  drags_.during = [&](jxpartstest::FakeDragSession::Drag& drag) {
    drag.rowOpacityDuringDrag = view_->candLayer(1)->opacity();
    drag.windowLevelDuringDrag = window_.level();
  };
  drags_.dropAt = {290, 5};  // right of everything in the window
  view_->mouseDragged(rowPoint(1));
  ASSERT_EQ(drags_.drags.size(), 1u);
  const auto& drag = drags_.drags[0];
  EXPECT_EQ(drag.formats, QStringList{QStringLiteral("zvDraggedTypeCandidate")});
  const QImage carried = QImage::fromData(drag.data, "PNG");
  EXPECT_EQ(carried.size(), view_->size());
  EXPECT_EQ(drag.origin, view_->candRect(1).origin());
  EXPECT_DOUBLE_EQ(drag.rowOpacityDuringDrag, 0.3);
  EXPECT_EQ(drag.windowLevelDuringDrag, JXWindowLevel::kFloating);
  // Over: level back, row opaque again and forgotten, one deletion, a puff
  // at the drop point on the screen twice the font's size.
  EXPECT_EQ(window_.level(), JXWindowLevel::kInputMethod);
  EXPECT_DOUBLE_EQ(view_->candLayer(1)->opacity(), 1.0);
  EXPECT_EQ(view_->draggedLayerIdx(), -1);
  EXPECT_EQ(delegate_.submits, 1);
  ASSERT_EQ(drags_.poofs.size(), 1u);
  EXPECT_EQ(drags_.poofs[0].first, (JXPoint{100 + 290, 200 + 5}));
  EXPECT_EQ(drags_.poofs[0].second, (JXSize{32, 32}));
}

TEST_F(CandRowsMouseTest, ARowDroppedOnTheCandidateWindowIsKept) {
  source_.answersRemove = true;
  source_.removable = {0};
  relayout();
  // On the sibling (window Qt (50, 10): views' (50, 70)), and back on the
  // rows themselves (window Qt (20, 40): views' (20, 40)).
  for (JXPoint drop : {JXPoint{50, 70}, JXPoint{20, 40}}) {
    drags_.dropAt = drop;
    view_->mouseDown(rowPoint(0));
    view_->mouseDragged(rowPoint(0));
    EXPECT_EQ(window_.level(), JXWindowLevel::kInputMethod);
  }
  EXPECT_EQ(drags_.drags.size(), 2u);
  EXPECT_EQ(delegate_.submits, 0);
  EXPECT_TRUE(drags_.poofs.empty());
}

TEST_F(CandRowsMouseTest, HoveringARemovableRowRaisesItAndGrowsTheViewOnce) {
  source_.answersRemove = true;
  source_.removable = {1};
  relayout();
  const JXRect row1 = view_->candRect(1);
  const double rise = view_->floatOffsetY();
  ASSERT_EQ(rise, 21.0 / 6);
  const QRect before = view_->geometry();

  view_->mouseMoved(rowPoint(1));
  EXPECT_EQ(view_->candLayer(1)->frame(), row1.offset(0, rise));
  EXPECT_EQ(view_->candLayer(0)->frame(), view_->candRect(0));
  // Grown upward: the bottom edge stays.
  EXPECT_EQ(view_->height(), before.height() + 4);
  EXPECT_EQ(view_->geometry().bottom(), before.bottom());

  view_->mouseMoved(rowPoint(1));
  view_->mouseMoved(rowPoint(0));  // a row that cannot be removed
  EXPECT_EQ(view_->candLayer(1)->frame(), row1);
  view_->mouseMoved(rowPoint(1));
  EXPECT_EQ(view_->height(), before.height() + 4);
  view_->mouseExited();
  EXPECT_EQ(view_->candLayer(1)->frame(), row1);
}

TEST_F(CandRowsMouseTest, FetchMoreTipsOnClickOrOnHover) {
  source_.emoji = 1;
  relayout();
  const JXRect mark = view_->fetchMoreMarkRect(0);
  const JXPoint inMark{mark.x + 2, mark.y + 2};
  ASSERT_EQ(view_->pointToCandidateIdx(inMark), 1);

  // Style 1: a click in the mark asks for the tip instead of choosing.
  view_->setFetchMoreActionStyle(1);
  EXPECT_TRUE(view_->mouseUp(inMark));
  EXPECT_TRUE(delegate_.selected.isEmpty());
  ASSERT_EQ(delegate_.tips.size(), 1);
  EXPECT_EQ(delegate_.tips[0].second, 1);
  // Beside the row's number, in screen coordinates: the view's bottom sits
  // 80 - 52 = 28 above the window's bottom at y 200.
  const JXRect row1 = view_->candRect(1);
  // Where the row shows: its place counts from the view's baseline.
  EXPECT_EQ(delegate_.tips[0].first,
            (JXRect{100 + 10 + row1.x + 16, 228 + row1.y + view_->layerBaseline(), 32 - 16, row1.height}));
  view_->mouseMoved(rowPoint(1));
  EXPECT_EQ(delegate_.tips.size(), 1);  // no hover tips in this style

  // Style 0: the click chooses; the tip follows the pointer.
  view_->setFetchMoreActionStyle(0);
  delegate_.tips.clear();
  EXPECT_TRUE(view_->mouseUp(inMark));
  EXPECT_EQ(delegate_.selected, QList<int>{1});
  view_->mouseMoved(rowPoint(0));
  EXPECT_TRUE(delegate_.tips.isEmpty());
  view_->mouseMoved(rowPoint(1));
  ASSERT_EQ(delegate_.tips.size(), 1);
  EXPECT_EQ(view_->onMarkedIdx(), 1);
  view_->mouseMoved(rowPoint(1));
  EXPECT_EQ(delegate_.tips.size(), 1);
  view_->mouseMoved(rowPoint(2));
  EXPECT_EQ(delegate_.closedTips, QList<int>{1});
  EXPECT_EQ(view_->onMarkedIdx(), -1);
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
