/*
 * Tests of the candidate window's view, mostly over FakeEngine and at the end over the real
 * conversion engine. The fixture builds the GUI application first, installs a fixed text measurer
 * so that text widths follow simple arithmetic (eight points per character at the 16-point font,
 * as the tests' own numbers show), and copies the fixture skin into temporary folders with edited
 * ini values. Each test builds a ZVCandidatesView over the engine, lays it out, often renders it
 * onto white, and checks paging, cell and button geometry, hit testing, drawing, animation timing
 * or skin fallback. Pixel checks go through PixelUp, whose y origin is the bottom row, like the
 * view's boxes.
 */
#include "apps/JXInput/windows/ZVCandidatesView.h"

#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputTestClient.h"

#include "apps/JXInput/core/ZVCommitText.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "apps/JXInput/windows/StatusToast.h"
#include "platform/JXBundle.h"
#include "platform/draw/JXImages.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXTestScreens.h"
#include "platform/window/JXScheduler.h"
#include "ui/candidate/tests/PcFixtureSkin.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pcfixture::withValue;

// The engine as the view sees it, with plain values, recording what the
// view sends.
class FakeEngine : public ZVCandidatesViewSource {
 public:
  // Plain values the overrides below return; a test sets them before it builds or lays out a view,
  // since the view reads them then.
  QString pinyin;
  QStringList list;
  // Appended to the list by the first fetch only, then cleared.
  QStringList more;  // what fetchMoreCandidates adds
  quint32 cursor = 0, selected = 0, pageSize = 5;
  QString skin;
  int compStyle = 0;
  QMap<int, QString> tips;
  bool debug = false, internal = false, preview = false;
  int32_t cloud = 0;
  // The view's preferred font; the width arithmetic in the tests assumes this 16-point size.
  std::optional<QFont> font = JXSystemFont(16);
  // What the view sent.
  int fetches = 0, ups = 0, downs = 0, commits = 0;
  // Each index the view passed to changeSelectedCand, in order.
  QList<int> chosen;
  QStringList skinsSet;
  // Empty until the view calls setPageDown, so comparing it with a bool also checks that the call
  // happened.
  std::optional<bool> pageDownTold;

  QString pinyinText() const override { return pinyin; }
  QStringList candidates() const override { return list; }
  quint32 displayCursorLocation() const override { return cursor; }
  quint32 selectedCandIndex() const override { return selected; }
  quint32 candPageSize() const override { return pageSize; }
  // Every call is counted, even one that adds nothing. With candidates pending it appends them
  // once and returns true; a second call finds more empty and returns false.
  bool fetchMoreCandidates() override {
    ++fetches;
    if (more.isEmpty()) return false;
    list += more;
    more.clear();
    return true;
  }
  bool urlMode() const override { return false; }
  bool numMode() const override { return false; }
  QString curSkinPath() const override { return skin; }
  // Each path the view wrote is kept, so a test can check a fallback was written exactly once.
  void setCurSkinPath(const QString& path) override {
    skin = path;
    skinsSet << path;
  }
  int curCompStyle() const override { return compStyle; }
  QString tipsForCand(int index) const override { return tips.value(index); }
  bool debugDisplay() const override { return debug; }
  int32_t cloudCandidateStatus() const override { return cloud; }
  void setPageDown(bool can) override { pageDownTold = can; }
  void changeSelectedCand(int index) override { chosen << index; }
  void commitCurrentCand() override { ++commits; }
  void pageUp() override { ++ups; }
  void pageDown() override { ++downs; }
  std::optional<QFont> preferedFont() const override { return font; }
  bool isInternalTestVersion() const override { return internal; }
  bool isPreviewTestVersion() const override { return preview; }
  QString inputMethodVersion() const override { return QStringLiteral("9.9.9"); }
};

// Candidates(3) gives "c0", "c1", "c2"; with its number a cell's text such as "1.c0" is four
// characters, 32 points under the fixed measurer.
QStringList Candidates(int n) {
  QStringList list;
  for (int i = 0; i < n; ++i) list << QStringLiteral("c%1").arg(i);
  return list;
}

