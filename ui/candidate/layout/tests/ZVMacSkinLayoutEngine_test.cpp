#include "ui/candidate/layout/ZVMacSkinLayoutEngine.h"

#include "platform/limits/JXDescriptionLimits.h"
#include "platform/tests/JXTestScreens.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/candidate/parts/ZVShadowView.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/candidate/tests/ZVSkinLayoutTestHost.h"
#include "ui/skin/ZVSkinLayoutSourceLoaderProtocol.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/ZVSkinNodes.h"
#include "ui/skin/data/tests/ZVMacSkinFixture.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using jxskinlayouttest::Host;
using jxskinlayouttest::SolidSource;

std::shared_ptr<ZVImageLayerNode> imageLayer(const QString& image, int level, int align = 0) {
  auto node = std::make_shared<ZVImageLayerNode>();
  node->imageNodes = {std::make_shared<ZVImageNode>()};
  node->imageNodes[0]->imgName = image;
  node->level = level;
  node->align = align;
  return node;
}

struct ZVMacSkinLayoutEngineTest : ::testing::Test {
  ZVMacSkinLayoutEngineTest() { engine.setCandiView(&host); }
  jxpartstest::GuiAppFirst app;
  Host host;
  ZVMacSkinLayoutEngine engine;
};

TEST(ZVMacSkinLayoutEngineAlignTest, TwoDigitAlignmentPlacesInsideTheBackground) {
  const JXRect bg{10, 20, 100, 50};
  const auto padding = ZVSkinPadding::skinPaddingWithLeft(3, 4, 5, 6);
  struct Case {
    int align;
    JXRect expected;
  };
  const Case cases[] = {
      {11, {13, 20 + 50 - 5 - 10, 20, 10}},   // top left
      {33, {10 + 100 - 4 - 20, 26, 20, 10}},  // bottom right
      {13, {86, 55, 20, 10}},                 // top right
      {31, {13, 26, 20, 10}},                 // bottom left
      {22, {10 + 40, 20 + 20, 20, 10}},       // centred
      {0, {50, 40, 20, 10}},                  // centred
      {21, {13, 40, 20, 10}},                 // left, centred vertically
      {12, {50, 55, 20, 10}},                 // top, centred horizontally
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZVMacSkinLayoutEngine::layoutLayerRect({20, 10}, bg, c.align, padding.get()), c.expected) << c.align;
  // Without a padding the edges are touched.
  EXPECT_EQ(ZVMacSkinLayoutEngine::layoutLayerRect({20, 10}, bg, 11, nullptr), (JXRect{10, 60, 20, 10}));
}

TEST_F(ZVMacSkinLayoutEngineTest, WithoutABackgroundImageTheBuiltInLookApplies) {
  engine.setSkin(nullptr, nullptr);
  EXPECT_EQ(host.candisView()->margin(), (_ZVPadding{11, 5, 4, 5}));
  EXPECT_EQ(host.candisView()->candsAttr().font, JXSystemFont(18));
  EXPECT_EQ(host.candisView()->onSelectedCandsAttr().font, JXSystemFont(18));
  EXPECT_EQ(engine.currentFont(), JXSystemFont(18));
  EXPECT_EQ(host.candisView()->onSelectedCandsAttr().color, QColor::fromRgbF(0, 128.0f / 255.0f, 1, 1));
  EXPECT_DOUBLE_EQ(host.shadowR(), 3);
  EXPECT_EQ(host.shadowOffset(), (JXPoint{0, -5}));
  // (0, 1) widened by (-6, -1) for the shadow, then y negated.
  EXPECT_EQ(engine.anchorPoint(), (JXPoint{-6, 0}));
  EXPECT_TRUE(host.pinyinView()->isHidden());
  // The built-in frame: 16 x 16 stretched around (3, 3, 10, 10).
  const std::shared_ptr<AnimationFrames>& bg = host.bgView()->aniFrames();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->size(), (JXSize{16, 16}));
  EXPECT_EQ(bg->centerRect(), (JXRect{3, 3, 10, 10}));
  // The drawn page buttons, blue and, disabled, at alpha 0.38.
  EXPECT_EQ(host.pageUpBtn()->maxImageSize(), (JXSize{14, 18}));
  EXPECT_EQ(engine.pageUpDownColor(), QColor::fromRgbF(0, 0, 1, 1));
  EXPECT_NEAR(engine.pageUpDownDisabledColor().alphaF(), 0.38, 0.01);

  // Without the shadow padding the anchor is the plain one.
  host.setDisableShadowLengthPadding(true);
  engine.setSkin(nullptr, nullptr);
  EXPECT_EQ(engine.anchorPoint(), (JXPoint{0, -1}));
}

