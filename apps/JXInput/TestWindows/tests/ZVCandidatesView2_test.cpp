/*
 * Tests of the skin-driven candidate view against copies of a fixture skin, using a fixed text
 * measurer, a fake data source and a recording delegate. Most cases change one skin.ini value
 * through skinWith, load the copy and check the result. The results checked are the display mode,
 * the background size and anchor, the nine-part centre rectangle, the drawn page arrows and their
 * dimming, and double-scale twins. The rest cover hiding on empty pages, the stretch of a tall
 * background, a custom button's effect on widths, the separator, and the forwarding of choices and
 * paging.
 */
#include "apps/JXInput/TestWindows/ZVCandidatesView2.h"

#include "platform/draw/JXTextMeasurer.h"
#include "platform/tests/JXTestScreens.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/candidate/tests/PcFixtureSkin.h"
#include "ui/candidate/tests/ZVCandidatePartsTestSupport.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pcfixture::withValue;

// A fake source whose line style and skin path are set by the test. Its paging calls only count
// themselves and report success. The counters are mutable because the protocol's paging methods
// are const.
class Source : public jxpartstest::FakeSource {
 public:
  using FakeSource::FakeSource;
  bool single = false;
  QString skin;
  mutable int ups = 0, downs = 0;
  bool singleLineMod() const override { return single; }
  QString currentSkinPath() const override { return skin; }
  bool pageUp() const override { return ++ups, true; }
  bool pageDown() const override { return ++downs, true; }
};

// Records every committed and prepared index and counts submits, returning true so the view sees
// success.
class Delegate : public ZVCandidateUIDelegateProtocal {
 public:
  QList<int> committed, prepared;
  int submits = 0;
  void commitCandidateAtIndex(int32_t index) override { committed << index; }
  bool prepareDeleteWordAtIndex(int32_t index) override { return prepared << index, true; }
  bool submitDeleteWord() override { return ++submits, true; }
};

struct ZVCandidatesView2Test : ::testing::Test {
  ZVCandidatesView2Test() {
    view.setDataSource(&data);
    view.setDelegate(&delegate);
  }
  // The source is detached in the destructor body, before any member is destroyed.
  ~ZVCandidatesView2Test() override { view.setDataSource(nullptr); }

  // A copy of the fixture with `ini` as its skin.ini.
  QString skinWith(const QString& ini) {
    // Each call gets a fresh numbered folder, so no load ever reuses a folder that was already
    // read. The copies live in the temporary dir, which is removed with the fixture.
    const QString folder = dir.filePath(QStringLiteral("skin%1").arg(++copies));
    EXPECT_TRUE(pcfixture::copyWithIni(folder, ini));
    return folder;
  }

  // Members are built in declaration order, so the GUI application and the fixed measurer scope
  // exist before the view is constructed.
  jxpartstest::GuiAppFirst app;
  JXFixedTextMeasurer measurer;
  JXScopedTextMeasurer scope{measurer};
  Source data{3};
  Delegate delegate;
  ZVCandidatesView2 view;
  QTemporaryDir dir;
  int copies = 0;
};

// Reads a pixel with y counted upward from the bottom row, as the boxes are compared here. For
// example, yUp 0 on a 40-high image reads row 39.
QColor pixelAt(const QImage& image, double x, double yUp) {
  return QColor(image.pixel(int(x), int(image.height() - 1 - int(yUp))));
}

TEST_F(ZVCandidatesView2Test, OneLineNeedsALongEnoughSecondPictureThatExists) {
  struct Case {
    const char* name;
    bool single;
    const char* pic;
    int mode;
  };
  // Only the first case keeps one line. The other picture name a.p, a missing file and a two-line
  // request all fall back to mode 0.
  for (const Case& c : {Case{"single", true, "bg_h2.png", 1}, Case{"short name", true, "a.p", 0},
                        Case{"missing file", true, "missing.png", 0}, Case{"two lines asked", false, "bg_h2.png", 0}}) {
    const QString folder = skinWith(withValue(pcfixture::ini(), "Scheme_H2", "zhongwen_pic", c.pic));
    // Copies the real second picture under the name a.p, so that case differs from the first only
    // in the name.
    QFile::copy(QDir(folder).filePath("bg_h2.png"), QDir(folder).filePath("a.p"));
    data.single = c.single;
    ASSERT_TRUE(view.loadSkinAtPath(folder)) << c.name;
    EXPECT_EQ(view.currentDisplayMode(), c.mode) << c.name;
    // The two-line look takes the first scheme's picture and anchor.
    if (c.mode == 0) {
      EXPECT_EQ(view.bgImgSize(), (JXSize{60, 40})) << c.name;
      EXPECT_EQ(view.anchorPoint(), (JXPoint{7, -8})) << c.name;
    } else {
      EXPECT_EQ(view.bgImgSize(), (JXSize{80, 30})) << c.name;
      // The first opaque row of the single-line picture is 5.
      EXPECT_EQ(view.anchorPoint(), (JXPoint{8, 4})) << c.name;
    }
  }
}