// int() truncates toward zero, so a fractional x or yUp picks the pixel it falls in for
// non-negative values.
QColor PixelUp(const QImage& image, double x, double yUp) {
  return QColor(image.pixel(int(x), image.height() - 1 - int(yUp)));
}

// Made first, so that the GUI application exists before any font.
struct GuiFirst {
  // Declared as the fixture's first member, so it is built before the measurer and before
  // FakeEngine, whose font default calls JXSystemFont.
  GuiFirst() { jxqt::guiApp(); }
};

struct ZVCandidatesViewTest : ::testing::Test {
  // Every test starts on the unedited fixture skin with three candidates.
  ZVCandidatesViewTest() {
    engine.skin = pcfixture::folder();
    engine.list = Candidates(3);
  }
  QString skinWith(const QString& ini) {
    // Each call copies into a new numbered folder, so a view built earlier keeps reading its own
    // files.
    const QString folder = dir.filePath(QStringLiteral("skin%1").arg(++copies));
    EXPECT_TRUE(pcfixture::copyWithIni(folder, ini));
    return folder;
  }
  // The view laid out and drawn on white.
  QImage Render(ZVCandidatesView& view) {
    // Laid out first so that width() and height() reflect the engine's present values; max(1, …)
    // keeps the image valid when the view lays out to zero size.
    view.layoutEverything();
    QImage image(std::max(1, view.width()), std::max(1, view.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    return image;
  }
  GuiFirst gui;
  JXFixedTextMeasurer measurer;
  JXScopedTextMeasurer scope{measurer};
  FakeEngine engine;
  // Removed with all the skin copies when the fixture is destroyed.
  QTemporaryDir dir;
  int copies = 0;
};

TEST_F(ZVCandidatesViewTest, ThePageHoldsTheSelectionAndFetchesOnlyPastTheFirstPage) {
  ZVCandidatesView view(&engine);
  struct Case {
    const char* name;
    int count;
    quint32 selected, pageSize;
    int more;  // fetched when asked
    quint32 start, size;
    bool up, down;
    int fetches;
  };
  for (const Case& c : {
           // Traced: 8 candidates, selection 7, page 5 put the page at 5 with 3 cells; the one
           // fetch adds nothing, so no page down. With 4 more fetched the list is 12, the page 5–9
           // is full and page down opens.
           Case{"last page, nothing more", 8, 7, 5, 0, 5, 3, true, false, 1},
           Case{"last page, more fetched", 8, 7, 5, 4, 5, 5, true, true, 1},
           Case{"first page never fetches", 4, 2, 5, 4, 0, 4, false, false, 0},
           Case{"page size 0 counts as 5", 8, 7, 0, 0, 5, 3, true, false, 1},
           Case{"a stale selection is the last", 8, 20, 5, 0, 5, 3, true, false, 1},
           Case{"more than nine show nine", 12, 0, 12, 0, 0, 9, false, false, 0},
       }) {
    engine.list = Candidates(c.count);
    engine.more = Candidates(c.more);
    engine.selected = c.selected;
    engine.pageSize = c.pageSize;
    // The view is reused across cases, so the fetch count is reset each time.
    engine.fetches = 0;
    EXPECT_TRUE(view.updateCandidates()) << c.name;
    EXPECT_EQ(view.startIndex(), c.start) << c.name;
    EXPECT_EQ(view.curPageSize(), c.size) << c.name;
    EXPECT_EQ(view.canPageUp(), c.up) << c.name;
    EXPECT_EQ(view.canPageDown(), c.down) << c.name;
    EXPECT_EQ(engine.pageDownTold, c.down) << c.name;
    EXPECT_EQ(engine.fetches, c.fetches) << c.name;
  }
  // No candidates at all makes updateCandidates report false.
  engine.list.clear();
  engine.selected = 0;
  EXPECT_FALSE(view.updateCandidates());
}

TEST_F(ZVCandidatesViewTest, FiveCellsWithInlineArrowsPutTheArrowsAfterTheFifth) {
  engine.list = Candidates(7);
  ZVCandidatesView view(&engine);
  view.layoutEverything();
  ASSERT_EQ(view.curPageSize(), 5u);
  // 16-point font, fixed advance 8: "1.c0" is 32 wide, cells 42 apart.
  for (int i = 0; i < 5; ++i) {
    // 42 − 32 = 10 points of each cell lie beyond its text.
    EXPECT_EQ(view.cellRect(i).x - view.cellRect(0).x, 42 * i) << i;
    EXPECT_EQ(view.cellRect(i).width, 42) << i;
    EXPECT_EQ(view.cellRect(i).height, 20) << i;
  }
  const ZVPCSkinBoxes& b = view.boxes();
  const JXRect last = view.cellRect(4);
  // The two arrow buttons follow the fifth cell on the candidate row and together end at the row's
  // right edge.
  EXPECT_EQ(b.btnRects[0].x, last.x + last.width);
  EXPECT_EQ(b.btnRects[0].y, b.rawCandRect.y);
  EXPECT_EQ(b.btnRects[1].x, b.btnRects[0].x + b.btnRects[0].width);
  EXPECT_EQ(b.btnRects[1].x + b.btnRects[1].width, b.rawCandRect.x + b.rawCandRect.width);
  EXPECT_EQ(view.cellRect(0).x, b.rawCandRect.x);
  EXPECT_EQ(view.cellRect(0).y, b.rawCandRect.y);
  // The view's width is the grid's whole width rounded up.
  EXPECT_EQ(view.width(), int(std::ceil(b.gridedWholeRect.width)));
}

// Both page buttons in one cell over the candidates: page up opaque in its
// left 7 columns, page down in its right 4.
QString OverlappingPageButtons(QString ini) {
  for (const char* key : {"pageup", "pagedown"}) {
    const QString k = QString::fromLatin1(key);
    ini = withValue(ini, "Scheme_H1", k + "_display", "1");
    ini = withValue(ini, "Scheme_H1", k, k == "pageup" ? "up.png,up_off.png" : "down.png,down_off.png");
    // Both buttons get the same alignment, so they share one rectangle.
    ini = withValue(ini, "Scheme_H1", k + "_align", "0,0,6,0,1,0,1,0,5,2");
  }
  return ini;
}

TEST_F(ZVCandidatesViewTest, ClicksFallThroughTransparentPageButtonPixels) {
  engine.skin = skinWith(OverlappingPageButtons(pcfixture::ini()));
  engine.list = Candidates(7);
  ZVCandidatesView view(&engine);
  view.layoutEverything();
  const ZVSkinRect up = view.boxes().btnRects[0], down = view.boxes().btnRects[1];
  // Fourteen wide: page up's opaque columns are 0–6, page down's 10–13, so offsets 3, 12 and 8 hit
  // up, down and neither.
  ASSERT_EQ(up.width, 14);
  ASSERT_EQ(up.x, down.x);
  ASSERT_EQ(up.y, down.y);
  const double y = up.y + 8;
  // Over a candidate cell too.
  ASSERT_LE(view.cellRect(0).x, up.x + 8);
  ASSERT_GE(view.cellRect(0).x + view.cellRect(0).width, up.x + 8);
  ASSERT_LE(view.cellRect(0).y, y);
  ASSERT_GE(view.cellRect(0).y + view.cellRect(0).height, y);

  // A press on page up's opaque pixels pages up.
  view.downAction({up.x + 3, y});
  EXPECT_EQ(engine.ups, 1);
  view.upAction({up.x + 3, y});
  EXPECT_EQ(engine.commits, 0);  // the mouse-up after a page press commits nothing

  // Column 12 is transparent in page up, so the press reaches page down instead.
  view.downAction({up.x + 12, y});
  EXPECT_EQ(engine.downs, 1);
  EXPECT_EQ(engine.ups, 1);
  view.upAction({up.x + 12, y});
  EXPECT_EQ(engine.commits, 0);

  // Column 8 is transparent in both images, so the press falls through to candidate cell 0,
  // selecting it, and its release commits.
  view.downAction({up.x + 8, y});
  EXPECT_EQ(engine.chosen, QList<int>{0});
  view.upAction({up.x + 8, y});
  EXPECT_EQ(engine.commits, 1);
}

TEST_F(ZVCandidatesViewTest, TheSecondSeparatorLiesOnePointLowerWithTheSameEnds) {
  // The first separator's value gives its colour and the insets 14 and 16 used for x1 and x2
  // below.
  QString ini = withValue(pcfixture::ini(), "Scheme_H1", "separator", "303030,14,16");
  ini = withValue(ini, "Scheme_H1", "separator2", "0000C0,1,1");
  engine.skin = skinWith(ini);
  engine.pinyin = QStringLiteral("ni");
  ZVCandidatesView view(&engine);
  const QImage shot = Render(view);
  const ZVSkinRect sep = view.boxes().marginedSepLineRect;
  const double y = std::floor(sep.y);
  // Both lines are checked between the first separator's ends, although the second names its own
  // insets 1 and 1.
  const double x1 = std::round(sep.x + 14), x2 = std::round(sep.x + sep.width - 16);
  for (double x : {x1, (x1 + x2) / 2, x2 - 1}) {
    EXPECT_EQ(PixelUp(shot, x, y), QColor(0x30, 0x30, 0x30)) << x;
    EXPECT_EQ(PixelUp(shot, x, y - 1), QColor(0xC0, 0, 0)) << x;
  }
  // One pixel past each end, neither line is drawn.
  for (double x : {x1 - 1, x2}) {
    EXPECT_NE(PixelUp(shot, x, y), QColor(0x30, 0x30, 0x30)) << x;
    EXPECT_NE(PixelUp(shot, x, y - 1), QColor(0xC0, 0, 0)) << x;
  }
  // Without a separator none is drawn.
  engine.skin = skinWith(withValue(ini, "Scheme_H1", "separator", ""));
  ZVCandidatesView plain(&engine);
  const QImage none = Render(plain);
  for (int x = 0; x < none.width(); ++x) EXPECT_NE(PixelUp(none, x, y), QColor(0x30, 0x30, 0x30)) << x;
}

TEST_F(ZVCandidatesViewTest, TheCaretFollowsThePrefixBeforeTheCursor) {
  engine.pinyin = QStringLiteral("abcdef");
  struct Case {
    quint32 cursor;
    double units;  // of the text before the caret
  };
  // A cursor past the six letters (9) puts the caret at the start, as cursor 0 does.
  for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{6, 6}, Case{9, 0}}) {
    engine.cursor = c.cursor;
    ZVCandidatesView view(&engine);
    const QImage shot = Render(view);
    const ZVSkinRect py = view.boxes().rawPyRect;
    // The caret sits at the composition's left edge plus eight points per character before the
    // cursor.
    EXPECT_EQ(view.caretX(), py.x + 8 * c.units) << c.cursor;
    // The caret in the highlight colour (green 00A000).
    EXPECT_EQ(PixelUp(shot, std::round(view.caretX()), py.y + py.height / 2), QColor(0, 0xA0, 0)) << c.cursor;
  }
}