TEST_F(ZVMacSkinLayoutEngineTest, DefaultPageImagesPointAwayFromTheCandidates) {
  const QImage up = ZVMacSkinLayoutEngine::defaultPageImage(true, Qt::red);
  const QImage down = ZVMacSkinLayoutEngine::defaultPageImage(false, Qt::red);
  ASSERT_EQ(up.size(), QSize(14, 18));
  // Up: the tip on the left, the base at x = 9; down: mirrored.
  EXPECT_EQ(QColor(up.pixel(7, 9)), QColor(Qt::red));
  EXPECT_EQ(qAlpha(up.pixel(12, 9)), 0);
  EXPECT_EQ(QColor(down.pixel(6, 9)), QColor(Qt::red));
  EXPECT_EQ(qAlpha(down.pixel(2, 9)), 0);
  EXPECT_EQ(qAlpha(up.pixel(7, 1)), 0);
}

TEST_F(ZVMacSkinLayoutEngineTest, PartsAreStackedByLevelAndAnEmptyPageHidesTheView) {
  auto skin = std::make_shared<ZVCandViewNode>();
  skin->bgNode = std::make_shared<ZVBGLayerNode>();
  skin->bgNode->imgNode = std::make_shared<ZVImageNode>();
  skin->bgNode->imgNode->imgName = QStringLiteral("40x30.png");
  skin->bgNode->level = 2;
  skin->candLayerNode = std::make_shared<ZVCandLayerNode>();
  skin->candLayerNode->level = 4;
  skin->charNodesArr = {imageLayer(QStringLiteral("5x5.png"), 3), imageLayer(QStringLiteral("6x6.png"), 1)};
  engine.setSkin(skin, std::make_shared<SolidSource>());
  ASSERT_EQ(host.adorningViews().size(), 2u);
  ASSERT_EQ(engine.adorningCount(), 2);
  EXPECT_EQ(engine.adorRects()[1], (JXRect{0, 0, 6, 6}));
  auto pos = [&](QWidget* w) { return std::find(host.stacked.begin(), host.stacked.end(), w) - host.stacked.begin(); };
  // Levels: decoration 1 (0), page buttons (0), background 2, decoration 3,
  // candidates 4.
  EXPECT_LT(pos(host.adorningViewAtIndex(1)), pos(host.bgView()));
  EXPECT_LT(pos(host.bgView()), pos(host.adorningViewAtIndex(0)));
  EXPECT_LT(pos(host.adorningViewAtIndex(0)), pos(host.candisView()));
  EXPECT_EQ(host.adorningViewAtIndex(-1), nullptr);
  EXPECT_EQ(host.adorningViewAtIndex(2), nullptr);

  // No data source: no candidates, nothing to show.
  EXPECT_EQ(engine.layoutEverything(), JXRect{});
  engine.updateView();
  EXPECT_EQ(host.hiddenCalls, std::vector<bool>{true});

  // Releasing drops the decorations and the skin.
  engine.releaseSkinResource();
  EXPECT_TRUE(host.adorningViews().empty());
  EXPECT_EQ(engine.macSkin(), nullptr);
  EXPECT_EQ(engine.sourceLoader(), nullptr);
}

