/*
 * Tests of ZVCandidatesView3, run on a fixture whose data source holds three candidates and counts
 * its page-up requests. The tests cover several cases. Before any skin, updateView alone gives the
 * view a Mac look. Moving from a PC skin to a Mac skin drops the PC decorations. capture lays the
 * view out and sets the page buttons from what the rows report, without moving the selection. The
 * page buttons reach the data source only once the view is a window's content view. The tip style
 * is read from an info map, and a Mac skin loaded from a folder paints its background colour.
 */
#include "ZVCandidatesView3.h"

#include "AnimationFrames.h"
#include "ZVAnimBackgroundView.h"
#include "ZVAnimImageBtn.h"
#include "ZVCandTextView.h"
#include "ZVCandidatePartsTestSupport.h"
#include "ZVMacSkinFixture.h"
#include "ZVSkinLoader.h"
#include "ZVSkinNodes.h"
#include "ZVSkinSetting.h"
#include "ZVSkinSourceLoader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A data source that counts the paging requests.
class PagingSource : public jxpartstest::FakeSource {
 public:
  using FakeSource::FakeSource;
  // Counts each call and always reports that nothing moved, so a test can see whether a click
  // reached the source while the selection stays put; the counter is mutable because the override
  // is const.
  bool pageUp() const override {
    ++pageUps;
    return false;
  }
  mutable int pageUps = 0;
};

// The data source is cleared in the destructor body, while the view still exists, so the view
// holds no pointer to the source during teardown.
struct ZVCandidatesView3Test : ::testing::Test {
  ZVCandidatesView3Test() { view.setDataSource(&data); }
  ~ZVCandidatesView3Test() override { view.setDataSource(nullptr); }
  // Declared first so that the GUI application exists before the view is built.
  jxpartstest::GuiAppFirst app;
  PagingSource data{3};
  ZVCandidatesView3 view;
};

// updateView with no skin set installs the default Mac look, whose background frames are 16 by 16;
// indexes just outside the adorning list on either side give null.
TEST_F(ZVCandidatesView3Test, BeforeAnySkinTheMacDefaultLookShows) {
  EXPECT_FALSE(view.isMacSkin());
  view.updateView();
  EXPECT_TRUE(view.isMacSkin());
  ASSERT_NE(view.bgView()->aniFrames(), nullptr);
  EXPECT_EQ(view.bgView()->aniFrames()->size(), (JXSize{16, 16}));
  EXPECT_GT(view.width(), 0);
  EXPECT_EQ(view.adorningViewAtIndex(-1), nullptr);
  EXPECT_EQ(view.adorningViewAtIndex(int(view.adorningViews().size())), nullptr);
}

TEST_F(ZVCandidatesView3Test, APcSkinThenAMacSkinReleasesThePcEngine) {
  QTemporaryDir dir;
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("bg.png"))));
  // A PC skin whose horizontal background is the saved bg.png, read through a loader kept alive
  // for both skin changes.
  auto pc = std::make_unique<_ZVSkinSetting>();
  std::strcpy(pc->m_schemeH1.m_pic, "bg.png");
  pc->m_display.m_fontSize = 16;
  auto source = std::make_shared<ZVSkinSourceLoader>(dir.path());
  view.setPcSkin(*pc, source.get());
  EXPECT_FALSE(view.isMacSkin());
  // The PC engine's passport and menu buttons.
  EXPECT_EQ(view.adorningViews().size(), 2u);

  // An empty Mac node is enough to switch engines, and the switch removes every PC decoration.
  ZVCandViewNode mac;
  view.setMacSkin(&mac, source.get());
  EXPECT_TRUE(view.isMacSkin());
  EXPECT_TRUE(view.adorningViews().empty());
}