TEST_F(ZVCandidatesViewTest, CloudMarksWidenTheirCells) {
  engine.list = Candidates(3);
  engine.selected = 0;
  ZVCandidatesView view(&engine);
  view.layoutEverything();
  const double plain0 = view.cellRect(0).width, plain1 = view.cellRect(1).width;
  EXPECT_FALSE(view.cloudMark(0));

  // Traced outcomes: 23 marks cells 0 and 1 at full fraction, top-aligned; 30 marks only cell 1 at
  // 63/255, four points further right and centred; 0 marks none.
  engine.cloud = 23;
  view.layoutEverything();
  ASSERT_TRUE(view.cloudMark(0));
  ASSERT_TRUE(view.cloudMark(1));
  // Each marked cell widens by the mark's width with its fraction dropped.
  const double markWidth = std::trunc(view.cloudMark(0)->rect.width);
  ASSERT_GT(markWidth, 0);
  EXPECT_EQ(view.cellRect(0).width, plain0 + markWidth);
  EXPECT_EQ(view.cellRect(1).width, plain1 + markWidth);
  const JXRect row{view.boxes().rawCandRect.x, view.boxes().rawCandRect.y, view.boxes().rawCandRect.width,
                   view.boxes().rawCandRect.height};
  for (int i = 0; i < 2; ++i) {
    const auto& mark = *view.cloudMark(i);
    EXPECT_EQ(mark.fraction, 1.0);
    // Right of the text (32 wide), top-aligned in the row.
    EXPECT_EQ(mark.point.x, view.cellRect(i).x + 32) << i;
    // With y upward, top-aligned means the mark's top meets the row's top.
    EXPECT_EQ(mark.point.y, row.y + row.height - mark.rect.height) << i;
  }

  engine.cloud = 30;
  view.layoutEverything();
  EXPECT_FALSE(view.cloudMark(0));
  ASSERT_TRUE(view.cloudMark(1));
  const auto& failed = *view.cloudMark(1);
  EXPECT_NEAR(failed.fraction, 63 / 255.0, 1e-9);
  EXPECT_EQ(failed.point.x, view.cellRect(1).x + 32 + 4);
  // Centred vertically, the half difference truncated.
  EXPECT_EQ(failed.point.y, row.y + std::trunc((row.height - failed.rect.height) / 2));
  EXPECT_EQ(view.cellRect(1).width, plain1 + std::trunc(failed.rect.width));
  EXPECT_EQ(view.cellRect(0).width, plain0);

  engine.cloud = 0;
  view.layoutEverything();
  EXPECT_FALSE(view.cloudMark(1));
}

