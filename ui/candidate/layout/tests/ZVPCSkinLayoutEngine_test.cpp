#include "ui/candidate/layout/ZVPCSkinLayoutEngine.h"

#include "platform/limits/JXSkinGeometryLimits.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/candidate/tests/ZVSkinLayoutTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using jxskinlayouttest::Host;
using jxskinlayouttest::SolidSource;

void setText(char* field, const char* text) { std::strncpy(field, text, kZVSkinTextSize - 1); }

// A two-line skin on a 60 × 40 picture, 16-point text in red, both page
// buttons hidden (drawn arrows), the anchor (5, 7).
std::unique_ptr<ZVSkinSetting> TwoLineSkin() {
  auto skin = std::make_unique<ZVSkinSetting>();
  skin->m_display.m_fontSize = 16;
  skin->m_display.m_candColor = {1, 0, 0};
  skin->m_display.m_candFirstColor = {0, 0, 1};
  ZVSkinSchemeH1& s = skin->m_schemeH1;
  setText(s.m_pic, "60x40.png");
  s.m_hLayout = {0, 10, 10};
  s.m_vLayout = {0, 10, 10};
  s.m_candMargin = {4, 4, 6, 6};
  s.m_pyMargin = {2, 2, 6, 6};
  s.m_anchor = {5, 7};
  s.m_totalBtnCount = 4;
  return skin;
}

struct ZVPCSkinLayoutEngineTest : ::testing::Test {
  ZVPCSkinLayoutEngineTest() {
    engine.setCandiView(&host);
    host.candisView()->setDataSource(&data);
  }
  ~ZVPCSkinLayoutEngineTest() override { host.candisView()->setDataSource(nullptr); }
  jxpartstest::GuiAppFirst app;
  jxpartstest::FakeSource data{3};
  Host host;
  std::shared_ptr<SolidSource> source = std::make_shared<SolidSource>();
  ZVPCSkinLayoutEngine engine;
};

TEST_F(ZVPCSkinLayoutEngineTest, HiddenPageButtonsAreDrawnArrowsRightOfTheCandidates) {
  auto skin = TwoLineSkin();
  engine.setSkin(*skin, source);
  EXPECT_EQ(engine.currentDisplayMode(), 0);
  EXPECT_EQ(engine.anchorPoint(), (JXPoint{-5, 7}));
  EXPECT_EQ(host.pageUpBtn()->maxImageSize(), (JXSize{12, 16}));

  const JXRect whole = engine.layoutEverything();
  ASSERT_GT(whole.width, 0);
  const ZVPCSkinBoxes& b = engine.boxes();
  // The arrows follow the candidates on their line, inside their area.
  const ZVSkinRect& up = b.btnRects[0];
  const ZVSkinRect& down = b.btnRects[1];
  EXPECT_EQ(up.y, b.rawCandRect.y);
  EXPECT_EQ(down.x, up.x + up.width);
  EXPECT_EQ(down.x + down.width, b.rawCandRect.x + b.rawCandRect.width);

  engine.updateView();
  EXPECT_EQ(host.hiddenCalls.back(), false);
  EXPECT_LE(engine.anchorPoint().y, whole.height - b.rawCandRect.y - b.rawCandRect.height);
  const QImage shot = host.grab().toImage();
  ASSERT_EQ(shot.height(), int(whole.height));
  // The left arrow's body in the candidate colour; the background's corner
  // in the picture's colour.
  const int mid = int(whole.height - (up.y + up.height / 2));
  EXPECT_EQ(QColor(shot.pixel(int(up.x) + 5, mid)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(1, shot.height() - 2)), QColor(Qt::darkGreen));
}

TEST_F(ZVPCSkinLayoutEngineTest, DrawnArrowsAreNoHigherThanTheLargestSkinFont) {
  // A record of 5000 points (the reader holds skin.ini's own sizes to 72)
  // once drew arrows 5000 points high: 328 MB of images.
  auto skin = TwoLineSkin();
  skin->m_display.m_fontSize = 5000;
  engine.setSkin(*skin, source);
  EXPECT_EQ(host.pageUpBtn()->maxImageSize().height, jxlimits::kMaxScaledSkinFontSize);
  EXPECT_EQ(host.pageDownBtn()->maxImageSize().height, jxlimits::kMaxScaledSkinFontSize);
}