TEST_F(ZVCandidatesView2Test, ASkinWithoutItsBackgroundAnswersNoAndKeepsTheButtons) {
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  ASSERT_NE(view.customBtn(4), nullptr);
  // Keeps the custom button's frames and size, so the failed load can be shown to leave them as
  // they were.
  const auto frames = view.customBtn(4)->aniFrames();
  ASSERT_NE(frames, nullptr);
  const JXSize size = view.btnSize(4);
  EXPECT_EQ(size, (JXSize{8, 8}));

  // Pointing Scheme_H1's picture at a missing file makes the load fail. The background frames
  // become null, while slot 4 keeps its old frames and its 8×8 size.
  const QString broken = skinWith(withValue(pcfixture::ini(), "Scheme_H1", "pic", "nothing.png"));
  EXPECT_FALSE(view.loadSkinAtPath(broken));
  EXPECT_EQ(view.customBtn(4)->aniFrames(), frames);
  EXPECT_EQ(view.btnSize(4), size);
  EXPECT_EQ(view.bgView()->aniFrames(), nullptr);
  // A picture name leaving the folder loads nothing.
  EXPECT_EQ(view.loadAnimateImageNamed(QStringLiteral("../pcskin_night/bg.png")), nullptr);
  EXPECT_EQ(view.loadAnimateImageNamed(QString()), nullptr);
}

TEST_F(ZVCandidatesView2Test, CutsWiderThanThePictureSwap) {
  struct Case {
    const char* cuts;
    double x, width;
  };
  // Each case gives layout_horizontal cuts and the centre rectangle expected on the 60-wide
  // picture. For example, 0,10,10 leaves a centre that starts 10 in and is 60 − 10 − 10 = 40 wide.
  for (const Case& c : {Case{"0,30,40", 20, 10}, Case{"0,10,10", 10, 40}, Case{"0,-5,70", 0, 60}}) {
    ASSERT_TRUE(view.loadSkinAtPath(skinWith(withValue(pcfixture::ini(), "Scheme_H1", "layout_horizontal", c.cuts))));
    ASSERT_NE(view.bgView()->aniFrames(), nullptr);
    EXPECT_EQ(view.bgView()->aniFrames()->centerRect().x, c.x) << c.cuts;
    EXPECT_EQ(view.bgView()->aniFrames()->centerRect().width, c.width) << c.cuts;
  }
}

TEST_F(ZVCandidatesView2Test, DrawnArrowsFollowTheCandidatesAndDimWhenPagingIsNotPossible) {
  // Seven candidates paged by five: the first page can page down but not up.
  data = Source(7);
  data.pageSize = 5;
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  // Font size 16: arrows ceil(0.75 × 16) wide, 16 high.
  EXPECT_EQ(view.btnSize(0), (JXSize{12, 16}));
  EXPECT_EQ(view.btnSize(1), (JXSize{12, 16}));
  EXPECT_EQ(view.pageUpDownDisabledColor().alpha(), 97);
  view.updateView();
  ASSERT_FALSE(view.isHidden());
  const ZVPCSkinBoxes& b = view.boxes();
  const ZVSkinRect& up = b.btnRects[0];
  const ZVSkinRect& down = b.btnRects[1];
  // Right after the last candidate, on the candidate line, inside the area.
  const JXRect rows = view.candisView()->candiLayout();
  const _ZVPadding s = view.candisView()->shadowPadding();
  // The up arrow starts where the candidate rows' laid-out width ends, less the rows' shadow
  // padding on both sides. The down arrow follows it and ends at the raw candidate area's right
  // edge.
  EXPECT_EQ(up.x, b.rawCandRect.x + rows.width - s.left - s.right);
  EXPECT_EQ(down.x, up.x + up.width);
  EXPECT_EQ(down.x + down.width, b.rawCandRect.x + b.rawCandRect.width);
  EXPECT_EQ(up.y, b.rawCandRect.y);
  EXPECT_LE(down.x + down.width, b.marginedCandRect.x + b.marginedCandRect.width);

  const QImage shot = jxpartstest::renderWhite(view);
  const double mid = up.y + up.height / 2;
  // Page down is possible: full candidate colour; page up is not: 97/255.
  EXPECT_EQ(pixelAt(shot, down.x + down.width - 6, mid), QColor(255, 0, 0));
  // The arrows are drawn in red at alpha 97 over white. Red stays 255 and green falls to about 255
  // × (1 − 97/255) = 158, which is 255 − 97.
  const QColor dim = pixelAt(shot, up.x + 6, mid);
  EXPECT_EQ(dim.red(), 255);
  EXPECT_NEAR(dim.green(), 255 - 97, 3);
}