TEST_F(ZVCandidatesViewTest, TheNineSliceKeepsItsCornersAndSwapsOverwideCuts) {
  engine.list = Candidates(5);
  engine.pinyin = QStringLiteral("ni");
  {
    ZVCandidatesView view(&engine);
    const QImage shot = Render(view);
    ASSERT_GT(shot.width(), 100);
    const ZVSkinRect whole = view.boxes().gridedWholeRect;
    // The last pixel's column and row.
    const double top = whole.height - 1, right = whole.width - 1;
    // 10-point corners at their own size.
    EXPECT_EQ(PixelUp(shot, 1, top - 1), QColor(200, 0, 0));
    EXPECT_EQ(PixelUp(shot, 9, top - 9), QColor(200, 0, 0));
    EXPECT_EQ(PixelUp(shot, 10, top - 1), QColor(128, 128, 128));
    EXPECT_EQ(PixelUp(shot, right - 1, top - 1), QColor(0, 200, 0));
    EXPECT_EQ(PixelUp(shot, right - 10, top - 1), QColor(128, 128, 128));
    EXPECT_EQ(PixelUp(shot, 1, 1), QColor(0, 0, 200));
    EXPECT_EQ(PixelUp(shot, right - 1, 1), QColor(200, 200, 0));
  }
  // Cuts 40 and 30 on a 60-wide picture become 30 and 20: columns 0-29
  // red, 30-39 green (stretched over the middle), 40-59 blue.
  const QString folder = skinWith(withValue(withValue(pcfixture::ini(), "Scheme_H1", "pic", "bands.png"), "Scheme_H1",
                                            "layout_horizontal", "0,40,30"));
  // A 60-column picture in three bands; the cuts 40 + 30 = 70 exceed its width.
  QImage bands(60, 40, QImage::Format_ARGB32);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 40; ++y) bands.setPixel(x, y, x < 30 ? 0xFFC80000 : x < 40 ? 0xFF00C800 : 0xFF0000C8);
  ASSERT_TRUE(bands.save(QDir(folder).filePath("bands.png")));
  engine.skin = folder;
  ZVCandidatesView view(&engine);
  const QImage shot = Render(view);
  const double w = view.boxes().gridedWholeRect.width;
  ASSERT_GT(w, 100);
  const double y = 20;
  EXPECT_EQ(PixelUp(shot, 29, y), QColor(200, 0, 0));
  EXPECT_EQ(PixelUp(shot, 30, y), QColor(0, 200, 0));
  // The middle band alone is stretched across the view's middle.
  EXPECT_EQ(PixelUp(shot, w / 2, y), QColor(0, 200, 0));
  EXPECT_EQ(PixelUp(shot, w - 21, y), QColor(0, 200, 0));
  EXPECT_EQ(PixelUp(shot, w - 20, y), QColor(0, 0, 200));
}

