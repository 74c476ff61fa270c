/*
 * Smoke tests of the two developer test windows. The candidate window shows its black skin in
 * pages of five and pages down through its static counter. Its emoji check logs exactly the
 * one-unit dictionary keys that fall outside the listed ranges. The quick-look window hosts a
 * one-line candidate view whose cloud animation is drawn into a buffer when a notice is posted.
 */
#include "apps/JXInput/TestWindows/QuickLookTestWindow.h"
#include "apps/JXInput/TestWindows/ZVCandiTestWindow.h"

#include "apps/JXInput/TestWindows/ZVCandidatesView2.h"
#include "apps/JXInput/core/ZVEmojiSearchUtil.h"
#include "platform/JXNotificationCenter.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/views/JXAdaptCandidatesView.h"
#include "ui/skin/ZVSkinLoader.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TestWindowsTest : ::testing::Test {
  // The GUI application must exist before any widget is made. The static page counter is reset
  // both before and after each test, so paging in one test cannot leak into the next.
  void SetUp() override {
    jxqt::guiApp();
    ZVCandiTestWindow::resetPageCounter();
  }
  void TearDown() override { ZVCandiTestWindow::resetPageCounter(); }
};

TEST_F(TestWindowsTest, TheCandidateTestWindowShowsTheBlackLookPagedByFive) {
  std::unique_ptr<ZVCandiTestWindow> window(ZVCandiTestWindow::createAndShowTestWindow());
  JXAdaptCandidatesView* view = window->contentView();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ZVSkinLoader::defaultLoader().candiView(), view);
  EXPECT_EQ(view->startIndex(), 0);
  EXPECT_EQ(view->curPageSize(), 5);
  EXPECT_EQ(view->candidates().size(), 5);
  EXPECT_EQ(view->getHotItemId(), 1);  // the second candidate highlighted
  EXPECT_TRUE(view->pageDownEnabled());
  EXPECT_EQ(window->size(), view->size());

  // The black look: its dark grey body below the candidates.
  EXPECT_EQ(view->skinType(), 1);
  QImage shot(view->size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::white);
  view->render(&shot);
  // Samples mid width, 15 rows above the bottom edge. The render goes over white, so a light body
  // would fail the lightness bound of 90.
  const QColor body(shot.pixel(shot.width() / 2, shot.height() - 1 - 15));
  EXPECT_LT(body.lightness(), 90) << body.name().toStdString();

  // Page down: the single candidate of the second page.
  view->PageDownClk(nullptr);
  // PageDownClk advances the window's static page counter, and the window then offers one
  // candidate naming page 2. The view's own page size is checked only after updateView.
  EXPECT_EQ(ZVCandiTestWindow::pageCounter(), 1);
  EXPECT_EQ(window->candidates(), QStringList{QStringLiteral("第 2 页")});
  view->updateView();
  EXPECT_EQ(view->curPageSize(), 1);
  ASSERT_EQ(view->candidates().size(), 1);
  EXPECT_TRUE(view->candidates().front().endsWith(QStringLiteral("第 2 页")));

  // Destroying the window must unregister its view from the default skin loader.
  window.reset();
  EXPECT_NE(ZVSkinLoader::defaultLoader().candiView(), view);
}

TEST_F(TestWindowsTest, TheEmojiTestLogsTheSingleUnitsOutsideTheKnownRanges) {
  ZVCandiTestWindow window({60, 20, 500, 150});
  const QStringList& log = window.emojiLog();
  // Every logged unit is a one-unit key of the table outside the ranges,
  // and every such key is logged once.
  auto known = [](char16_t u) {
    // These are the code points the check treats as known. Surrogate halves are also left out of
    // the expected set, since a lone surrogate cannot be a one-unit key here.
    return (u >= 0x2100 && u <= 0x27FF) || (u >= 0x2B05 && u <= 0x2B07) || (u >= 0x2934 && u <= 0x2935) ||
           (u >= 0x3297 && u <= 0x3299) || u == 0xA9 || u == 0xAE || u == 0x2B1B || u == 0x2B1C || u == 0x2B50 ||
           u == 0x2B55 || u == 0x3030 || u == 0x303D;
  };
  QStringList expected;
  for (const QString& key : ZVEmojiSearchUtil::wordWithEmojiDict().keys())
    if (key.size() == 1 && !key.at(0).isSurrogate() && !known(key.at(0).unicode())) expected << key;
  QStringList logged;
  // Every log line must match this exact format. The second capture is the lowercase hex of the
  // single unit and is checked against the first capture.
  const QRegularExpression line(QStringLiteral("^  not emoji : (.)  length : 1   hex : ([0-9a-f]+)$"));
  for (const QString& text : log) {
    const QRegularExpressionMatch m = line.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_EQ(m.captured(2).toUInt(nullptr, 16), m.captured(1).at(0).unicode());
    logged << m.captured(1);
  }
  // Both lists are sorted, so the comparison ignores the order of the dictionary keys and of the
  // log lines.
  expected.sort();
  logged.sort();
  EXPECT_EQ(logged, expected);
  // The two arrows put in front are known.
  EXPECT_FALSE(logged.contains(QStringLiteral("↓")));
  EXPECT_FALSE(logged.contains(QStringLiteral("←")));
}

// Counts bufferIsReady calls, so the test can check that one notice yields exactly one redraw.
class BufferWatch : public QuickLookAnimationViewDelegate {
 public:
  int ready = 0;
  void bufferIsReady() override { ++ready; }
};

TEST_F(TestWindowsTest, TheQuickLookWindowShowsTheFixtureSkinWithTheCloudAnimation) {
  std::unique_ptr<QuickLookTestWindow> window(QuickLookTestWindow::createAndShowTestWindow());
  QuickLookAnimationView* content = window->contentView();
  ZVCandidatesView2* view = content->candidatesView();
  EXPECT_EQ(view->currentDisplayMode(), 1);
  EXPECT_EQ(view->bgImgSize(), (JXSize{80, 30}));
  EXPECT_FALSE(view->isHidden());
  ZVCandTextView* rows = view->candisView();
  EXPECT_EQ(rows->currentPageCandidatesCount(), 5);
  EXPECT_EQ(content->candidates().mid(rows->startIndex(), 5),
            (QStringList{"测试1", "测试2", "测试3", "测试4", "测试5"}));
  EXPECT_TRUE(rows->cloudAnimating());

  // The local notice draws the views into the buffer, depth first.
  BufferWatch watch;
  content->setDelegate(&watch);
  // The post is handled before it returns: the count is checked right after it.
  JXNotificationCenter::defaultCenter().post({QStringLiteral("updateAnimation"), {}, {}});
  EXPECT_EQ(watch.ready, 1);
  const QImage& buffer = content->buffer();
  ASSERT_EQ(buffer.size(), content->size());
  // The single-line picture's bottom-left corner (grey edge of bg_h2).
  const QPoint corner = view->pos() + QPoint(2, view->height() - 2);
  EXPECT_EQ(QColor(buffer.pixel(corner)), QColor(0, 0, 200)) << corner.x() << "," << corner.y();
  // The delegate is cleared before the stack-held watch goes out of scope.
  content->setDelegate(nullptr);
}

}  // namespace
