#include "ui/candidate/views/JXIMCandidateView.h"

#include "platform/draw/JXFonts.h"
#include "platform/draw/JXTextMeasurer.h"
#include "platform/limits/JXSkinPackageLimits.h"
#include "ui/candidate/tests/JXCandidateViewTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <malloc.h>

#include <climits>

namespace {

using jxviewtest::at;
using jxviewtest::blend;
using jxviewtest::rgb;

const QString kWhite = QLatin1String(JXIMCandidateView::kWhiteSkinID);
const QString kBlack = QLatin1String(JXIMCandidateView::kBlackSkinID);

// Layout numbers with a fixed-advance measurer: every character is half
// the font size wide and a line 1.25 times the size high. A 16-point
// candidate font ("v" is 20 high, "1.ab" 32 wide) and its 14-point
// composition font (17.5 high, 7 a character).
class CandidateViewTest : public ::testing::Test {
 protected:
  jxviewtest::GuiAppFirst m_app;
  JXFixedTextMeasurer m_fixed;
  JXScopedTextMeasurer m_scope{m_fixed};
  JXIMCandidateView m_view;
};

struct Recorder : JXIMCandidateViewDelegate {
  QList<QString> calls;
  QList<JXRect> rects;
  void CandClk(const JXRect* r) override { record("cand", r); }
  void PageUpClk(const JXRect* r) override { record("up", r); }
  void PageDownClk(const JXRect* r) override { record("down", r); }
  void record(const char* what, const JXRect* r) {
    calls << QString::fromLatin1(what);
    rects << *r;
  }
};

TEST_F(CandidateViewTest, CandidateRowAndWindowSizeFollowTheLayoutFormulas) {
  struct Case {
    const char* what;
    QString skin;
    bool singleLine;
    QStringList candidates;
    QList<JXRect> frames;
    int width, height;
  };
  const Case cases[] = {
      // One line: 20 + 8 + 19.5 high; the row's 107 plus 47/3 + 4 + 8 wide.
      {"white, one line", kWhite, true, {"ab", "cde"}, {{17, 19.5, 32, 20}, {58, 19.5, 40, 20}}, 134, 47},
      // Two lines: 2 x 20 + 4 + 18.5 + 4 + 4 high; the row plus 9 wide.
      {"black, two lines", kBlack, false, {"ab", "cde"}, {{17, 18.5, 32, 20}, {58, 18.5, 40, 20}}, 116, 70},
      // No candidates: the height of "v", the two margins wide.
      {"white, one line, empty", kWhite, true, {}, {}, 17 + 15 + 4 + 8, 47},
      {"white, two lines, empty", QString(), false, {}, {}, 17 + 9, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_view.controlWithSkin(c.skin, c.singleLine, JXSystemFont(16));
    m_view.setCandidates(c.candidates, true, 0);
    EXPECT_EQ(m_view.candidateFrames(), c.frames);
    EXPECT_EQ(m_view.getWindowSize(), (JXSize{double(c.width), double(c.height)}));
    if (!c.candidates.isEmpty()) {
      EXPECT_EQ(m_view.candidates(), (QStringList{"1.ab", "2.cde"}));
    }
  }
  // Labels that are not candidates are shown as they are.
  m_view.setCandidates({"ab", "cde"}, false, 0);
  EXPECT_EQ(m_view.candidates(), (QStringList{"ab", "cde"}));
}

TEST_F(CandidateViewTest, CompositionLineWidensOnlyTheTwoLineWindow) {
  struct Case {
    bool singleLine;
    quint32 cursor;
    double cursorX;
    int width;
  };
  // "nihao" in the 14-point font is 35 wide and 17.5 high; the needed width
  // is 70/2 + 17 + 35 + 9 + 60 = 156 in two lines.
  const Case cases[] = {
      {false, 2, 17 + 14, 156},
      {false, 99, 17 + 35, 156},  // beyond the text: after the last character
      {true, 2, 17 + 14, 134},    // one line: the row's width stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "one line " << c.singleLine << ", cursor " << c.cursor);
    m_view.controlWithSkin(kWhite, c.singleLine, JXSystemFont(16));
    m_view.setCandidates({"ab", "cde"}, true, 0);
    const double height = m_view.getWindowSize().height;
    m_view.setComposeString("nihao", c.cursor);
    EXPECT_EQ(m_view.composeFrame(), (JXRect{17, height - (c.singleLine ? 8 : 4) - 17.5, 36, 17.5}));
    EXPECT_EQ(m_view.cursorPos(), (JXRect{c.cursorX, m_view.composeFrame().y, 1, 17.5}));
    EXPECT_EQ(m_view.getWindowSize().width, c.width);
  }
}

TEST_F(CandidateViewTest, CloudStatusesMakeRoomForTheMark) {
  m_view.controlWithSkin(kWhite, true, JXSystemFont(16));
  // Statuses 1, 3 and 4 put a placeholder of "2." and five spaces (7 x 8
  // wide here); status 2 adds three spaces after the text.
  for (int status : {1, 3, 4}) {
    m_view.setCandidates({"ab", "cde", "f"}, true, status);
    EXPECT_EQ(m_view.candidates()[1], "2.     ");
    EXPECT_EQ(m_view.candidateFrames()[1].width, 56);
  }
  m_view.setCandidates({"ab", "cde"}, true, 2);
  EXPECT_EQ(m_view.candidates()[1], "2.cde   ");
  EXPECT_EQ(m_view.candidateFrames()[1].width, 64);
  // The placeholder is at least "2." plus 4/3 of the line wide: with narrow
  // characters (1.6 a character, lines 20 high) that is 3.2 + 80/3.
  JXFixedTextMeasurer narrow(0.1, 1.25, 0.25);
  JXScopedTextMeasurer scope(narrow);
  m_view.setCandidates({"ab", "cde"}, true, 1);
  EXPECT_DOUBLE_EQ(m_view.candidateFrames()[1].width, 3.2 + 80.0 / 3.0);
  EXPECT_DOUBLE_EQ(m_view.candidateFrames()[0].width, 6.4);
}

TEST_F(CandidateViewTest, AlignmentPlacesByNineAnchorsWithWholeNumbers) {
  m_view.controlWithSkin(kWhite, true, JXSystemFont(16));
  m_view.setCandidates({"ab", "cde"}, true, 0);
  ASSERT_EQ(m_view.getWindowSize(), (JXSize{134, 47}));
  // x 3, y 5, height 11, width 7: halves of 47, 11, 134 and 7 truncate.
  const JXPoint origins[] = {{3, 31}, {3, 13}, {3, 5}, {67, 31}, {67, 13}, {67, 5}, {124, 31}, {124, 13}, {124, 5}};
  for (int align = 0; align < 9; ++align) {
    SCOPED_TRACE(align);
    EXPECT_EQ(m_view.calculateRectWithAlign(align, 3, 5, 11, 7), (JXRect{origins[align].x, origins[align].y, 7, 11}));
  }
  for (int align : {-1, 9, 100}) EXPECT_EQ(m_view.calculateRectWithAlign(align, 3, 5, 11, 7), (JXRect{0, 0, 7, 11}));
}

// ---- Looks ----

TEST_F(CandidateViewTest, SkinIdsChooseTheLook) {
  // A skin file reachable only by leaving the Skin folder.
  ASSERT_TRUE(jxviewtest::installSkin("../outside", sknkit::GoodSkin()));
  ASSERT_TRUE(QFile::exists(JXFolders::userData() + "/outside.skn"));
  struct Case {
    QString id;
    int look;
  };
  const Case cases[] = {{QString(), 0},      {kWhite, 0},       {kBlack, 1},
                        {"no-such-skin", 0}, {"../outside", 0}, {"", 0},
                        {"..", 0},           {"a/b", 0},        {QString::fromLatin1("x\0y", 3), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    m_view.controlWithSkin(kBlack, true, JXSystemFont(16));  // start from another look
    m_view.controlWithSkin(c.id, true, JXSystemFont(16));
    EXPECT_EQ(m_view.skinType(), c.look);
    EXPECT_TRUE(m_view.singleUIMode());
    EXPECT_EQ(m_view.normalCandColor(), c.look == 1 ? (JXIMCandidateView::Colour{198 / 255.0, 198 / 255.0, 198 / 255.0})
                                                    : (JXIMCandidateView::Colour{0, 0, 0}));
  }
  EXPECT_TRUE(JXIMCandidateView::installedSkinPath("../outside").isEmpty());
  // The font: the one given, the composition's 2 points smaller.
  EXPECT_EQ(JXFontSize(m_view.candFont()), 16);
  EXPECT_EQ(JXFontSize(m_view.compFont()), 14);
}

TEST_F(CandidateViewTest, InstalledSkinGivesItsValuesAndTheTwoLineLayout) {
  const sknkit::KitSkin& kit = sknkit::GoodSkin();
  ASSERT_TRUE(jxviewtest::installSkin("good", kit));
  m_view.controlWithSkin("good", true, JXSystemFont(16));
  EXPECT_EQ(m_view.skinType(), 2);
  EXPECT_FALSE(m_view.singleUIMode());
  EXPECT_EQ(m_view.textOutMargin(), (JXIMCandidateView::Margins{12, 14, 11, 13}));
  EXPECT_EQ(m_view.backGroundMargin(), (JXIMCandidateView::Margins{22, 24, 21, 23}));
  EXPECT_EQ(m_view.dividerLine(), (JXIMCandidateView::Margins{32, 34, 31, 33}));
  EXPECT_EQ(m_view.getWindowOffset(), (JXPoint{5, -3}));
  EXPECT_EQ(m_view.composeColor(), (JXIMCandidateView::Colour{0, 128 / 255.0, 1}));
  EXPECT_EQ(m_view.hotCandColor(), (JXIMCandidateView::Colour{226 / 255.0, 85 / 255.0, 0}));
  // The nine parts of the 120 x 60 background.
  const auto& parts = m_view.backgroundParts();
  const QSize sizes[9] = {{21, 22}, {76, 22}, {23, 22}, {21, 14}, {76, 14}, {23, 14}, {21, 24}, {76, 24}, {23, 24}};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(parts[size_t(i)].isNull());
    EXPECT_EQ(parts[size_t(i)].size(), sizes[i]);
    EXPECT_EQ(parts[size_t(i)].pixelColor(2, 2), rgb(kit.dialog.backgroundParts.colours[i]));
  }
  EXPECT_FALSE(m_view.imageSplit().isNull());
  // The logo and the picture frame; only the logo sets the minimum size.
  EXPECT_EQ(m_view.normalImageCount(), 2);
  EXPECT_EQ(m_view.minFrameWidth(), 24);
  EXPECT_EQ(m_view.minFrameHeight(), 16);
  EXPECT_EQ(m_view.imagePageUp().pixelColor(0, 0), rgb(kit.pageUp.states[0]));
  EXPECT_EQ(m_view.imagePageUpDisabled().pixelColor(0, 0), rgb(kit.pageUp.states[3]));
  EXPECT_EQ(m_view.imagePageDown().size(), QSize(12, 12));

  // Two-line layout with the skin's margins: 2 x 20 + 12 + 14 + 32 + 34 high.
  m_view.setCandidates({"ab", "cde"}, true, 0);
  EXPECT_EQ(m_view.candidateFrames(), (QList<JXRect>{{11, 14, 32, 20}, {52, 14, 40, 20}}));
  EXPECT_EQ(m_view.getWindowSize(), (JXSize{101 + 13, 132}));
}

TEST_F(CandidateViewTest, SkinImagesRaiseTheWindowToTheirSize) {
  sknkit::KitSkin kit = sknkit::GoodSkin();
  kit.logo.image.image = sknkit::SolidImage(300, 200, {1, 2, 3, 255});
  kit.logo.image.png = sknkit::EncodePng(kit.logo.image.image);
  ASSERT_TRUE(jxviewtest::installSkin("big-logo", kit));
  m_view.controlWithSkin("big-logo", false, JXSystemFont(16));
  m_view.setCandidates({}, true, 0);
  EXPECT_EQ(m_view.getWindowSize(), (JXSize{300, 200}));
}

TEST_F(CandidateViewTest, SkinGeometryIsHeldToSaneRanges) {
  // Insets of 3,000,000 in a 120 x 60 background once cut parts outside the
  // image (2.84 GB); margins of 100000 asked for a 300151-point window;
  // values at the ends of the 32-bit range overflowed the arithmetic.
  struct Case {
    const char* what;
    int inset, margin, offset, position;
    JXIMCandidateView::Margins background, text;
    JXPoint windowOffset;
  };
  const Case cases[] = {
      {"huge insets", 3000000, 11, 5, 3, {60, 0, 120, 0}, {}, {5, 5}},
      {"huge margins", 20, 100000, 5, 3, {20, 20, 20, 20}, {1024, 1024, 1024, 1024}, {5, 5}},
      {"the largest ints",
       INT32_MAX,
       INT32_MAX,
       INT32_MAX,
       INT32_MAX,
       {60, 0, 120, 0},
       {1024, 1024, 1024, 1024},
       {1024, 1024}},
      {"the smallest ints", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1024, -1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sknkit::KitSkin kit = sknkit::GoodSkin();
    sknkit::KitDialog& d = kit.dialog;
    d.stretch.left = d.stretch.top = d.stretch.right = d.stretch.bottom = c.inset;
    if (c.margin != 11) {
      d.textMarginLeft = d.textMarginTop = d.textMarginRight = d.textMarginBottom = c.margin;
      d.dividerLeft = d.dividerTop = d.dividerRight = d.dividerBottom = c.margin;
    }
    d.compOffsetX = d.compOffsetY = c.offset;
    kit.logo.x = kit.logo.y = kit.pageUp.x = kit.pageUp.y = c.position;
    ASSERT_TRUE(jxviewtest::installSkin("geometry", kit));
    m_view.controlWithSkin("geometry", false, JXSystemFont(16));
    EXPECT_EQ(m_view.backGroundMargin(), c.background);
    if (c.margin != 11) {
      EXPECT_EQ(m_view.textOutMargin(), c.text);
      EXPECT_EQ(m_view.dividerLine(), c.text);
    }
    EXPECT_EQ(m_view.getWindowOffset(), c.windowOffset);
    // The nine parts together are never more than the image.
    qint64 parts = 0;
    for (const QImage& part : m_view.backgroundParts()) parts += part.sizeInBytes();
    EXPECT_LE(parts, m_view.backgroundImage().sizeInBytes());
    // The window stays within the largest a candidate window may have.
    m_view.setCandidates({"ab", "cde"}, true, 0);
    m_view.setComposeString(QString(200, QLatin1Char('a')), 3);
    EXPECT_LE(m_view.getWindowSize().width, 8192);
    EXPECT_LE(m_view.getWindowSize().height, 8192);
    EXPECT_FALSE(jxviewtest::render(m_view).isNull());
  }
}

TEST_F(CandidateViewTest, TheSkinTreeIsReleasedOnceTheSkinIsLoaded) {
  // The picture frame's default picture (a 3.5 MB stream) is read with the
  // tree but never drawn: once loading ends, its bytes are not kept.
  sknkit::KitSkin kit = sknkit::GoodSkin();
  kit.picFrame.defaultPic.image = sknkit::NoiseImage(1024, 1024, 3);
  kit.picFrame.defaultPic.png = sknkit::EncodePng(kit.picFrame.defaultPic.image);
  ASSERT_GT(kit.picFrame.defaultPic.png.size(), 3u << 20);
  ASSERT_TRUE(jxviewtest::installSkin("big-default", kit));
  auto heap = [] {
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
  };
  m_view.controlWithSkin("big-default", false, JXSystemFont(16));
  m_view.controlWithSkin(kWhite, false, JXSystemFont(16));
  const qint64 before = heap();
  m_view.controlWithSkin("big-default", false, JXSystemFont(16));
  EXPECT_EQ(m_view.normalImageCount(), 2);
  EXPECT_LT(heap() - before, qint64(1) << 20);
}

TEST_F(CandidateViewTest, DamagedSkinStaysInSkinModeWithoutImages) {
  sknkit::Bytes bytes = sknkit::SkinSkn(sknkit::ContentOf(sknkit::GoodSkin()));
  bytes.resize(bytes.size() / 3);
  for (const auto& [id, content] : {std::pair<QString, sknkit::Bytes>{"cut", bytes},
                                    {"noise", sknkit::Bytes(5000, 0x5A)},
                                    {"empty", sknkit::Bytes{}}}) {
    SCOPED_TRACE(id.toStdString());
    ASSERT_TRUE(jxviewtest::installSkin(id, content));
    m_view.controlWithSkin(id, true, JXSystemFont(16));
    EXPECT_EQ(m_view.skinType(), 2);
    EXPECT_FALSE(m_view.singleUIMode());
    EXPECT_TRUE(m_view.backgroundImage().isNull());
    for (const QImage& part : m_view.backgroundParts()) EXPECT_TRUE(part.isNull());
    EXPECT_TRUE(m_view.imagePageUp().isNull());
    EXPECT_EQ(m_view.normalImageCount(), 0);
    // It still lays out and draws.
    m_view.setCandidates({"ab"}, true, 0);
    m_view.setComposeString("a", 1);
    EXPECT_FALSE(jxviewtest::render(m_view).isNull());
  }
}

TEST_F(CandidateViewTest, BrokenImagesOfASkinAreAbsentAndTheRestDraws) {
  sknkit::KitSkin kit = sknkit::GoodSkin();
  // A background that claims a huge size, and a page-up strip cut short.
  kit.dialog.background.png = [&] {
    QByteArray png =
        jxdrawtest::withClaimedSize(QByteArray(reinterpret_cast<const char*>(kit.dialog.background.png.data()),
                                               qsizetype(kit.dialog.background.png.size())),
                                    100000, 100000);
    return sknkit::Bytes(png.begin(), png.end());
  }();
  kit.pageUp.strip.png.resize(kit.pageUp.strip.png.size() / 2);
  ASSERT_TRUE(jxviewtest::installSkin("broken-images", kit));
  m_view.controlWithSkin("broken-images", false, JXSystemFont(16));
  EXPECT_TRUE(m_view.backgroundImage().isNull());
  for (const QImage& part : m_view.backgroundParts()) EXPECT_TRUE(part.isNull());
  EXPECT_TRUE(m_view.imagePageUp().isNull());
  EXPECT_FALSE(m_view.imagePageDown().isNull());
  EXPECT_FALSE(m_view.imageSplit().isNull());
  m_view.setCandidates({"ab"}, true, 0);
  m_view.setComposeString("a", 1);
  m_view.setPageUpEnabled(true, true);
  const QImage image = jxviewtest::render(m_view);
  EXPECT_EQ(at(image, m_view.pageDownBtnRect().x + 6, m_view.pageDownBtnRect().y + 6), rgb(kit.pageDown.states[0]));
}

// ---- Decoded pixels of a skin ----

sknkit::KitImage kitImage(const std::string& name, const sknkit::Image& image) {
  return {name, image, sknkit::EncodePng(image)};
}

TEST_F(CandidateViewTest, AStreamNamedByManyControlsIsDecodedOnceAndShared) {
  // The background and ten image boxes name one 2048 x 2048 stream (4
  // million pixels, 16 MB decoded): decoded once, not eleven times. An
  // unnamed 1 MB stream raises the document's encoded budget so that the
  // reader hands out all eleven copies of the small PNG.
  const sknkit::Bytes png = sknkit::EncodePng(sknkit::SolidImage(2048, 2048, {40, 90, 160, 255}));
  ASSERT_TRUE(
      jxviewtest::installSkin("shared", sknkit::SkinSkn(sknkit::SharedImageSkinContent(10, png, "shared", 1 << 20))));
  m_view.controlWithSkin("shared", false, JXSystemFont(16));
  ASSERT_EQ(m_view.normalImageCount(), 10);
  ASSERT_EQ(m_view.backgroundImage().size(), QSize(2048, 2048));
  const JXIMCandidateView::SkinDecodes decodes = JXIMCandidateView::lastSkinDecodesForTesting();
  EXPECT_EQ(decodes.images, 1);
  EXPECT_EQ(decodes.pixels, 2048 * 2048);
  for (int i = 0; i < m_view.normalImageCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m_view.imageNormal(i).cacheKey(), m_view.backgroundImage().cacheKey()) << "the same pixels";
    EXPECT_EQ(m_view.imageNormal(i).pixelColor(7, 7), rgb(40, 90, 160));
  }
}

TEST_F(CandidateViewTest, ASkinWhoseImagesClaimMorePixelsThanItsBudgetIsRefusedBeforeDecoding) {
  const int64_t budget = jxlimits::kMaxSkinImagePixels;
  ASSERT_GT(3000 * 3000, budget);
  ASSERT_GT(3 * 1700 * 1700, budget);
  ASSERT_LT(2 * 1700 * 1700 + 100000, budget);
  // Each image is within the limits of one image; the skin's budget counts
  // every distinct stream once, by the size its header gives.
  const sknkit::Image big = sknkit::SolidImage(3000, 3000, {9, 9, 9, 255});    // 9 million
  const sknkit::Image third = sknkit::SolidImage(1700, 1700, {8, 8, 8, 255});  // 2.89 million
  sknkit::KitSkin three = jxviewtest::withBackground(sknkit::GoodSkin(), third);
  three.logo.image = kitImage("logo.png", third);
  three.picFrame.frame = kitImage("frame.png", third);
  sknkit::KitSkin two = three;
  two.picFrame.frame = sknkit::GoodSkin().picFrame.frame;
  const struct {
    const char* id;
    sknkit::Bytes skn;
    bool loads;
    int decoded;
  } cases[] = {
      {"one-big", sknkit::SkinSkn(sknkit::SharedImageSkinContent(3, sknkit::EncodePng(big), "one-big")), false, 0},
      {"three-thirds", sknkit::SkinSkn(sknkit::ContentOf(three)), false, 0},
      // Two of them and the good skin's small images fit.
      {"two-thirds", sknkit::SkinSkn(sknkit::ContentOf(two)), true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(jxviewtest::installSkin(c.id, c.skn));
    m_view.controlWithSkin(kBlack, false, JXSystemFont(16));
    const JXIMCandidateView::Margins black = m_view.textOutMargin();
    m_view.controlWithSkin(c.id, true, JXSystemFont(16));
    EXPECT_EQ(m_view.skinType(), 2);
    EXPECT_FALSE(m_view.singleUIMode());
    EXPECT_EQ(JXIMCandidateView::lastSkinDecodesForTesting().images, c.decoded);
    EXPECT_EQ(m_view.backgroundImage().isNull(), !c.loads);
    EXPECT_EQ(m_view.imagePageUp().isNull(), !c.loads);
    EXPECT_EQ(m_view.normalImageCount(), c.loads ? 2 : 0);
    if (c.loads) continue;
    // Refused as an unreadable skin is: no images, nothing of it applied.
    for (const QImage& part : m_view.backgroundParts()) EXPECT_TRUE(part.isNull());
    EXPECT_TRUE(m_view.imageSplit().isNull());
    EXPECT_EQ(m_view.textOutMargin(), black);
    m_view.setCandidates({"ab"}, true, 0);
    m_view.setComposeString("a", 1);
    EXPECT_FALSE(jxviewtest::render(m_view).isNull());
  }
}

TEST_F(CandidateViewTest, TheKitsSkinsTakeAFractionOfThePixelBudget) {
  // The good skin's drawn images, and four times as many for its "@2x"
  // twins, stay far inside the budget.
  for (const auto& [id, kit] : {std::pair<QString, const sknkit::KitSkin*>{"good", &sknkit::GoodSkin()},
                                {"stretch1", &sknkit::Stretch1Skin()}}) {
    SCOPED_TRACE(id.toStdString());
    ASSERT_TRUE(jxviewtest::installSkin(id, *kit));
    m_view.controlWithSkin(id, false, JXSystemFont(16));
    const JXIMCandidateView::SkinDecodes decodes = JXIMCandidateView::lastSkinDecodesForTesting();
    EXPECT_EQ(decodes.images, 6);
    EXPECT_GT(decodes.pixels, 0);
    EXPECT_LE(4 * decodes.pixels * 100, jxlimits::kMaxSkinImagePixels);
  }
}

// ---- Buttons of a skin and hit testing ----

TEST_F(CandidateViewTest, SkinButtonsOfOtherNamesAreIgnoredAndTheLastPageUpWins) {
  sknkit::KitSkin other = sknkit::GoodSkin();
  other.pageDown.name = "同窗口的帮助按钮";
  ASSERT_TRUE(jxviewtest::installSkin("other-button", other));
  m_view.controlWithSkin("other-button", false, JXSystemFont(16));
  EXPECT_FALSE(m_view.imagePageUp().isNull());
  EXPECT_TRUE(m_view.imagePageDown().isNull());
  EXPECT_EQ(m_view.pageDownPosition().width, 0);

  sknkit::KitSkin twoUp = sknkit::GoodSkin();
  twoUp.pageDown.name = twoUp.pageUp.name;
  ASSERT_TRUE(jxviewtest::installSkin("two-up", twoUp));
  m_view.controlWithSkin("two-up", false, JXSystemFont(16));
  EXPECT_EQ(m_view.imagePageUp().pixelColor(0, 0), rgb(twoUp.pageDown.states[0]));
  EXPECT_EQ(m_view.imagePageUpDisabled().pixelColor(0, 0), rgb(twoUp.pageDown.states[3]));
  EXPECT_EQ(m_view.pageUpPosition().x, twoUp.pageDown.x);
  EXPECT_TRUE(m_view.imagePageDown().isNull());
}

TEST_F(CandidateViewTest, HitTestPutsPageButtonsBeforeCandidates) {
  ASSERT_TRUE(jxviewtest::installSkin("good", sknkit::GoodSkin()));
  Recorder recorder;
  m_view.setJxCandiDelegate(&recorder);
  m_view.controlWithSkin("good", false, JXSystemFont(18));
  m_view.setCandidates({"ab", "cdefg", "h"}, true, 0);
  m_view.setComposeString("ab", 2);
  m_view.setPageUpEnabled(true, true);
  jxviewtest::render(m_view);  // the buttons' rectangles are those last drawn

  // The skin's page-up button lies over the second candidate.
  const JXRect up = m_view.pageUpBtnRect();
  const JXPoint inBoth{up.x + up.width / 2, up.y + up.height / 2};
  ASSERT_TRUE(m_view.candidateFrames()[1].contains(inBoth));
  EXPECT_TRUE(m_view.mouseDown(inBoth));
  EXPECT_EQ(recorder.calls, QList<QString>{"up"});
  EXPECT_EQ(recorder.rects.last(), up);

  const JXRect down = m_view.pageDownBtnRect();
  EXPECT_TRUE(m_view.mouseDown({down.x + 1, down.y + 1}));
  EXPECT_EQ(recorder.calls.last(), "down");

  // A point in the third candidate only: it becomes the highlighted one.
  const JXRect third = m_view.candidateFrames()[2];
  EXPECT_TRUE(m_view.mouseDown({third.x + 1, third.y + 1}));
  EXPECT_EQ(recorder.calls.last(), "cand");
  EXPECT_EQ(recorder.rects.last(), third);
  EXPECT_EQ(m_view.getHotItemId(), 2);

  recorder.calls.clear();
  EXPECT_FALSE(m_view.mouseDown({1, 1}));
  EXPECT_TRUE(recorder.calls.isEmpty());
}

// ---- Rendering ----

// Renders with real fonts; the layout still comes from the fixed measurer,
// and only places without text are read. An 18-point candidate font makes
// the composition line 20 high, so the divider falls on whole pixels.
class CandidateViewRenderTest : public CandidateViewTest {
 protected:
  QImage show(const QString& skin, bool singleLine, bool pageUp, bool pageDown) {
    m_view.controlWithSkin(skin, singleLine, JXSystemFont(18));
    m_view.setHotItemId(0);
    m_view.setCandidates({"ab", "cde"}, true, 0);
    m_view.setComposeString("  ni", 0);  // the cursor bar before two spaces
    m_view.setPageUpEnabled(pageUp, pageDown);
    return jxviewtest::render(m_view);
  }
  static JXPoint centre(const JXRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
};

TEST_F(CandidateViewRenderTest, BuiltInLooksFillArrowsCursorAndDivider) {
  struct Case {
    QString skin;
    QColor fill, arrow, divider, cursor;
  };
  const Case cases[] = {
      {kWhite, rgb(245, 245, 245), rgb(0, 0, 0), rgb(194, 194, 194), rgb(56, 117, 215)},
      {kBlack, rgb(68, 68, 68), rgb(225, 225, 225), rgb(225, 225, 225), rgb(43, 152, 255)},
  };
  for (const Case& c : cases) {
    for (bool singleLine : {true, false}) {
      for (bool upEnabled : {true, false}) {
        SCOPED_TRACE(testing::Message() << c.skin.toStdString() << " one line " << singleLine << " up " << upEnabled);
        const QImage image = show(c.skin, singleLine, upEnabled, !upEnabled);
        const double W = image.width();
        // Inside the inner outline, below the candidates.
        EXPECT_TRUE(jxdrawtest::near(at(image, W / 2, 15), c.fill));
        // Outside the outer outline's rounded corner: nothing.
        EXPECT_EQ(at(image, 0, image.height() - 1).alpha(), 0);
        // The arrows: 0.7 when enabled, 0.3 when disabled.
        const JXRect up = m_view.pageUpBtnRect(), down = m_view.pageDownBtnRect();
        ASSERT_FALSE(up.isEmpty());
        const JXPoint upAt = singleLine ? JXPoint{up.x + up.width / 2, up.y + up.height / 3}
                                        : JXPoint{up.x + up.width * 0.7, up.y + up.height / 2};
        const JXPoint downAt = singleLine ? JXPoint{down.x + down.width / 2, down.y + down.height * 2 / 3}
                                          : JXPoint{down.x + down.width * 0.3, down.y + down.height / 2};
        EXPECT_TRUE(jxdrawtest::near(at(image, upAt.x, upAt.y), blend(c.fill, c.arrow, upEnabled ? 0.7 : 0.3)))
            << at(image, upAt.x, upAt.y).name().toStdString();
        EXPECT_TRUE(jxdrawtest::near(at(image, downAt.x, downAt.y), blend(c.fill, c.arrow, upEnabled ? 0.3 : 0.7)))
            << at(image, downAt.x, downAt.y).name().toStdString();
        const JXRect compose = m_view.composeFrame();
        if (!singleLine) {
          EXPECT_TRUE(jxdrawtest::near(at(image, 17, compose.y + compose.height / 2), c.cursor));
          // The divider: one point high, 4 below the composition line, 13 in.
          EXPECT_TRUE(jxdrawtest::near(at(image, 14, compose.y - 4), c.divider));
          EXPECT_TRUE(jxdrawtest::near(at(image, 14, compose.y - 3), c.fill));
          EXPECT_TRUE(jxdrawtest::near(at(image, 14, compose.y - 5), c.fill));
          EXPECT_TRUE(jxdrawtest::near(at(image, 11, compose.y - 4), c.fill));
        }
      }
    }
  }
}

TEST_F(CandidateViewRenderTest, InstalledSkinDrawsItsNineParts) {
  const sknkit::KitSkin& kit = sknkit::GoodSkin();
  ASSERT_TRUE(jxviewtest::installSkin("good", kit));
  for (bool upEnabled : {true, false}) {
    SCOPED_TRACE(upEnabled);
    const QImage image = show("good", true, upEnabled, true);
    const double W = image.width(), H = image.height();
    const auto& c = kit.dialog.backgroundParts.colours;
    // Corners in their own colours at their rectangles (L 21, T 22, R 23, B 24).
    EXPECT_EQ(at(image, 1, H - 1), rgb(c[0]));
    EXPECT_EQ(at(image, 20, H - 21), rgb(c[0]));
    EXPECT_EQ(at(image, 21, H - 1), rgb(c[1]));
    EXPECT_EQ(at(image, W - 1, H - 1), rgb(c[2]));
    EXPECT_EQ(at(image, W - 23, H - 22), rgb(c[2]));
    EXPECT_EQ(at(image, 1, H / 2), rgb(c[3]));
    EXPECT_EQ(at(image, W - 1, H / 2), rgb(c[5]));
    EXPECT_EQ(at(image, 1, 1), rgb(c[6]));
    EXPECT_EQ(at(image, 20, 23), rgb(c[6]));
    EXPECT_EQ(at(image, 21, 1), rgb(c[7]));
    EXPECT_EQ(at(image, W - 1, 1), rgb(c[8]));
    EXPECT_EQ(at(image, W - 23, 23), rgb(c[8]));
    // The middle, stretched, right of the composition and candidates.
    EXPECT_EQ(at(image, W - 24, H / 2 + 10), rgb(c[4]));
    // The divider image at (31, composition - 32), W - 64 wide, 1 high.
    const double dividerY = m_view.composeFrame().y - 32;
    EXPECT_EQ(at(image, 35, dividerY), rgb(kit.divider.image.image.at(0, 0)));
    EXPECT_EQ(at(image, 35, dividerY + 1), rgb(c[4]));
    EXPECT_EQ(at(image, 30, dividerY), rgb(c[4]));
    // The page-up button in its first or fourth state.
    const JXPoint up = centre(m_view.pageUpBtnRect());
    EXPECT_EQ(m_view.pageUpBtnRect(), (JXRect{80, double(image.height() / 2 - 40 - 6), 12, 12}));
    EXPECT_EQ(at(image, up.x, up.y), rgb(kit.pageUp.states[upEnabled ? 0 : 3]));
    // The cursor bar in the skin's cursor colour (written "#FF8000", which
    // reads as black).
    EXPECT_EQ(at(image, 11, m_view.composeFrame().y + 10), rgb(0, 0, 0));
  }
}

TEST_F(CandidateViewRenderTest, HighlightedLabelUsesTheSkinsHotColour) {
  const sknkit::KitSkin& kit = sknkit::GoodSkin();
  ASSERT_TRUE(jxviewtest::installSkin("good", kit));
  const QColor hot = rgb(226, 85, 0), normal = rgb(64, 48, 32);
  for (int hotItem : {0, 1}) {
    SCOPED_TRACE(hotItem);
    m_view.controlWithSkin("good", false, JXSystemFont(18));
    m_view.setHotItemId(hotItem);
    m_view.setCandidates({"ab", "cd"}, true, 0);
    m_view.setComposeString("a", 1);
    const QImage image = jxviewtest::render(m_view);
    const auto isHot = [&](const QColor& p) { return jxdrawtest::near(p, hot, 24); };
    const auto isNormal = [&](const QColor& p) { return jxdrawtest::near(p, normal, 24); };
    const JXRect frames[] = {m_view.candidateFrames()[0], m_view.candidateFrames()[1]};
    EXPECT_GT(jxviewtest::countIn(image, frames[hotItem], isHot), 10);
    EXPECT_EQ(jxviewtest::countIn(image, frames[hotItem], isNormal), 0);
    EXPECT_GT(jxviewtest::countIn(image, frames[1 - hotItem], isNormal), 10);
    EXPECT_EQ(jxviewtest::countIn(image, frames[1 - hotItem], isHot), 0);
  }
}

TEST_F(CandidateViewRenderTest, MiddleIsStretchedOrTiled) {
  // A middle whose left half is marked: stretched, one mark half the
  // middle's room wide; tiled, a mark half a tile wide at the start of every
  // whole tile, and the last tile squeezed into what is left.
  const QColor mark = rgb(255, 0, 255);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const sknkit::KitSkin& base = mode == 0 ? sknkit::GoodSkin() : sknkit::Stretch1Skin();
    const auto& p = base.dialog.backgroundParts;
    const int tile = p.width - p.left - p.right;
    sknkit::Image background = sknkit::NinePartImage(p);
    background.fill(p.left, p.top, tile / 2, p.height - p.top - p.bottom, {255, 0, 255, 255});
    ASSERT_TRUE(jxviewtest::installSkin("marked", jxviewtest::withBackground(base, background)));
    m_view.controlWithSkin("marked", false, JXSystemFont(18));
    m_view.setCandidates({"ab"}, true, 0);
    m_view.setComposeString("a", 1);
    m_view.setPageUpEnabled(true, true);
    const QImage image = jxviewtest::render(m_view);
    const int W = image.width(), L = p.left, R = p.right;
    // Along a row above the candidates and below the picture frame: the
    // marked runs.
    const double y = m_view.candidateFrames()[0].maxY() + 8;
    ASSERT_LT(y, image.height() - 36 - 48);
    QList<std::pair<int, int>> runs;  // start, length
    for (int x = 0; x < W; ++x) {
      if (at(image, x, y) != mark) continue;
      if (x > 0 && at(image, x - 1, y) == mark)
        ++runs.last().second;
      else
        runs.append({x, 1});
    }
    ASSERT_FALSE(runs.isEmpty());
    if (mode == 0) {
      ASSERT_EQ(runs.size(), 1);
      EXPECT_EQ(runs[0].first, L);
      EXPECT_NEAR(runs[0].second, (W - L - R) / 2.0, 1);
    } else {
      int x = L, i = 0;
      for (; x + tile < W - R; x += tile, ++i) {
        ASSERT_LT(i, runs.size());
        EXPECT_EQ(runs[i], std::make_pair(x, tile / 2));
      }
      ASSERT_GE(i, 1);
      ASSERT_EQ(runs.size(), i + 1);
      EXPECT_EQ(runs[i].first, x);
      EXPECT_NEAR(runs[i].second, (W - R - x) / 2.0, 1);
    }
  }
}

TEST_F(CandidateViewRenderTest, NoticeIsDrawnOnceThenForgotten) {
  m_view.controlWithSkin(kWhite, false, JXSystemFont(18));
  m_view.setNotifyMessage("云端已更新");
  m_view.setCandidates({"ab", "cde"}, true, 0);
  m_view.setComposeString("ni", 2);
  const QImage first = jxviewtest::render(m_view);
  EXPECT_TRUE(m_view.notifyMessage().isEmpty());
  const QImage second = jxviewtest::render(m_view);
  ASSERT_EQ(first.size(), second.size());
  // The two paints differ only by the notice, right of the composition.
  const JXRect compose = m_view.composeFrame();
  int differing = 0, leftOfNotice = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      if (first.pixel(x, y) == second.pixel(x, y)) continue;
      ++differing;
      if (x < compose.maxX()) ++leftOfNotice;
    }
  }
  EXPECT_GT(differing, 10);
  EXPECT_EQ(leftOfNotice, 0);
}

TEST_F(CandidateViewRenderTest, CloudMarksAreDrawnForStatusesOneToFour) {
  m_view.controlWithSkin(kWhite, true, JXSystemFont(18));
  m_view.setHotItemId(0);
  for (int status : {1, 2, 3, 4}) {
    SCOPED_TRACE(status);
    m_view.setCandidates({"ab", "cde"}, true, status);
    const QImage image = jxviewtest::render(m_view);
    const JXRect f = m_view.candidateFrames()[1];
    // Where the mark goes: after "2." (statuses 1, 3, 4) or after the text (2).
    const JXRect mark = status == 2
                            ? JXRect{f.x + f.width - 27 - 3, f.y + 2 * f.height / 5, 4 * f.height / 5, 3 * f.height / 5}
                            : JXRect{f.x + 18, f.y, 4 * f.height / 3, f.height};
    // The mark's ink, darker than the fill (faint for status 4).
    EXPECT_GT(jxviewtest::countIn(image, mark, [](const QColor& p) { return p.red() < 235; }), 0);
  }
}

}  // namespace