TEST_F(ZVCandidatesViewTest, ASkinWithoutPictureFallsBackToTheDefaultFolderAndLook) {
  engine.skin = skinWith(withValue(pcfixture::ini(), "Scheme_H1", "pic", "gone.png"));
  engine.pinyin = QStringLiteral("ni");
  ZVCandidatesView view(&engine);
  // The default folder is the resources' "Skins" plus the localized name.
  EXPECT_TRUE(ZVEngineDefaultSkinPath().endsWith(QStringLiteral("/Skins/default")));
  EXPECT_TRUE(QFileInfo(QDir(ZVEngineDefaultSkinPath()).filePath(QStringLiteral("skin.ini"))).isFile());
  EXPECT_EQ(view.curSkinPath(), ZVEngineDefaultSkinPath());
  EXPECT_EQ(engine.skinsSet, QStringList{ZVEngineDefaultSkinPath()});
  // A null picture: the default look is drawn without one.
  EXPECT_TRUE(view.bgImage().isNull());
  const QImage shot = Render(view);
  const ZVSkinRect sep = view.boxes().marginedSepLineRect;
  // In the candidate area's right margin, clear of any text.
  const double x = view.width() - 6;
  // The light gradient above the separator, the darker one below (four
  // rows each, one period of the tiled mask).
  auto lightness = [&](double from) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += PixelUp(shot, x, from + k).lightness();
    return sum / 4;
  };
  // Four rows above and four below the separator, a full period of the tiled mask each, so the
  // averages do not depend on where the tiling starts.
  const int above = lightness(std::floor(sep.y) + 1), below = lightness(std::floor(sep.y) - 5);
  EXPECT_GT(above, below + 5);
  EXPECT_LT(below, 240);
}

