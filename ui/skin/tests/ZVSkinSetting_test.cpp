// The PC skin record: defaults, the reader over the fixture in every
// encoding, the key table's cases, the custom-button count, scaling and the
// button grid.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PcSkinFixture.h"
#include "testsupport/jx_test_support.h"
#include "ui/skin/ZVSkinSetting.h"

namespace {

using pcskin::Encoding;

// The record is large: tests keep it on the heap.
std::unique_ptr<ZVSkinSetting> Read(const std::string& folder) {
  auto setting = std::make_unique<ZVSkinSetting>();
  *setting = ZVReadSkinSettingAtPath(folder);
  return setting;
}

std::unique_ptr<ZVSkinSetting> ReadText(const std::string& name, const std::string& text,
                                        Encoding encoding = Encoding::Utf8Bom) {
  const std::string folder = jxtest::PrivateRoot() + "/" + name;
  EXPECT_TRUE(pcskin::WriteSkinIni(folder, pcskin::Encode(text, encoding)));
  return Read(folder);
}

bool SameBytes(const ZVSkinSetting& a, const ZVSkinSetting& b) {
  // Every field is set field by field from zeroed memory, so equal records
  // are equal bytes.
  return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof a) == 0;
}

void ExpectColor(const ZVSkinColor& c, float r, float g, float b, const char* what) {
  EXPECT_FLOAT_EQ(c.m_red, r) << what;
  EXPECT_FLOAT_EQ(c.m_green, g) << what;
  EXPECT_FLOAT_EQ(c.m_blue, b) << what;
}

TEST(ZVSkinSetting, FolderWithoutSkinIniGivesTheDefaults) {
  auto defaults = std::make_unique<ZVSkinSetting>();
  ZVDefaultSkinSetting(defaults.get());
  const ZVSkinSetting& d = *defaults;
  EXPECT_EQ(d.m_display.m_fontSize, 16u);
  ExpectColor(d.m_display.m_pyColor, 5 / 255.f, 98 / 255.f, 185 / 255.f, "pinyin");
  ExpectColor(d.m_display.m_candColor, 0, 130 / 255.f, 229 / 255.f, "candidate");
  ExpectColor(d.m_display.m_candFirstColor, 1, 0, 0, "first");
  const ZVSkinSchemeH1& h1 = d.m_schemeH1;
  EXPECT_EQ(h1.m_hLayout.m_style, 1u);
  EXPECT_EQ(h1.m_hLayout.m_loc1, 3);
  EXPECT_EQ(h1.m_hLayout.m_loc2, 32);
  EXPECT_EQ(h1.m_vLayout.m_loc1, 33);
  EXPECT_EQ(h1.m_vLayout.m_loc2, 11);
  EXPECT_EQ(h1.m_pyMargin.m_right, 30);
  EXPECT_EQ(h1.m_candMargin.m_bottom, 7);
  EXPECT_TRUE(h1.m_useSeparator && h1.m_useSeparator2);
  ExpectColor(h1.m_separatorColor2, 235 / 255.f, 235 / 255.f, 235 / 255.f, "separator2");
  EXPECT_EQ(h1.m_totalBtnCount, 4u);
  EXPECT_EQ(d.m_skinid[0], 0);
  EXPECT_EQ(d.m_schemeH2.candSkinScheme.m_totalBtnCount, 0u);

  EXPECT_TRUE(SameBytes(*Read(""), d));
  EXPECT_TRUE(SameBytes(*Read(jxtest::MakeTempDir("noini")), d));
}

