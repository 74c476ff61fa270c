/*
 * Tests ZVShadowView: how a skin shadow node, or none, sets the shadow paddings and the layer
 * shadow's radius, offset, colour and opacity, and how switching availability, setting the radius
 * directly or disabling the length padding changes them afterwards. Each test gets a fresh fixture
 * view, with the application object built first because members initialise in declaration order.
 * The rendering test puts an opaque block inside the padding of a view hosted in a white widget
 * and checks that the shadow lands inside the padding and nowhere beyond the view.
 */
#include "ui/candidate/parts/ZVShadowView.h"

#include "platform/draw/JXCanvas.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Sides in the order the case tables give them: {4, 4, 3, 5} is left 4, right 4, top 3, bottom 5.
struct Padding {
  double left, right, top, bottom;
};

// Uses EXPECT rather than ASSERT so that every mismatched side is reported, not just the first.
void expectPadding(const _ZVPadding& actual, const Padding& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

// Builds a node that is switched on; the colour defaults to opaque black, so the shadow is
// visible.
ZVShadowNode node(int radius, JXPoint offset, QColor color = Qt::black) {
  ZVShadowNode n;
  n.available = true;
  n.radius = radius;
  n.offset = offset;
  n.color = color;
  return n;
}

class ShadowViewTest : public ::testing::Test {
 protected:
  jxpartstest::GuiAppFirst m_app;
  ZVShadowView m_view;
};

TEST_F(ShadowViewTest, PaddingsFollowRadiusAndOffsetNeverNegative) {
  struct Case {
    int radius;
    JXPoint offset;
    Padding padding, length;
  };
  // Each side is the radius shifted by the offset and clamped at zero, and the length padding adds
  // the radius once more. For radius 2 and offset (5, 0): the left side is 2 - 5, clamped to 0;
  // the right is 7; the length padding's left is 4 - 5, clamped to 0, and its right is 9.
  const Case cases[] = {
      {4, {0, -1}, {4, 4, 3, 5}, {8, 8, 7, 9}},
      {2, {5, 0}, {0, 7, 2, 2}, {0, 9, 4, 4}},
      {3, {0, 4}, {3, 3, 7, 0}, {6, 6, 10, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const ZVShadowNode n = node(c.radius, c.offset);
    m_view.setSkinShadow(&n);
    EXPECT_TRUE(m_view.shadowAvailable());
    expectPadding(m_view.shadowPadding(), c.padding);
    expectPadding(m_view.shadowLengthPadding(), c.length);
    EXPECT_EQ(m_view.layerShadow().radius, c.radius);
    EXPECT_EQ(m_view.layerShadow().offset, (JXSize{c.offset.x, c.offset.y}));
    EXPECT_FALSE(m_view.layerShadow().masksToBounds);
  }
}

TEST_F(ShadowViewTest, RadiusZeroZeroesPaddingsAndLayerOffsetButKeepsStoredOffset) {
  const ZVShadowNode n = node(0, {3, -2});
  m_view.setSkinShadow(&n);
  expectPadding(m_view.shadowPadding(), {0, 0, 0, 0});
  expectPadding(m_view.shadowLengthPadding(), {0, 0, 0, 0});
  EXPECT_EQ(m_view.layerShadow().offset, (JXSize{0, 0}));
  EXPECT_EQ(m_view.layerShadow().radius, 0);
  EXPECT_EQ(m_view.shadowOffset(), (JXPoint{3, -2}));

  // setShadowRadius applies without storing.
  m_view.setShadowRadius(5, {1, 1});
  // With offset (1, 1) and radius 5 the paddings become left 5 - 1 = 4, right 6, top 6 and bottom
  // 4. A positive y raises the top, where offset (0, -1) lowered it.
  EXPECT_EQ(m_view.shadowR(), 0);
  EXPECT_EQ(m_view.layerShadow().radius, 5);
  expectPadding(m_view.shadowPadding(), {4, 6, 6, 4});
}

TEST_F(ShadowViewTest, NoNodeSwitchesEverythingOff) {
  const ZVShadowNode n = node(4, {0, -1});
  m_view.setSkinShadow(&n);
  m_view.setSkinShadow(nullptr);
  EXPECT_FALSE(m_view.shadowAvailable());
  EXPECT_EQ(m_view.shadowR(), 0);
  EXPECT_EQ(m_view.shadowOffset(), (JXPoint{0, 0}));
  EXPECT_FALSE(m_view.shadowColor().isValid());
  EXPECT_FALSE(m_view.layerShadow().color.isValid());
  EXPECT_EQ(m_view.layerShadow().opacity, 0);
  expectPadding(m_view.shadowPadding(), {0, 0, 0, 0});
}

TEST_F(ShadowViewTest, AvailabilitySwitchesOnlyOnChange) {
  ZVShadowNode n = node(4, {0, -1});
  n.color = QColor();  // a node without colour: opacity 0
  m_view.setSkinShadow(&n);
  EXPECT_EQ(m_view.layerShadow().opacity, 0);
  // Already on: nothing is applied again, so the opacity stays 0.
  m_view.setShadowAvailable(true);
  EXPECT_EQ(m_view.layerShadow().opacity, 0);

  m_view.setShadowAvailable(false);
  expectPadding(m_view.shadowPadding(), {0, 0, 0, 0});
  expectPadding(m_view.shadowLengthPadding(), {0, 0, 0, 0});
  EXPECT_EQ(m_view.layerShadow().radius, 0);
  EXPECT_EQ(m_view.layerShadow().opacity, 0);
  // Setters while off reach the layer but leave the paddings zero.
  m_view.setShadowR(6);
  EXPECT_EQ(m_view.layerShadow().radius, 6);
  expectPadding(m_view.shadowPadding(), {0, 0, 0, 0});

  // Switching back on reapplies the stored state: opacity 1, and radius 6 with offset (0, -1)
  // gives {6, 6, 5, 7}.
  m_view.setShadowAvailable(true);
  EXPECT_EQ(m_view.layerShadow().opacity, 1);
  expectPadding(m_view.shadowPadding(), {6, 6, 5, 7});
}

TEST_F(ShadowViewTest, ColourWhileOffRestoresOpacityOnly) {
  m_view.setShadowAvailable(false);
  m_view.setShadowColor(Qt::red);
  // Only the opacity returns; radius and offset stay zero because the view is still off.
  EXPECT_EQ(m_view.layerShadow().opacity, 1);
  EXPECT_EQ(m_view.layerShadow().color, QColor(Qt::red));
  EXPECT_EQ(m_view.layerShadow().radius, 0);
  EXPECT_EQ(m_view.layerShadow().offset, (JXSize{0, 0}));
}

TEST_F(ShadowViewTest, DisabledLengthPaddingReadsZeroAndComesBackUnchanged) {
  const ZVShadowNode n = node(4, {0, -1});
  m_view.setSkinShadow(&n);
  m_view.setDisableShadowLengthPadding(true);
  expectPadding(m_view.shadowLengthPadding(), {0, 0, 0, 0});
  // The plain padding is unaffected; only the length padding reads zero.
  expectPadding(m_view.shadowPadding(), {4, 4, 3, 5});
  m_view.setDisableShadowLengthPadding(false);
  expectPadding(m_view.shadowLengthPadding(), {8, 8, 7, 9});
}

// A shadow view whose content is an opaque block inside the shadow padding.
class BlockView : public ZVShadowView {
 public:
  using ZVShadowView::ZVShadowView;
  // Drawn through JXCanvas, which is given the view's height. The test sets y to pad.bottom so the
  // block sits that far above the view's bottom edge, which is what blockBottom below assumes.
  JXRect block;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    JXCanvas canvas(painter, double(height()));
    canvas.fillRect(block, QColor(0, 0, 255));
  }
};

TEST_F(ShadowViewTest, RenderedShadowFallsInThePaddingAndNotBeyond) {
  QWidget host;
  host.resize(80, 60);
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, Qt::white);
  host.setPalette(palette);
  auto* view = new BlockView(&host);
  const ZVShadowNode n = node(4, {0, -1});
  view->setSkinShadow(&n);
  const _ZVPadding pad = view->shadowPadding();
  // A 30 x 20 block with the padding around it, at (20, 15) of the host
  // (Qt's coordinates).
  view->block = {pad.left, pad.bottom, 30, 20};
  // For radius 4 and offset (0, -1) the view is 30 + 4 + 4 = 38 wide and 20 + 3 + 5 = 28 high.
  view->setGeometry(20, 15, int(30 + pad.left + pad.right), int(20 + pad.top + pad.bottom));
  QImage image = jxdrawtest::blankImage(80, 60);
  host.render(&image);

  auto qtPixel = [&](int x, int y) { return image.pixelColor(x, y); };
  // Requiring both red and blue to be low excludes the blue block (blue 255) and the white
  // background, so only grey shadow counts.
  auto dark = [](const QColor& c) { return c.red() < 235 && c.blue() < 235; };
  const int viewBottom = 15 + view->height();  // first host row below the view
  // With a view 28 high: viewBottom = 15 + 28 = 43, and blockBottom = 43 - 5 = 38.
  const int blockBottom = viewBottom - int(pad.bottom);
  // Under the block's middle, inside the bottom padding: shadow.
  EXPECT_TRUE(dark(qtPixel(20 + int(pad.left) + 15, blockBottom + 1)));
  // The block itself is drawn over its shadow.
  EXPECT_EQ(qtPixel(20 + int(pad.left) + 15, blockBottom - 5), QColor(0, 0, 255));
  // Beyond the padding on every side: the host's white.
  int beyond = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inView = x >= 20 && x < 20 + view->width() && y >= 15 && y < viewBottom;
      // Any reddening below 240 outside the view's rectangle counts as shadow that spilled past
      // the padding.
      if (!inView && qtPixel(x, y).red() < 240) ++beyond;
    }
  EXPECT_EQ(beyond, 0);
}

}  // namespace