TEST_F(ZVCandidatesViewTest, DebugTipsShowNullAndTheIndexForACandidateWithoutTips) {
  engine.list = Candidates(7);
  // With page size 5 the page starts at 5, so cell 1 is candidate 6, which has no tips, and cell 0
  // is candidate 5.
  engine.selected = 6;
  engine.tips = {{5, QStringLiteral("sys 123")}};
  ZVCandidatesView view(&engine);
  view.layoutEverything();
  auto centre = [&view](int i) {
    const JXRect c = view.cellRect(i);
    return JXPoint{c.x + c.width / 2, c.y + c.height / 2};
  };
  // With the debug display off, the toast is either never made or does not show this candidate's
  // text.
  view.mouseEnteredCell(centre(1));  // the debug display is off
  EXPECT_TRUE(ZVCandidatesView::debugTipsToast() == nullptr ||
              ZVCandidatesView::debugTipsToast()->tipView()->title() != QStringLiteral("NULL6"));
  engine.debug = true;
  view.mouseEnteredCell(centre(1));
  ASSERT_NE(ZVCandidatesView::debugTipsToast(), nullptr);
  EXPECT_EQ(ZVCandidatesView::debugTipsToast()->tipView()->title(), QStringLiteral("NULL6"));
  EXPECT_TRUE(ZVCandidatesView::debugTipsToast()->isVisible());
  view.mouseEnteredCell(centre(0));
  EXPECT_EQ(ZVCandidatesView::debugTipsToast()->tipView()->title(), QStringLiteral("sys 123"));
  // Leaving the cells hides the toast at once.
  view.mouseExitedCell();
  EXPECT_FALSE(ZVCandidatesView::debugTipsToast()->isVisible());
}

TEST_F(ZVCandidatesViewTest, TheTestVersionWatermarkIsDrawnAtHalfAlpha) {
  engine.pinyin = QStringLiteral("ni");
  engine.list = Candidates(5);
  // The lowest green of the candidate-red pixels right of the composition.
  auto reddest = [this](bool internal, bool preview) {
    engine.internal = internal;
    engine.preview = preview;
    ZVCandidatesView view(&engine);
    const QImage shot = Render(view);
    const ZVSkinRect py = view.boxes().rawPyRect;
    int lowest = 255;
    for (int x = int(py.x + py.width) + 2; x < shot.width() - 12; ++x)
      for (int y = int(py.y); y < int(py.y + py.height); ++y) {
        const QColor c = PixelUp(shot, x, y);
        if (c.red() == 255 && std::abs(c.green() - c.blue()) < 3) lowest = std::min(lowest, c.green());
      }
    return lowest;
  };
  // The two texts of the watermark's label.
  EXPECT_EQ(JXBundle::main().localizedString(QStringLiteral("InternalTestVersion")), QStringLiteral("内部测试版"));
  EXPECT_EQ(JXBundle::main().localizedString(QStringLiteral("PreviewTestVersion")), QStringLiteral("预览测试版"));
  EXPECT_EQ(reddest(false, false), 255);
  EXPECT_NEAR(reddest(true, false), 128, 4);
  EXPECT_NEAR(reddest(false, true), 128, 4);
}