TEST_F(ZVCandidatesView3Test, CaptureShowsTheLayoutAndThePagingTheRowsReported) {
  // Nothing to show: no image, and the rows animate again.
  data.list.clear();
  view.updateView();
  EXPECT_TRUE(view.capture().isNull());
  EXPECT_FALSE(view.candisView()->withoutAnimation());

  data.list = {"a", "b", "c"};
  // A 30 by 30 background stretched with 10-pixel caps on each side, and rows padded 20 left and
  // right and 8 above and below.
  auto skin = std::make_shared<ZVCandViewNode>();
  skin->bgNode = std::make_shared<ZVBGLayerNode>();
  skin->bgNode->imgNode = std::make_shared<ZVImageNode>();
  skin->bgNode->imgNode->imgName = QStringLiteral("30x30.png");
  skin->bgNode->imgNode->stretchCenter = {10, 10, 10, 10};
  skin->candLayerNode = std::make_shared<ZVCandLayerNode>();
  skin->candLayerNode->padding = ZVSkinPadding::skinPaddingWithLeft(20, 20, 8, 8);
  skin->candLayerNode->style = {JXSystemFont(14), Qt::black};
  QTemporaryDir dir;
  QImage picture(30, 30, QImage::Format_ARGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("30x30.png"))));
  auto source = std::make_shared<ZVSkinSourceLoader>(dir.path());
  view.setMacSkin(skin.get(), source.get());
  const QImage shot = view.capture();
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), view.size());
  EXPECT_FALSE(view.candisView()->withoutAnimation());
  // The background's corners in the picture's colour.
  const QRect bg = view.bgView()->geometry();
  ASSERT_FALSE(bg.isEmpty());
  // Points one pixel inside the corners stay off the antialiased edge of the background.
  for (QPoint corner : {bg.topLeft() + QPoint(1, 1), bg.bottomRight() - QPoint(1, 1)})
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(Qt::darkGreen)) << corner.x() << "," << corner.y();
  // Three candidates on a page of five: neither page exists.
  EXPECT_EQ(view.pageUpBtn()->currentFrames(), view.pageUpBtn()->inactiveAniFrames());
  EXPECT_EQ(view.pageDownBtn()->currentFrames(), view.pageDownBtn()->inactiveAniFrames());
  // Eight candidates: a later page exists, and capture leaves the selection.
  data.list = {"a", "b", "c", "d", "e", "f", "g", "h"};
  // Eight candidates on pages of five make pages 0 to 4 and 5 to 7 with the selection on the
  // first, so only the down button becomes active, and pageUp is never asked.
  ASSERT_FALSE(view.capture().isNull());
  EXPECT_EQ(view.pageUpBtn()->currentFrames(), view.pageUpBtn()->inactiveAniFrames());
  EXPECT_NE(view.pageDownBtn()->currentFrames(), view.pageDownBtn()->inactiveAniFrames());
  EXPECT_EQ(data.selected, 0u);
  EXPECT_EQ(data.pageUps, 0);
}

// A free-standing view ignores the click; once it is the window's only content the click reaches
// the source once, and the window takes the view's size.
TEST_F(ZVCandidatesView3Test, PageButtonsActOnlyAsTheWindowsContentView) {
  view.updateView();
  view.pageUpClicked();
  EXPECT_EQ(data.pageUps, 0);
  QWidget window;
  view.setParent(&window);
  ASSERT_TRUE(view.isContentViewOfWindow());
  view.pageUpClicked();
  EXPECT_EQ(data.pageUps, 1);
  EXPECT_EQ(window.size(), view.size());
  // Detached before the local window is destroyed, because a QWidget deletes its children and the
  // fixture still owns the view.
  view.setParent(nullptr);
}

TEST_F(ZVCandidatesView3Test, TipsOpenOnHoverUnlessTheInfoAsksForClicks) {
  struct Case {
    std::optional<QVariantMap> info;
    int style;
  };
  const Case cases[] = {
      {std::nullopt, 0},
      {QVariantMap{}, 0},
      {QVariantMap{{"ZVCandiTipClick", true}}, 1},
      {QVariantMap{{"ZVCandiTipClick", false}}, 0},
  };
  // A missing map, an empty map and a false flag all mean hover (0); only a true flag means click
  // (1).
  for (const Case& c : cases) EXPECT_EQ(ZVCandidatesView3::tipStyleFromInfo(c.info), c.style);
  // The installed Info.plist has no such key: hover.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(view.fetchMoreActionStyle(), 0);
  EXPECT_EQ(view.candisView()->fetchMoreActionStyle(), 0);
}

TEST_F(ZVCandidatesView3Test, TheMacFixtureLoadedFromItsFolderShowsItsBackground) {
  QTemporaryDir dir;
  ASSERT_FALSE(jxskinfixture::WriteMacSkin(dir.path()).isEmpty());
  // Forces a scale factor of 1 so that the checked pixels are unscaled; it is reset to -1 at the
  // end.
  ZVSkinSourceLoader::setScreenScaleFactorForTesting(1);
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  // The loader applies the skin to the view only while it is attached, and it is detached right
  // after loading.
  loader.setCandiView(&view);
  ZVSkinError error;
  const bool loaded = loader.loadSkinAtPath(dir.path(), &error, false);
  loader.setCandiView(nullptr);
  ASSERT_TRUE(loaded) << error.reason().toStdString();
  EXPECT_TRUE(view.isMacSkin());
  // One decoration has its image, the other names a missing default.
  EXPECT_EQ(view.adorningViews().size(), 2u);

  const QImage shot = view.capture();
  ASSERT_FALSE(shot.isNull());
  const QRect bg = view.bgView()->geometry();
  ASSERT_GE(bg.width(), 60);
  ASSERT_GE(bg.height(), 40);
  // The skin's background colour at its corners, unscaled.
  for (QPoint p : {bg.topLeft() + QPoint(2, 2), bg.bottomLeft() + QPoint(2, -2), bg.bottomRight() - QPoint(2, 2)})
    EXPECT_EQ(QColor(shot.pixel(p)), QColor(240, 240, 240)) << p.x() << "," << p.y();
  ZVSkinSourceLoader::setScreenScaleFactorForTesting(-1);
}

}  // namespace