TEST(ZVSkinSetting, ReadsTheFixtureAlikeInEveryEncoding) {
  const std::string text = pcskin::FullSkinIni();
  const auto s = ReadText("skin-bom", text, Encoding::Utf8Bom);
  const ZVSkinSchemeH1& h1 = s->m_schemeH1;
  EXPECT_STREQ(s->m_skinid, "night");
  EXPECT_EQ(s->m_display.m_fontSize, 18u);
  EXPECT_STREQ(s->m_display.m_chFontName, "微软雅黑");
  ExpectColor(s->m_display.m_pyColor, 1, 128 / 255.f, 0, "pinyin 0080FF");
  ExpectColor(s->m_display.m_candFirstColor, 1, 0, 0, "first 0000FF");
  EXPECT_STREQ(h1.m_pic, "bg_h1.png");
  // separator=B7B7B7,2,3
  EXPECT_EQ(h1.m_useSeparator, 1);
  ExpectColor(h1.m_separatorColor, 183 / 255.f, 183 / 255.f, 183 / 255.f, "separator");
  EXPECT_EQ(h1.m_separatorLeft, 2);
  EXPECT_EQ(h1.m_separatorRight, 3);
  ExpectColor(h1.m_transparentColor, 255, 0, 255, "transparent, 0 to 255");
  EXPECT_EQ(h1.m_anchor.x, 7);
  EXPECT_EQ(h1.m_anchor.y, -8);
  EXPECT_EQ(h1.m_pyMargin.m_top, 3);
  EXPECT_EQ(h1.m_pyMargin.m_right, 31);

  // pageup_align=1,2,3,4,0,1,0,2,5,2
  const ZVSkinButton& up = h1.m_buttons[0];
  EXPECT_EQ(up.m_display, 1);
  EXPECT_STREQ(up.m_pic, "up.png");
  EXPECT_STREQ(up.m_inactivePic, "up_off.png");
  EXPECT_STREQ(up.m_doPic, "up_down.png");
  EXPECT_EQ(up.m_vAlign.m_margin1, 1);
  EXPECT_EQ(up.m_vAlign.m_margin2, 2);
  EXPECT_EQ(up.m_hAlign.m_margin1, 3);
  EXPECT_EQ(up.m_hAlign.m_margin2, 4);
  EXPECT_EQ(up.m_vAlign.m_style, 1u);
  EXPECT_EQ(up.m_hAlign.m_style, 2u);
  EXPECT_EQ(up.m_base.m_direction, 5);
  EXPECT_EQ(up.m_base.m_subWindow, 2);
  // A hidden button reads nothing else; a cell of 12 becomes 1.
  EXPECT_EQ(h1.m_buttons[2].m_display, 0);
  EXPECT_STREQ(h1.m_buttons[2].m_pic, "");
  EXPECT_EQ(h1.m_buttons[3].m_base.m_direction, 1);
  EXPECT_STREQ(h1.m_buttons[3].m_doPic, "");
  // custom_cnt=2 fills slots 4 and 5.
  EXPECT_EQ(h1.m_totalBtnCount, 6u);
  EXPECT_STREQ(h1.m_buttons[4].m_pic, "c0.png");
  EXPECT_EQ(h1.m_buttons[4].m_base.m_direction, 7);
  EXPECT_STREQ(h1.m_buttons[5].m_pic, "c1.png");
  EXPECT_EQ(h1.m_buttons[6].m_display, 0);

  // Scheme_H2: picture and layouts with "zhongwen_", buttons with "cand_",
  // the pressed picture from "pageup_down"; a button without its alignment
  // sits in cell 1.
  const ZVSkinSchemeH1& h2 = s->m_schemeH2.candSkinScheme;
  EXPECT_STREQ(h2.m_pic, "bg_h2.png");
  EXPECT_EQ(h2.m_hLayout.m_loc2, 41);
  EXPECT_EQ(h2.m_buttons[0].m_display, 1);
  EXPECT_STREQ(h2.m_buttons[0].m_pic, "h2up.png");
  EXPECT_STREQ(h2.m_buttons[0].m_doPic, "h2up_down.png");
  EXPECT_EQ(h2.m_buttons[0].m_base.m_direction, 6);
  EXPECT_EQ(h2.m_totalBtnCount, 5u);
  EXPECT_STREQ(h2.m_buttons[4].m_pic, "h2c0.png");
  EXPECT_EQ(h2.m_buttons[4].m_base.m_direction, 1);
  EXPECT_EQ(h2.m_useSeparator, 0);

  for (const auto& [name, encoding] :
       {std::pair{"skin-utf16", Encoding::Utf16LE}, std::pair{"skin-gb18030", Encoding::Gb18030}})
    EXPECT_TRUE(SameBytes(*ReadText(name, text, encoding), *s)) << name;

  // UTF-8 without a byte-order mark reads as GB18030: only the Chinese
  // font name differs.
  auto plain = ReadText("skin-utf8", text, Encoding::Utf8);
  EXPECT_STRNE(plain->m_display.m_chFontName, "微软雅黑");
  std::memcpy(plain->m_display.m_chFontName, s->m_display.m_chFontName, kZVSkinTextSize);
  EXPECT_TRUE(SameBytes(*plain, *s));

  // UTF-16 big-endian does not decode: the defaults.
  auto defaults = std::make_unique<ZVSkinSetting>();
  ZVDefaultSkinSetting(defaults.get());
  EXPECT_TRUE(SameBytes(*ReadText("skin-be", text, Encoding::Utf16BE), *defaults));
}