TEST_F(ZVCandidatesViewTest, TheCloudAnimationStepsEveryEightyMillisecondsWhileShown) {
  // The manual scheduler becomes the main one, so advance() alone fires the animation's steps; it
  // is unset at the end.
  JXManualScheduler scheduler;
  JXScheduler::setMain(&scheduler);
  engine.list = Candidates(3);
  engine.cloud = 10;
  {
    ZVCandidatesView view(&engine);
    view.layoutEverything();
    EXPECT_EQ(view.cloudFrameIdx(), 0);
    EXPECT_EQ(view.cloudAnimFrameDrawRect().width, 29);
    EXPECT_EQ(view.cloudAnimFrameDrawRect().x, view.cellRect(1).x + 32);
    // Beside the second candidate, widening its cell by the animation.
    EXPECT_EQ(view.cellRect(1).width, 32 + 29 + 10);
    view.show();
    // Ten steps of 0.08 s wrap the index from 9 back to 0.
    for (int i = 1; i <= 10; ++i) {
      scheduler.advance(0.08);
      EXPECT_EQ(view.cloudFrameIdx(), i % 10) << i;
    }
    // Hidden, the next step stops it.
    view.hide();
    // Hiding does not stop it at once; the next step finds the view hidden, stops and leaves
    // nothing pending.
    scheduler.advance(0.08);
    EXPECT_EQ(view.cloudFrameIdx(), -1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // A layout without the running request stops it too.
    view.show();
    // Shown again, a layout restarts the animation at frame 0; one with cloud 0 stops it.
    view.layoutEverything();
    EXPECT_EQ(view.cloudFrameIdx(), 0);
    engine.cloud = 0;
    view.layoutEverything();
    EXPECT_EQ(view.cloudFrameIdx(), -1);
  }
  // The view's destruction left no scheduled step behind.
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  JXScheduler::setMain(nullptr);
}

TEST_F(ZVCandidatesViewTest, OneLineNeedsALongEnoughSecondPictureThatExists) {
  struct Case {
    const char* name;
    int compStyle;
    const char* pic;
    int mode;
  };
  // Only comp style 1 with a named picture that exists and has a long enough name gives mode 1;
  // a.p is a copy of the same picture, so only its name rejects it.
  for (const Case& c : {Case{"one line", 1, "bg_h2.png", 1}, Case{"short name", 1, "a.p", 0},
                        Case{"missing file", 1, "none.png", 0}, Case{"two lines asked", 0, "bg_h2.png", 0}}) {
    const QString folder = skinWith(withValue(pcfixture::ini(), "Scheme_H2", "zhongwen_pic", c.pic));
    QFile::copy(QDir(folder).filePath("bg_h2.png"), QDir(folder).filePath("a.p"));
    engine.skin = folder;
    engine.compStyle = c.compStyle;
    ZVCandidatesView view(&engine);
    EXPECT_EQ(view.currentDisplayMode(), c.mode) << c.name;
    // None of these cases falls back to another skin folder.
    EXPECT_EQ(view.curSkinPath(), folder) << c.name;
    view.layoutEverything();
    // The composition row only in the two-line layout.
    EXPECT_EQ(view.boxes().marginedSepLineRect.height, c.mode == 0 ? 1 : 0) << c.name;
  }
  // One line with no candidates: nothing to show.
  engine.skin = pcfixture::folder();
  engine.compStyle = 1;
  engine.list.clear();
  ZVCandidatesView view(&engine);
  view.layoutEverything();
  // One line with nothing to list lays the view out to zero size.
  EXPECT_EQ(view.size(), QSize(0, 0));
}

TEST_F(ZVCandidatesViewTest, PicturesComeAsTheirTwinOnADoubleScaleScreenAndLoseTheTransparentColour) {
  // The screen scale at construction picks the picture: at scale 2 the 120-pixel twin, 60 × 40
  // points; the next view, made after the reset, loads the 60-pixel one.
  jxqt::useScreenScale(2);
  ZVDrawingUtils::resetScreenScaleForTesting();
  auto view = std::make_unique<ZVCandidatesView>(&engine);
  jxqt::useScreenScale(std::nullopt);
  ZVDrawingUtils::resetScreenScaleForTesting();
  EXPECT_EQ(view->bgImage().width(), 120);
  EXPECT_EQ(JXImagePointSize(view->bgImage()), (JXSize{60, 40}));
  view = std::make_unique<ZVCandidatesView>(&engine);
  EXPECT_EQ(view->bgImage().width(), 60);

  // The candidate area's button: a red square in a magenta frame, the
  // frame made transparent by the scheme's colour.
  engine.list = Candidates(5);
  const QImage shot = Render(*view);
  // The candidate area's button, eight wide: red at its centre, while its left edge must not show
  // the magenta frame.
  const ZVSkinRect button = view->boxes().btnRects[6];
  ASSERT_EQ(button.width, 8);
  EXPECT_EQ(PixelUp(shot, button.x + 4, button.y + 4), QColor(200, 0, 0));
  const QColor edge = PixelUp(shot, button.x, button.y + 4);
  EXPECT_NE(edge, QColor(255, 0, 255));
}

// Over the real engine, through the commit layer: the page typed by a
// client, a press that selects and a release that commits.
TEST(ZVCandidatesViewEngineTest, ReadsAndActsThroughTheCommitLayer) {
  // Drives the real session, so the engine's input is cleared before and after, and the skin path
  // is saved to be restored.
  jxqt::guiApp();
  JXInputSession session;
  ASSERT_NO_FATAL_FAILURE(session.start("pcview"));
  JXInputTestClient& client = *session.client;
  ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
  const QString skinBefore = ZVEngineCurSkinPath();
  ZVEngineSetCurSkinPath(pcfixture::folder());
  ASSERT_TRUE(client.type("nihao"));

  // Built with no source, this view reads and acts through the engine's commit functions.
  ZVCandidatesView view;
  EXPECT_EQ(view.curSkinPath(), pcfixture::folder());
  view.layoutEverything();
  const QStringList all = ZVEngineGetCandidates();
  ASSERT_GT(all.size(), 1);
  // A page size of 0 counts as 5, as in the fake engine's case.
  const quint32 pageSize = ZVEngineGetCandPageSize() == 0 ? 5 : ZVEngineGetCandPageSize();
  EXPECT_EQ(view.startIndex(), 0u);
  EXPECT_EQ(view.curPageSize(), std::min({quint32(all.size()), pageSize, 9u}));

  const JXRect second = view.cellRect(1);
  // A press on the second cell selects index 1 in the engine.
  view.downAction({second.x + 2, second.y + 2});
  EXPECT_EQ(ZVEngineGetSelectedCandIndex(), 1u);
  const QString first = ZVEngineGetCandidates().value(0);
  // Laid out again after the selection changed, before cell 0 is hit.
  view.layoutEverything();
  const JXRect cell = view.cellRect(0);
  view.downAction({cell.x + 2, cell.y + 2});
  EXPECT_EQ(ZVEngineGetSelectedCandIndex(), 0u);
  view.upAction({cell.x + 2, cell.y + 2});
  // The whole composition went as the first candidate.
  EXPECT_TRUE(ZVEngineGetPinyinText().isEmpty()) << ZVEngineGetPinyinText().toStdString();
  EXPECT_TRUE(ZVEngineGetCandidates().isEmpty());
  // The client receives it from the event loop.
  const QString inserted = QStringLiteral("insert:") + first;
  QElapsedTimer waited;
  waited.start();
  // The insert arrives through the event loop, so events are pumped in 50 ms slices for up to five
  // seconds.
  while (!client.log.contains(inserted) && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(client.log.contains(inserted)) << client.log.join(' ').toStdString();

  ZVEngineSetCurSkinPath(skinBefore);
  ConversionEngine::sharedConversionEngine().currentEngine()->clearInput();
}

}  // namespace