TEST_F(ZVCandidatesView2Test, ADoubleScaleScreenTakesTheTwinAtThePlainSize) {
  // Forces a screen scale of 2 and clears the cached scale before loading. Both are undone before
  // any assertion, so a failure cannot leave the scale set for later tests.
  jxqt::useScreenScale(2);
  ZVDrawingUtils::resetScreenScaleForTesting();
  const bool loaded = view.loadSkinAtPath(pcfixture::folder());
  const auto frames = view.bgView()->aniFrames();
  jxqt::useScreenScale(std::nullopt);
  ZVDrawingUtils::resetScreenScaleForTesting();
  ASSERT_TRUE(loaded);
  ASSERT_NE(frames, nullptr);
  // The frames report the plain 60×40 size, while the first frame is the 120-wide twin.
  EXPECT_EQ(frames->size(), (JXSize{60, 40}));
  const QImage first = view.bgView()->firstFrame();
  EXPECT_EQ(first.width(), 120);
  EXPECT_EQ(QColor(first.pixel(60, 40)), QColor(200, 220, 255));
  // The page pictures have no twin: the plain ones.
  EXPECT_EQ(view.loadAnimateImageNamed(QStringLiteral("up.png"))->size(), (JXSize{14, 16}));
}

TEST_F(ZVCandidatesView2Test, EmptyPagesHideOneLineButShowTheCompositionOfTwo) {
  // No candidates but a pinyin string. With one line the view hides; with two lines the
  // composition still shows, next to a zero-width candidate area.
  data = Source(0);
  data.pinyin = QStringLiteral("ni");
  data.single = true;
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  ASSERT_EQ(view.currentDisplayMode(), 1);
  view.updateView();
  EXPECT_TRUE(view.isHidden());

  data.single = false;
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  view.updateView();
  EXPECT_FALSE(view.isHidden());
  EXPECT_GT(view.boxes().rawPyRect.width, 0);
  EXPECT_EQ(view.boxes().rawCandRect.width, 0);
  EXPECT_EQ(view.pinyinView()->str(), QStringLiteral("ni"));
}

TEST_F(ZVCandidatesView2Test, ATallBackgroundStretchesTheCandidateAreaKeepingTops) {
  // Saves a 60×200 dark grey picture into the copied folder and uses it as the two-line
  // background.
  const QString folder = skinWith(withValue(pcfixture::ini(), "Scheme_H1", "pic", "tall.png"));
  QImage tall(60, 200, QImage::Format_ARGB32);
  tall.fill(Qt::darkGray);
  ASSERT_TRUE(tall.save(QDir(folder).filePath("tall.png")));
  data.pinyin = QStringLiteral("ni");
  ASSERT_TRUE(view.loadSkinAtPath(folder));
  view.updateView();
  const ZVPCSkinBoxes& b = view.boxes();
  // The whole grid takes the picture's height of 200, and the view's height follows it.
  EXPECT_EQ(b.gridedWholeRect.height, 200);
  EXPECT_EQ(view.height(), 200);
  // The composition grid ends at the top of the content (under the whole
  // window's top button row); the candidate line keeps its top margin (6)
  // under the area's top.
  EXPECT_EQ(b.gridedPyRect.y + b.gridedPyRect.height, b.rawWholeRect.y + b.rawWholeRect.height);
  EXPECT_EQ(b.gridedWholeRect.height - (b.rawWholeRect.y + b.rawWholeRect.height), 8);
  EXPECT_EQ(b.marginedCandRect.y + b.marginedCandRect.height - (b.rawCandRect.y + b.rawCandRect.height), 6);
  EXPECT_EQ(b.gridedCandRect.y, 0);
}