TEST_F(ZVMacSkinLayoutEngineTest, ASkinLaysOutAroundTheCandidatesAndRenders) {
  jxpartstest::FakeSource source(3);
  host.candisView()->setDataSource(&source);
  auto skin = std::make_shared<ZVCandViewNode>();
  skin->bgNode = std::make_shared<ZVBGLayerNode>();
  skin->bgNode->imgNode = std::make_shared<ZVImageNode>();
  skin->bgNode->imgNode->imgName = QStringLiteral("30x30.png");
  skin->bgNode->imgNode->stretchCenter = {10, 10, 10, 10};
  skin->candLayerNode = std::make_shared<ZVCandLayerNode>();
  skin->candLayerNode->padding = ZVSkinPadding::skinPaddingWithLeft(7, 8, 9, 10);
  skin->candLayerNode->style = {JXSystemFont(14), Qt::black};
  skin->candLayerNode->hotStyle = {JXSystemFont(14), Qt::red};
  skin->pageUpNode = imageLayer(QString(), 1, 13);
  skin->pageUpNode->imageNodes.resize(4);
  for (auto& n : skin->pageUpNode->imageNodes)
    if (!n) n = std::make_shared<ZVImageNode>();
  skin->pageUpNode->padding = ZVSkinPadding::skinPaddingWithLeft(0, 2, 3, 0);
  skin->charNodesArr = {imageLayer(QStringLiteral("4x4.png"), 5, 11)};
  engine.setSkin(skin, std::make_shared<SolidSource>());

  const JXRect whole = engine.layoutEverything();
  ASSERT_GT(whole.width, 0);
  EXPECT_EQ(whole.x, 0);
  EXPECT_EQ(whole.y, 0);
  const JXRect c = engine.candiRect(), b = engine.bgRect();
  // The background is the candidates grown by the margins (at least the
  // image's size).
  EXPECT_DOUBLE_EQ(b.x, c.x - 7);
  EXPECT_DOUBLE_EQ(b.y, c.y - 10);
  EXPECT_DOUBLE_EQ(b.width, std::max(30.0, c.width + 15));
  EXPECT_DOUBLE_EQ(b.height, std::max(30.0, c.height + 19));
  // Page up at the top right with its padding, the decoration at the top
  // left.
  const JXRect up = engine.pageUpRect();
  EXPECT_EQ(up, (JXRect{b.x + b.width - 2 - 14, b.y + b.height - 3 - 18, 14, 18}));
  EXPECT_EQ(engine.adorRects()[0], (JXRect{b.x, b.y + b.height - 4, 4, 4}));

  engine.updateView();
  EXPECT_EQ(host.hiddenCalls.back(), false);
  EXPECT_EQ(host.size(), QSize(int(whole.width), int(whole.height)));
  const QImage shot = host.grab().toImage();
  // The background's corner colour, away from the candidates, the page
  // button and the decoration: the bottom-left corner (Qt's bottom row).
  const int bx = int(b.x) + 1, by = int(whole.height - b.y) - 2;
  EXPECT_EQ(QColor(shot.pixel(bx, by)), QColor(Qt::darkGreen));
  // The decoration sits at the background's top-left corner.
  EXPECT_EQ(host.adorningViewAtIndex(0)->geometry().topLeft(), QPoint(int(b.x), int(whole.height - b.y - b.height)));
  host.candisView()->setDataSource(nullptr);
}

TEST_F(ZVMacSkinLayoutEngineTest, DecorationsAreNotCappedAtTwoHundredSixtyFive) {
  jxpartstest::FakeSource candidates(3);
  host.candisView()->setDataSource(&candidates);
  auto skin = std::make_shared<ZVCandViewNode>();
  skin->bgNode = std::make_shared<ZVBGLayerNode>();
  skin->bgNode->imgNode = std::make_shared<ZVImageNode>();
  skin->bgNode->imgNode->imgName = QStringLiteral("40x30.png");
  for (int i = 0; i < 270; ++i) skin->charNodesArr.push_back(imageLayer(QStringLiteral("2x2.png"), 1, 11));
  // The last one is bigger and sits outside the background's top-left.
  skin->charNodesArr.back() = imageLayer(QStringLiteral("9x9.png"), 1, 11);
  skin->charNodesArr.back()->padding = ZVSkinPadding::skinPaddingWithLeft(-20, 0, -20, 0);
  engine.setSkin(skin, std::make_shared<SolidSource>());
  EXPECT_EQ(engine.adorningCount(), 270);
  EXPECT_EQ(host.adorningViews().size(), 270u);
  const JXRect whole = engine.layoutEverything();
  const JXRect last = engine.adorRects().back();
  EXPECT_EQ(last.width, 9);
  // The whole rectangle reaches out to the 270th decoration.
  EXPECT_EQ(last.x, 0);
  EXPECT_EQ(last.maxY(), whole.height);
  host.candisView()->setDataSource(nullptr);
}

TEST_F(ZVMacSkinLayoutEngineTest, DecorationsPastTheLimitGetNoView) {
  auto skin = std::make_shared<ZVCandViewNode>();
  for (int i = 0; i < jxlimits::kMaxSkinDecorations + 40; ++i)
    skin->charNodesArr.push_back(imageLayer(QStringLiteral("2x2.png"), 1, 11));
  engine.setSkin(skin, std::make_shared<SolidSource>());
  EXPECT_EQ(engine.adorningCount(), jxlimits::kMaxSkinDecorations);
  EXPECT_EQ(host.adorningViews().size(), size_t(jxlimits::kMaxSkinDecorations));
}