TEST(ZVSkinSetting, KeyTableCases) {
  const struct {
    const char* name;
    const char* text;
    const char* skinId;
    unsigned count;
    int direction;
  } cases[] = {
      {"noid", "[General]\n[Scheme_H1]\npageup_display=1\n", "m0", 4, 1},
      {"emptyid", "[General]\nskin_id= ; none\n[Scheme_H1]\npageup_display=1\npageup_align=0,0,0,0,0,0,0,0,0,0\n", "m0",
       4, 1},
      {"cell9", "[Scheme_H1]\npageup_display=1\npageup_align=0,0,0,0,0,0,0,0,9,0\ncustom_cnt=0\n", "m0", 4, 9},
      {"cell12", "[Scheme_H1]\npageup_display=1\npageup_align=1,2,3,4,0,1,0,2,12,2\n", "m0", 4, 1},
      {"many", "[Scheme_H1]\ncustom_cnt=1000\ncustom251_display=1\ncustom251=last.png\n", "m0", 256, 0},
      {"negative", "[Scheme_H1]\ncustom_cnt=-5\n", "m0", 4, 0},
  };
  for (const auto& c : cases) {
    const auto s = ReadText(c.name, c.text, Encoding::Utf8);
    EXPECT_STREQ(s->m_skinid, c.skinId) << c.name;
    EXPECT_EQ(s->m_schemeH1.m_totalBtnCount, c.count) << c.name;
    EXPECT_EQ(s->m_schemeH1.m_buttons[0].m_base.m_direction, c.direction) << c.name;
    // A file that opens takes nothing from the defaults.
    EXPECT_EQ(s->m_display.m_fontSize, 0u) << c.name;
  }
  EXPECT_STREQ(ReadText("many2", cases[4].text)->m_schemeH1.m_buttons[255].m_pic, "last.png");

  // Text fields keep 255 bytes, cut before a character that does not fit.
  const std::string longName(84, 'a');  // 84 + 3 × 57 = 255: the 58th character is cut
  std::string font = longName;
  for (int i = 0; i < 60; ++i) font += "黑";
  const auto s = ReadText("longfont", "[Display]\nfont_ch=" + font + "\n");
  EXPECT_EQ(std::strlen(s->m_display.m_chFontName), 84u + 3 * 57);
  EXPECT_EQ(std::string(s->m_display.m_chFontName), font.substr(0, 84 + 3 * 57));
}

TEST(ZVSkinSetting, FontSizeIsHeldToTheSizesAWindowShows) {
  // font_size=5000 once cost 328 MB of arrow images and a 71441-point view;
  // -5 became 4294967291.
  const struct {
    const char* text;
    unsigned size;
  } cases[] = {
      {"5000", 72}, {"2147483647", 72}, {"-5", 6}, {"0", 6}, {"16", 16}, {"72", 72}, {"6", 6},
  };
  for (const auto& c : cases) {
    const auto s = ReadText(std::string("font") + c.text, std::string("[Display]\nfont_size=") + c.text + "\n");
    EXPECT_EQ(s->m_display.m_fontSize, c.size) << c.text;
  }
}