TEST_F(ZVCandidatesView2Test, AButtonRightOfTheCandidatesWidensTheirGridAndTheWindow) {
  data = Source(5);
  // The baseline is the fixture with custom2_display set to 0. The fixture itself then adds 13 to
  // both the candidate grid and the whole grid.
  ASSERT_TRUE(view.loadSkinAtPath(skinWith(withValue(pcfixture::ini(), "Scheme_H1", "custom2_display", "0"))));
  view.updateView();
  const double without = view.boxes().gridedWholeRect.width;
  const double gridWithout = view.boxes().gridedCandRect.width;

  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  view.updateView();
  const ZVPCSkinBoxes& b = view.boxes();
  // 8 wide with margins 2 and 3.
  EXPECT_EQ(b.gridedCandRect.width - gridWithout, 13);
  EXPECT_EQ(b.gridedWholeRect.width - without, 13);
  // The view's width is the whole grid's width rounded up to whole pixels.
  EXPECT_EQ(view.width(), int(std::ceil(b.gridedWholeRect.width)));
  // The button sits right of the candidate area, 2 after it.
  EXPECT_EQ(b.btnRects[6].x, b.marginedCandRect.x + b.marginedCandRect.width + 2);
}

TEST_F(ZVCandidatesView2Test, TheSeparatorSpansItsBoxLessTheFirstSchemesInsets) {
  data.pinyin = QStringLiteral("ni");
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  EXPECT_EQ(view.sepLineColor(), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(view.secondSepLineColor(), QColor(235, 236, 236));
  view.updateView();
  const ZVPCSkinBoxes& b = view.boxes();
  const ZVSkinRect& sep = b.marginedSepLineRect;
  // The separator's ends are the margined separator box inset by 3 on the left and 4 on the right,
  // then rounded. Its y is floor + 0.5, so a one-pixel line covers a single pixel row.
  EXPECT_EQ(view.bgView()->separatorFrom().x, std::round(sep.x + 3));
  EXPECT_EQ(view.bgView()->separatorTo().x, std::round(sep.x + sep.width - 4));
  EXPECT_EQ(view.bgView()->separatorFrom().y, std::floor(sep.y) + 0.5);
  const QImage shot = jxpartstest::renderWhite(view);
  EXPECT_EQ(pixelAt(shot, sep.x + 20, sep.y), QColor(0x80, 0x80, 0x80));
  // The single-line look has no separator.
  data.single = true;
  ASSERT_TRUE(view.loadSkinAtPath(pcfixture::folder()));
  // Reloading with one line leaves the separator colour invalid.
  EXPECT_FALSE(view.sepLineColor().isValid());
}

TEST_F(ZVCandidatesView2Test, ChoicesAndPagingGoToTheDelegateAndTheDataSource) {
  QWidget window;
  // The view is hosted in a plain window here so that fitting has a window to resize.
  auto* hosted = new ZVCandidatesView2(&window);
  data = Source(7);
  hosted->setDataSource(&data);
  hosted->setDelegate(&delegate);
  data.skin = pcfixture::folder();
  // checkCurrentSkin loads the folder that the data source reports through currentSkinPath.
  ASSERT_TRUE(hosted->checkCurrentSkin());
  hosted->updateView();
  // Shrinks the window to 1×1 first, so the later size match shows that the page actions resized
  // it.
  window.resize(1, 1);
  hosted->selecteCandidateAtIndex(6);
  hosted->prepareDeleteWordAtIndex(2);
  hosted->submitDeleteWord();
  EXPECT_EQ(delegate.committed, QList<int>{6});
  EXPECT_EQ(delegate.prepared, QList<int>{2});
  EXPECT_EQ(delegate.submits, 1);
  hosted->setCanPageUp(false);
  // A page button disabled with setCanPageUp(false) reports status -1; enabled again, it reports
  // 0.
  EXPECT_EQ(hosted->pageUpBtn()->status(), -1);
  hosted->setCanPageUp(true);
  EXPECT_EQ(hosted->pageUpBtn()->status(), 0);
  // A page action pages the data source and fits the window to the view.
  hosted->pageDownClicked();
  hosted->pageUpClicked();
  EXPECT_EQ(data.downs, 1);
  EXPECT_EQ(data.ups, 1);
  EXPECT_EQ(window.size(), hosted->size());
  hosted->setDataSource(nullptr);
}

}  // namespace