TEST_F(ZVMacSkinLayoutEngineTest, TheMacFixtureStandsWhereTheRulesPlaceIt) {
  // The fixture: a 60 x 40 background, candidates padded top 6, right 10,
  // bottom 6, left 10; page buttons aligned 3 (right, centred) with right
  // padding 4 (page up) and none (page down), each with one image node where
  // a button takes four states, so they stay without images (0 x 0); an
  // 8 x 8 decoration aligned 7 (centred) and one whose default image is
  // missing, aligned 1 (left, centred); a shadow of radius 9 and offset
  // (0, -4).
  QTemporaryDir dir;
  const QString folder = jxskinfixture::WriteMacSkin(dir.path());
  ASSERT_FALSE(folder.isEmpty());
  jxqt::useScreenScale(1);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
  std::shared_ptr<ZVSkinData> data = ZVSkinFileUtility::initSkinFile(folder, nullptr, false);
  ASSERT_NE(data, nullptr);
  jxpartstest::FakeSource candidates(3);
  host.candisView()->setDataSource(&candidates);
  engine.setSkin(data->candViewNode, std::make_shared<ZVSkinSourceLoader>(folder));
  EXPECT_EQ(host.candisView()->margin(), (_ZVPadding{10, 10, 6, 6}));

  const JXRect whole = engine.layoutEverything();
  const JXRect c = engine.candiRect(), b = engine.bgRect();
  ASSERT_GT(c.width, 0);
  // The background: the candidates grown by the margins, at least the
  // picture's size.
  EXPECT_EQ(b, (JXRect{c.x - 10, c.y - 6, std::max(60.0, c.width + 20), std::max(40.0, c.height + 12)}));
  EXPECT_EQ(engine.pageUpRect(), (JXRect{b.maxX() - 4, b.y + b.height * 0.5, 0, 0}));
  EXPECT_EQ(engine.pageDownRect(), (JXRect{b.maxX(), b.y + b.height * 0.5, 0, 0}));
  ASSERT_EQ(engine.adorningCount(), 2);
  const JXRect star{b.x + (b.width - 8) * 0.5, b.y + (b.height - 8) * 0.5, 8, 8};
  EXPECT_EQ(engine.adorRects()[0], star);
  EXPECT_EQ(engine.adorRects()[1], (JXRect{b.x, b.y + b.height * 0.5, 0, 0}));
  // The whole: everything, grown by the view's shadow padding at twice the
  // radius, from (0, 0).
  const _ZVPadding s = host.shadowLengthPadding();
  EXPECT_GT(s.bottom, 0);
  const double left = std::min({c.x, b.x, engine.pageUpRect().x, star.x});
  const double bottom = std::min({c.y, b.y, engine.pageUpRect().y, star.y});
  const double right = std::max({c.maxX(), b.maxX(), engine.pageDownRect().maxX(), star.maxX()});
  const double top = std::max({c.maxY(), b.maxY(), engine.pageUpRect().maxY(), star.maxY()});
  EXPECT_EQ(left - s.left, 0);
  EXPECT_EQ(bottom - s.bottom, 0);
  EXPECT_EQ(whole, (JXRect{0, 0, right - left + s.left + s.right, top - bottom + s.top + s.bottom}));

  // The views stand at their rectangles (the widgets' y grows downward).
  engine.updateView();
  const auto qt = [&](const JXRect& r) {
    return QRectF(r.x, whole.height - r.maxY(), r.width, r.height).toAlignedRect();
  };
  EXPECT_EQ(host.size(), QSize(int(whole.width), int(whole.height)));
  EXPECT_EQ(host.bgView()->geometry(), qt(b));
  EXPECT_EQ(host.pageUpBtn()->geometry(), qt(engine.pageUpRect()));
  EXPECT_EQ(host.pageDownBtn()->geometry(), qt(engine.pageDownRect()));
  EXPECT_EQ(host.adorningViewAtIndex(0)->geometry(), qt(star));
  host.candisView()->setDataSource(nullptr);
  jxqt::useScreenScale(std::nullopt);
  ZVSkinSourceLoader::resetScreenScaleForTesting();
}

}  // namespace