TEST_F(ZVPCSkinLayoutEngineTest, TheLookFollowsSingleLineModeAndTheSecondPicture) {
  auto skin = TwoLineSkin();
  skin->m_schemeH2.candSkinScheme = skin->m_schemeH1;
  setText(skin->m_schemeH2.candSkinScheme.m_pic, "70x30.png");
  struct Case {
    bool singleMode;
    QStringList files;  // in the skin
    int mode;
  };
  for (const Case& c : {Case{true, {"60x40.png", "70x30.png"}, 1}, Case{true, {"60x40.png"}, 0},
                        Case{false, {"60x40.png", "70x30.png"}, 0}}) {
    source->files = c.files;
    engine.setSingleLineMode(c.singleMode);
    engine.setSkin(*skin, source);
    EXPECT_EQ(engine.currentDisplayMode(), c.mode) << c.files.join(',').toStdString();
  }
  // A picture of 40 with insets 30 and 20 stretches with 20 and 10.
  source->files.clear();
  engine.setSingleLineMode(false);
  setText(skin->m_schemeH1.m_pic, "40x40.png");
  skin->m_schemeH1.m_hLayout = {0, 30, 20};
  engine.setSkin(*skin, source);
  ASSERT_NE(host.bgView()->aniFrames(), nullptr);
  EXPECT_EQ(host.bgView()->aniFrames()->centerRect().x, 20);
  EXPECT_EQ(host.bgView()->aniFrames()->centerRect().width, 10);

  // Without its picture the skin builds nothing more.
  setText(skin->m_schemeH1.m_pic, "none");
  engine.setSkin(*skin, source);
  EXPECT_EQ(host.bgView()->aniFrames(), nullptr);
}

// A source whose "noframe.png" is an animation without a single frame: the
// background then has no first frame to find the anchor on.
class FramelessSource : public SolidSource {
 public:
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) override {
    if (name == QLatin1String("noframe.png")) return std::make_shared<AnimationFrames>();
    return SolidSource::animationFramesByName(name);
  }
};

TEST_F(ZVPCSkinLayoutEngineTest, TheSingleLineAnchorComesFromTheBackgroundsFirstFrame) {
  auto skin = TwoLineSkin();
  skin->m_schemeH2.candSkinScheme = skin->m_schemeH1;
  ZVSkinSchemeH1& single = skin->m_schemeH2.candSkinScheme;
  single.m_candMargin = {4, 4, 9, 6};  // top, bottom, left, right
  auto frameless = std::make_shared<FramelessSource>();
  engine.setSingleLineMode(true);
  struct Case {
    const char* picture;
    JXPoint anchor;  // before updateView
  };
  // A solid picture is opaque from its top row: the candidate margin's left
  // and one above that row. Without a frame: (0, -1), and x negated.
  for (const Case& c : {Case{"70x30.png", {-9, -1}}, Case{"noframe.png", {0, -1}}}) {
    setText(single.m_pic, c.picture);
    engine.setSkin(*skin, frameless);
    ASSERT_EQ(engine.currentDisplayMode(), 1) << c.picture;
    EXPECT_EQ(engine.anchorPoint(), c.anchor) << c.picture;
  }
  // The frameless background still lays out from the record, and the limit
  // of updateView leaves an anchor already below it alone.
  const JXRect whole = engine.layoutEverything();
  ASSERT_GT(whole.width, 0);
  EXPECT_EQ(host.bgView()->firstFrame(), QImage());
  engine.updateView();
  const ZVPCSkinBoxes& b = engine.boxes();
  EXPECT_EQ(engine.anchorPoint(), (JXPoint{0, std::min(-1.0, whole.height - b.rawCandRect.y - b.rawCandRect.height)}));
}

TEST_F(ZVPCSkinLayoutEngineTest, ReleasingDropsTheButtonsItMade) {
  auto skin = TwoLineSkin();
  ZVSkinButton& custom = skin->m_schemeH1.m_buttons[4];
  custom.m_display = 1;
  custom.m_base = {0, 3};
  setText(custom.m_pic, "8x8.png");
  skin->m_schemeH1.m_totalBtnCount = 5;
  engine.setSkin(*skin, source);
  // Passport, menu and the custom button are decorative views of the view.
  EXPECT_EQ(host.adorningViews().size(), 3u);
  EXPECT_NE(engine.passportBtn(), nullptr);
  engine.layoutEverything();
  EXPECT_EQ(engine.boxes().btnRects[4].width, 8);
  engine.releaseSkinResource();
  EXPECT_TRUE(host.adorningViews().empty());
  EXPECT_EQ(engine.passportBtn(), nullptr);
  EXPECT_EQ(engine.sourceLoader(), nullptr);
}

}  // namespace