TEST(ZVSkinSetting, ZoomScalesTheFirstSchemeGeometryOnly) {
  const auto s = ReadText("zoom", pcskin::FullSkinIni());
  auto z = std::make_unique<ZVSkinSetting>();
  ZVZoomSkinSetting(s.get(), 2, z.get());
  const ZVSkinSchemeH1 &a = s->m_schemeH1, &b = z->m_schemeH1;
  EXPECT_EQ(b.m_hLayout.m_loc1, 2 * a.m_hLayout.m_loc1);
  EXPECT_EQ(b.m_vLayout.m_loc2, 2 * a.m_vLayout.m_loc2);
  EXPECT_EQ(b.m_hLayout.m_style, a.m_hLayout.m_style);
  EXPECT_EQ(b.m_pyMargin.m_right, 2 * a.m_pyMargin.m_right);
  EXPECT_EQ(b.m_candMargin.m_top, 2 * a.m_candMargin.m_top);
  EXPECT_EQ(b.m_anchor.y, 2 * a.m_anchor.y);
  EXPECT_EQ(b.m_separatorRight2, 2 * a.m_separatorRight2);
  EXPECT_EQ(b.m_buttons[0].m_hAlign.m_margin2, 2 * a.m_buttons[0].m_hAlign.m_margin2);
  EXPECT_EQ(b.m_buttons[5].m_vAlign.m_margin1, 2 * a.m_buttons[5].m_vAlign.m_margin1);
  EXPECT_EQ(b.m_buttons[4].m_vAlign.m_margin1, 2.0f);
  EXPECT_EQ(z->m_display.m_fontSize, 18u);
  EXPECT_TRUE(std::memcmp(&z->m_schemeH2, &s->m_schemeH2, sizeof s->m_schemeH2) == 0);
  ExpectColor(b.m_separatorColor, 183 / 255.f, 183 / 255.f, 183 / 255.f, "colour");
}

TEST(ZVSkinSetting, GridPlacesButtonsAroundTheCentre) {
  // One button, 20 × 10 with margins, in a cell around a 100 × 30 centre.
  struct Case {
    int cell, hStyle, vStyle;
    double gridW, gridH, centreX, centreY, x, y;
  };
  const Case cases[] = {
      // Cell 3 (top right): right of the centre for style 1, above it for
      // style 2.
      {3, 1, 2, 120, 40, 0, 0, 100 + 2, 30 + 3},
      // Cell 7 (bottom left), left (1) and bottom (2) styles.
      {7, 1, 2, 120, 40, 20, 10, 0 + 2, 0 + 3},
      // Cell 5 centred on the middle cell.
      {5, 0, 0, 100, 30, 0, 0, 40 + 2, 10 + 3},
      // Cell 6, right-aligned and top-aligned in the middle row.
      {6, 2, 1, 120, 30, 0, 0, 100 + 2, 20 + 3},
  };
  for (const Case& c : cases) {
    ZVSkinButton buttons[2] = {};
    buttons[0].m_display = 1;
    buttons[0].m_base = {1, c.cell};
    buttons[0].m_hAlign = {static_cast<unsigned>(c.hStyle), 2, 3};  // outer width 2 + 15 + 3 = 20
    buttons[0].m_vAlign = {static_cast<unsigned>(c.vStyle), 4, 3};  // outer height 4 + 3 + 3 = 10
    buttons[1] = buttons[0];
    buttons[1].m_base.m_subWindow = 2;  // another area: no part of this grid
    ZVSkinRect rects[2] = {{0, 0, 15, 3}, {0, 0, 500, 500}};
    ZVSkinRect centre{0, 0, 100, 30};
    const ZVSkinRect grid = ZVGenerateGridedRect(&centre, 1, rects, buttons, 2);
    EXPECT_EQ(grid.width, c.gridW) << c.cell;
    EXPECT_EQ(grid.height, c.gridH) << c.cell;
    EXPECT_EQ(centre.x, c.centreX) << c.cell;
    EXPECT_EQ(centre.y, c.centreY) << c.cell;
    ZVSetBtnPositionInGridedRect(grid, centre, 1, rects, buttons, 2);
    EXPECT_EQ(rects[0].x, c.x) << c.cell;
    EXPECT_EQ(rects[0].y, c.y) << c.cell;
    EXPECT_EQ(rects[0].width, 15) << c.cell;
    EXPECT_EQ(rects[1].x, 0) << c.cell;
  }
  const ZVSkinRect none = ZVGenerateGridedRect(nullptr, 1, nullptr, nullptr, 0);
  EXPECT_EQ(none.width + none.height + none.x + none.y, 0);
}

}  // namespace
