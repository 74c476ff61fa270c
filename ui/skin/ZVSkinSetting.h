// The PC-protocol skin: the record that a skin folder's "skin.ini" describes
// (fonts and colours, the two-line and single-line window schemes with their
// pictures, stretch insets, margins, separators and up to 256 buttons), its
// defaults, its scaling, and the three-by-three button grid around an area.
//
// Text fields hold NUL-terminated UTF-8 of at most 255 bytes, cut on a
// character boundary. Lengths are points; colours are 0 to 1 except the
// transparent colour (0 to 255). Coordinates grow upwards.
// Plain C++: the record is read without Qt.
#pragma once

#include <string>

inline constexpr int kZVSkinTextSize = 256;
inline constexpr int kZVSkinButtonSlots = 256;
// Slots 0 to 3: page up, page down, passport (account), system menu;
// custom buttons from slot 4 on.
inline constexpr int kZVSkinFixedButtons = 4;

struct ZVSkinColor {
  float m_red = 0, m_green = 0, m_blue = 0;
};

struct ZVSkinPoint {
  float x = 0, y = 0;
};

// A rectangle of the grid functions (origin at its lower left).
struct ZVSkinRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct ZVSkinDisplay {
  unsigned int m_fontSize = 0;
  char m_chFontName[kZVSkinTextSize] = {};
  char m_enFontName[kZVSkinTextSize] = {};
  ZVSkinColor m_pyColor;
  ZVSkinColor m_candColor;
  ZVSkinColor m_candFirstColor;  // the first or highlighted candidate
};

// How a picture stretches in one direction: the stretch type and the two
// insets (left and right, or top and bottom).
struct ZVSkinLayout {
  unsigned int m_style = 0;
  float m_loc1 = 0, m_loc2 = 0;
};

struct ZVSkinMargin {
  float m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
};

// The area a button belongs to (0 whole window, 1 pinyin, 2 candidates) and
// its grid cell: 1 2 3 across the top, 4 5 6 the middle, 7 8 9 the bottom.
struct ZVSkinBase {
  int m_subWindow = 0;
  int m_direction = 0;
};

// Style 0 centred, 1 left or top, 2 right or bottom; margin1 is the left
// (horizontal) or top (vertical) margin, margin2 the right or bottom one.
struct ZVSkinAlign {
  unsigned int m_style = 0;
  float m_margin1 = 0, m_margin2 = 0;
};

struct ZVSkinButton {
  char m_display = 0;
  ZVSkinBase m_base;
  ZVSkinAlign m_hAlign;
  ZVSkinAlign m_vAlign;
  char m_pic[kZVSkinTextSize] = {};
  char m_doPic[kZVSkinTextSize] = {};  // pressed
  char m_hoverPic[kZVSkinTextSize] = {};
  char m_inPic[kZVSkinTextSize] = {};
  char m_upPic[kZVSkinTextSize] = {};
  char m_inactivePic[kZVSkinTextSize] = {};  // disabled
};

struct ZVSkinSchemeH1 {
  char m_pic[kZVSkinTextSize] = {};
  ZVSkinLayout m_hLayout;
  ZVSkinLayout m_vLayout;
  ZVSkinMargin m_pyMargin;
  ZVSkinMargin m_candMargin;
  ZVSkinPoint m_anchor;  // offset of the window from the caret
  char m_useSeparator = 0;
  ZVSkinColor m_separatorColor;
  float m_separatorLeft = 0, m_separatorRight = 0;
  char m_useSeparator2 = 0;
  ZVSkinColor m_separatorColor2;
  float m_separatorLeft2 = 0, m_separatorRight2 = 0;
  char m_useTransparent = 0;
  ZVSkinColor m_transparentColor;    // 0 to 255
  unsigned int m_totalBtnCount = 0;  // 4 plus the custom buttons
  ZVSkinButton m_buttons[kZVSkinButtonSlots];
};

struct ZVSkinSchemeH2 {
  ZVSkinSchemeH1 candSkinScheme;
};

struct ZVSkinSetting {
  ZVSkinDisplay m_display;
  ZVSkinSchemeH1 m_schemeH1;  // the two-line window, section "Scheme_H1"
  ZVSkinSchemeH2 m_schemeH2;  // the single-line window, section "Scheme_H2"
  char m_skinid[kZVSkinTextSize] = {};
};

// The record as the candidate views receive it from the skin loader.
struct _ZVSkinSetting : ZVSkinSetting {};

class CMacIniParse;

// The record of the skin folder's "skin.ini" (the entry ZVFindSkinIni
// names); the defaults for an empty path or a file that cannot be read.
ZVSkinSetting ZVReadSkinSettingAtPath(const std::string& folder);

// The name of the folder's own entry that is "skin.ini" in any letter case:
// "skin.ini" itself when it is there, else the first other spelling the
// folder lists ("SKIN.INI"); empty when there is none. The skin loader
// accepts a PC skin folder by this entry, and the reader reads it.
std::string ZVFindSkinIni(const std::string& folder);

// Fills `setting` with the defaults.
void ZVDefaultSkinSetting(ZVSkinSetting* setting);

// Copies `source` to `dest`, then scales the first scheme's geometry by
// `factor`: insets, margins, anchor, separator insets and the margins of
// its first m_totalBtnCount buttons. Font size, styles, colours and the
// second scheme stay.
void ZVZoomSkinSetting(const ZVSkinSetting* source, float factor, ZVSkinSetting* dest);

// The parts of the reader.
void readGeneral(const CMacIniParse& ini, ZVSkinSetting* setting);
void readDisplay(const CMacIniParse& ini, ZVSkinDisplay* display);
void readShemeH(const CMacIniParse& ini, ZVSkinSchemeH1* scheme, int which);
void readShemeH1(const CMacIniParse& ini, ZVSkinSchemeH1* scheme);
void readShemeH2(const CMacIniParse& ini, ZVSkinSchemeH2* scheme);
// `prefix` followed by `name` in `buffer` (of `size` bytes); `name` itself
// when `prefix` is null.
const char* zvStrcat(char* buffer, size_t size, const char* prefix, const char* name);

// The grid around `centre` for the shown buttons of `subWindow` among the
// first `count` (sizes from `btnRects`): each column as wide and each row as
// high as its widest and highest button with margins, the middle ones at
// least the centre's size. Moves `centre` to the middle cell and returns
// the whole grid at (0, 0); the zero rectangle for a null centre.
ZVSkinRect ZVGenerateGridedRect(ZVSkinRect* centre, int subWindow, const ZVSkinRect* btnRects,
                                const ZVSkinButton* buttons, int count);

// Places the shown buttons of `subWindow` among the first `count` in the
// grid `grid` around `centre` by their cells and styles, moving the origins
// of `btnRects`.
void ZVSetBtnPositionInGridedRect(const ZVSkinRect& grid, const ZVSkinRect& centre, int subWindow, ZVSkinRect* btnRects,
                                  const ZVSkinButton* buttons, int count);
