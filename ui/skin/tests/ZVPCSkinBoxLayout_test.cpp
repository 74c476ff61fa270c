/*
 * Tests the PC skin box layout. ZVPCSkinLayoutBoxes turns a ZVPCSkinBoxInput (scheme margins,
 * separator insets, text sizes, button sizes and an optional background size) into the rectangles
 * of ZVPCSkinBoxes and returns the window rectangle. The expected values stack the candidate grid
 * at the top, a one-pixel separator row under it and the pinyin grid at the bottom. Further tests
 * check how stretch insets fit a picture, when the single-line look applies and the arrow width
 * for a font size.
 */
#include "ui/skin/ZVPCSkinBoxLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

bool Same(const ZVSkinRect& a, const ZVSkinRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::string Str(const ZVSkinRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}
// On failure the message names the checked expression and prints its actual rectangle.
#define EXPECT_RECT(actual, ...) EXPECT_TRUE(Same(actual, ZVSkinRect{__VA_ARGS__})) << #actual << " = " << Str(actual)

// Pinyin margins 3 4 5 6 (left right top bottom), candidate margins 7 8 9
// 10, separator insets 2 and 3, both page buttons hidden (drawn arrows of 6
// × 18), a 50 × 12 pinyin text and three candidates in 100 × 20.
struct Boxes : ::testing::Test {
  // The expected rectangles show where these margins land: the candidate text sits at x 7, y 10
  // and the pinyin text at x 3, 6 below its grid's top. Each grid adds both vertical margins (20 +
  // 19 = 39, 12 + 11 = 23). The input points at the fixture's scheme, so the scheme must live as
  // long as the input.
  Boxes() {
    scheme = std::make_unique<ZVSkinSchemeH1>();
    scheme->m_pyMargin = {5, 6, 3, 4};
    scheme->m_candMargin = {9, 10, 7, 8};
    scheme->m_separatorLeft = 2;
    scheme->m_separatorRight = 3;
    scheme->m_totalBtnCount = 4;
    in = std::make_unique<ZVPCSkinBoxInput>();
    in->scheme = in->firstScheme = scheme.get();
    in->pinyinLayout = {0, 0, 50, 12};
    in->candidateCount = 3;
    in->candiLayout = {0, 0, 100, 20};
    in->btnSizes[0] = in->btnSizes[1] = {0, 0, 6, 18};
    out = std::make_unique<ZVPCSkinBoxes>();
  }
  std::unique_ptr<ZVSkinSchemeH1> scheme;
  std::unique_ptr<ZVPCSkinBoxInput> in;
  std::unique_ptr<ZVPCSkinBoxes> out;
};

TEST_F(Boxes, HiddenPageButtonsAreArrowsOnTheCandidateLine) {
  const ZVSkinRect whole = ZVPCSkinLayoutBoxes(*in, out.get());
  // Width 7 + 112 + 8 = 127; height 39 (candidate grid) + 1 (separator) + 23 (pinyin grid) = 63.
  EXPECT_RECT(whole, 0, 0, 127, 63);
  // The candidate area takes the arrows in: 100 + 6 + 6 wide.
  EXPECT_RECT(out->rawCandRect, 7, 10, 112, 20);
  EXPECT_RECT(out->btnRects[0], 107, 10, 6, 18);
  EXPECT_RECT(out->btnRects[1], 113, 10, 6, 18);
  EXPECT_RECT(out->gridedCandRect, 0, 0, 127, 39);
  EXPECT_RECT(out->marginedSepLineRect, 0, 39, 127, 1);
  EXPECT_RECT(out->gridedPyRect, 0, 40, 127, 23);
  EXPECT_RECT(out->rawPyRect, 3, 46, 50, 12);
  // The separator runs from inset 2 to 127 − 3 = 124, at the middle of pixel row 39.
  EXPECT_EQ(out->sepFrom.x, 2);
  EXPECT_EQ(out->sepTo.x, 124);
  EXPECT_EQ(out->sepFrom.y, 39.5f);

  // The candidate text with shadow room: the room is taken off first.
  in->candiLayout = {0, 0, 104, 26};
  // 104 − 2 − 2 = 100 and 26 − 2 − 4 = 20, so every result matches the unshadowed case.
  in->shadowLeft = in->shadowRight = 2;
  in->shadowTop = 2;
  in->shadowBottom = 4;
  ZVPCSkinLayoutBoxes(*in, out.get());
  EXPECT_RECT(out->rawCandRect, 7, 10, 112, 20);
  EXPECT_RECT(out->btnRects[0], 107, 10, 6, 18);
}

TEST_F(Boxes, ABackgroundTallerThanTheGridRaisesTheWindowAndThePinyinLine) {
  // The 17 extra rows (80 − 63) all go to the candidate grid (39 to 56), pushing its text from y
  // 10 to 27. The pinyin grid stays 23 high at the bottom, and its text lands at 57 + 6 = 63.
  in->bgFrameHeight = 80;
  in->bgWidth = 140;
  const ZVSkinRect whole = ZVPCSkinLayoutBoxes(*in, out.get());
  EXPECT_RECT(whole, 0, 0, 140, 80);
  EXPECT_RECT(out->rawWholeRect, 0, 0, 140, 80);
  EXPECT_RECT(out->gridedCandRect, 0, 0, 140, 56);
  EXPECT_EQ(out->rawCandRect.y, 27);
  EXPECT_EQ(out->marginedSepLineRect.y, 56);
  EXPECT_RECT(out->gridedPyRect, 0, 57, 140, 23);
  EXPECT_EQ(out->rawPyRect.y, 63);
  EXPECT_EQ(out->sepFrom.y, 56.5f);
  EXPECT_EQ(out->sepTo.x, 137);
}

TEST_F(Boxes, ShownPageButtonsJoinTheirGridAndSingleLineHasNoPinyin) {
  for (int slot : {0, 1}) {
    ZVSkinButton& b = scheme->m_buttons[slot];
    b.m_display = 1;
    b.m_base = {2, 6};  // candidate line, middle right
  }
  ZVPCSkinLayoutBoxes(*in, out.get());
  // Shown buttons do not widen the text area. Instead the grid gains a 6-wide column, so the
  // buttons start at or beyond 7 + 100 + 8 = 115.
  EXPECT_EQ(out->rawCandRect.width, 100);
  // The right column of the candidate grid holds the 6-wide buttons.
  EXPECT_EQ(out->gridedCandRect.width, 7 + 100 + 8 + 6);
  EXPECT_GE(out->btnRects[0].x, 115);

  in->singleLine = true;
  const ZVSkinRect whole = ZVPCSkinLayoutBoxes(*in, out.get());
  EXPECT_EQ(out->rawPyRect.width, 0);
  EXPECT_EQ(out->rawPyRect.height, 0);
  EXPECT_EQ(out->marginedSepLineRect.height, 0);
  EXPECT_EQ(whole.height, out->gridedCandRect.height);
  EXPECT_EQ(whole.height, 39);

  // No candidate: no candidate area, no page buttons.
  in->candidateCount = 0;
  ZVPCSkinLayoutBoxes(*in, out.get());
  EXPECT_EQ(out->rawCandRect.width, 0);
  EXPECT_EQ(out->btnRects[0].width, 0);
}

// Horizontal values read left then right. Vertical values read bottom then top: 2.5 becomes a
// bottom inset of 3 and 1.4 a top inset of 1, giving y 1 and height 20 − 1 − 3 = 16. An inset
// below zero or beyond the picture counts as zero.
TEST(ZVPCSkinBoxLayoutTest, StretchInsetsAreRoundedAndFitThePicture) {
  struct Case {
    float l, r, t, b;
    int w, h;
    ZVSkinRect expected;
  };
  const Case cases[] = {
      {30, 20, 5, 5, 40, 20, {20, 5, 10, 10}},           // too wide: 20 and 10
      {4.6f, 5.4f, 2.5f, 1.4f, 40, 20, {5, 1, 30, 16}},  // rounded
      {-3, 50, 30, 2, 40, 20, {0, 2, 40, 18}},           // outside: dropped
      {10, 10, 15, 10, 40, 20, {10, 5, 20, 5}},          // too high: 10 and 5
  };
  for (const Case& c : cases) {
    auto scheme = std::make_unique<ZVSkinSchemeH1>();
    scheme->m_hLayout = {0, c.l, c.r};
    scheme->m_vLayout = {0, c.t, c.b};
    const ZVSkinRect centre = ZVPCSkinStretchCenter(*scheme, c.w, c.h);
    EXPECT_TRUE(Same(centre, c.expected)) << c.l << " " << c.r << " " << c.t << " " << c.b << " -> " << Str(centre);
  }
}

TEST(ZVPCSkinBoxLayoutTest, TheSingleLineLookNeedsItsPictureInTheSkin) {
  auto skin = std::make_unique<ZVSkinSetting>();
  auto exists = [](const char* name) { return std::strcmp(name, "h2.png") == 0 || std::strcmp(name, "a.b") == 0; };
  struct Case {
    bool mode;
    const char* pic;
    bool single;
  };
  for (const Case& c : {Case{true, "h2.png", true}, Case{false, "h2.png", false}, Case{true, "gone.png", false},
                        Case{true, "a.b", false}, Case{true, "", false}}) {
    std::strncpy(skin->m_schemeH2.candSkinScheme.m_pic, c.pic, kZVSkinTextSize - 1);
    EXPECT_EQ(ZVPCSkinUsesSingleLine(c.mode, *skin, exists), c.single) << c.pic << " " << c.mode;
  }
  // 16 gives 12; 13 gives 10, from 9.75.
  EXPECT_EQ(ZVPCSkinArrowWidth(16), 12);
  EXPECT_EQ(ZVPCSkinArrowWidth(13), 10);
}

}  // namespace
