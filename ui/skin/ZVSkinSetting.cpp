/*
 * Reads a PC skin's "skin.ini" into the flat setting record, supplies its defaults, scales it, and
 * computes the three-by-three button grid around an area. ZVReadSkinSettingAtPath finds the file
 * with ZVFindSkinIni and fills the record section by section through readGeneral, readDisplay and
 * readShemeH. Their helpers convert the parser's integers to the record's float and unsigned
 * fields and copy strings through CopyText. The grid functions go in order: ZVGenerateGridedRect
 * sizes the grid and moves the centre into it, and ZVSetBtnPositionInGridedRect then places the
 * buttons against that grid and centre.
 */
#include "ZVSkinSetting.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/limits/JXSkinGeometryLimits.h"
#include "ui/skin/ini/CIniparse.h"

namespace {

constexpr int kMaxCustomButtons = kZVSkinButtonSlots - kZVSkinFixedButtons;  // 252

// Zeroes a record in place (it is large: no temporary copy on the stack).
void Clear(ZVSkinSetting* setting) { std::memset(static_cast<void*>(setting), 0, sizeof *setting); }

// Copies `text` into a text field: at most 255 bytes, cut before a
// character that would not fit whole, NUL-terminated.
void CopyText(char (&field)[kZVSkinTextSize], const std::string& text) {
  size_t n = std::min(text.size(), static_cast<size_t>(kZVSkinTextSize - 1));
  // Example: a 300-byte text whose 3-byte character spans bytes 254 to 256 starts at n = 255. Byte
  // 255 is a continuation byte (10xxxxxx), so n steps back to 254, the lead byte, and 254 bytes
  // are copied without the partial character. The step-back runs only when the text was cut.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

ZVSkinColor Color(int red, int green, int blue, float scale) {
  // Each channel is divided by `scale`: 255 gives 0 to 1 (red 255 becomes 1.0), while 1 keeps the
  // 0 to 255 range of the transparent colour.
  return {static_cast<float>(red) / scale, static_cast<float>(green) / scale, static_cast<float>(blue) / scale};
}

void ReadColor(const CMacIniParse& ini, const char* section, const char* key, ZVSkinColor* color) {
  int r = 0, g = 0, b = 0;
  ini.GetHex_RGB(section, key, r, g, b);
  *color = Color(r, g, b, 255.0f);
}

void ReadText(const CMacIniParse& ini, const char* section, const char* key, char (&field)[kZVSkinTextSize],
              bool keepComments = false) {
  std::string text;
  ini.GetValue(section, key, text, kZVSkinTextSize - 1, keepComments);
  CopyText(field, text);
}

void ReadSeparator(const CMacIniParse& ini, const char* section, const char* key, char* use, ZVSkinColor* color,
                   float* left, float* right) {
  int r = 0, g = 0, b = 0, l = 0, rr = 0;
  // A key the parser cannot read as a colour plus two integers turns the separator off and zeroes
  // its colour and insets.
  if (ini.Get_RGB_and_2Int(section, key, r, g, b, l, rr)) {
    *use = 1;
    *color = Color(r, g, b, 255.0f);
    *left = static_cast<float>(l);
    *right = static_cast<float>(rr);
  } else {
    *use = 0;
    *color = {};
    *left = *right = 0;
  }
}

// The ten alignment integers: top, bottom, left, right margins, the
// vertical style as the sum of the 5th and 6th, the horizontal style as the
// sum of the 7th and 8th, the cell (1 when outside 1 to 9) and the area.
void ReadAlign(const CMacIniParse& ini, const char* section, const char* key, ZVSkinButton* button) {
  int v[10] = {};
  // A missing or unreadable key leaves both alignments zeroed (style 0, centred) and puts the
  // button in cell 1 of the whole window.
  if (!ini.Get10_Int(section, key, v)) {
    button->m_vAlign = {};
    button->m_hAlign = {};
    button->m_base = {0, 1};
    return;
  }
  button->m_vAlign.m_margin1 = static_cast<float>(v[0]);
  button->m_vAlign.m_margin2 = static_cast<float>(v[1]);
  button->m_hAlign.m_margin1 = static_cast<float>(v[2]);
  button->m_hAlign.m_margin2 = static_cast<float>(v[3]);
  // Example: 5th and 6th values of 1 and 1 give vertical style 2 (bottom).
  button->m_vAlign.m_style = static_cast<unsigned int>(v[4]) + static_cast<unsigned int>(v[5]);
  button->m_hAlign.m_style = static_cast<unsigned int>(v[6]) + static_cast<unsigned int>(v[7]);
  button->m_base.m_direction = v[8] >= 1 && v[8] <= 9 ? v[8] : 1;
  button->m_base.m_subWindow = v[9];
}

// One of the four fixed buttons: B + name + "_display", B + name (normal and
// disabled pictures), name + "_down" (pressed, when `pressed`), B + name +
// "_align".
void ReadFixedButton(const CMacIniParse& ini, const char* section, const char* b, const char* name, bool pressed,
                     ZVSkinButton* button) {
  char key[128];
  char full[128];
  std::snprintf(full, sizeof full, "%s_display", name);
  int display = 0;
  // With `b` null, zvStrcat returns `full` itself, so the first scheme reads "pageup_display" and
  // the second "cand_pageup_display".
  ini.GetInt(section, zvStrcat(key, sizeof key, b, full), display);
  button->m_display = display != 0 ? 1 : 0;
  // A hidden button returns here with its pictures and alignment as readShemeH cleared them.
  if (!button->m_display) return;
  std::string normal, inactive;
  ini.Get2_Value(section, zvStrcat(key, sizeof key, b, name), normal, kZVSkinTextSize - 1, inactive,
                 kZVSkinTextSize - 1);
  CopyText(button->m_pic, normal);
  CopyText(button->m_inactivePic, inactive);
  if (pressed) {
    std::snprintf(full, sizeof full, "%s_down", name);
    ReadText(ini, section, full, button->m_doPic, true);
  }
  std::snprintf(full, sizeof full, "%s_align", name);
  ReadAlign(ini, section, zvStrcat(key, sizeof key, b, full), button);
}

}  // namespace

const char* zvStrcat(char* buffer, size_t size, const char* prefix, const char* name) {
  // A null prefix leaves `buffer` untouched. Otherwise snprintf cuts the joined key to fit `size`
  // bytes, NUL included.
  if (prefix == nullptr) return name;
  std::snprintf(buffer, size, "%s%s", prefix, name);
  return buffer;
}

void readGeneral(const CMacIniParse& ini, ZVSkinSetting* setting) {
  std::string id;
  ini.GetValue("General", "skin_id", id, kZVSkinTextSize - 1);
  // A missing or empty skin_id becomes "m0", so the identifier is never empty after a read.
  CopyText(setting->m_skinid, id.empty() ? std::string("m0") : id);
}

void readDisplay(const CMacIniParse& ini, ZVSkinDisplay* display) {
  // A size that is there is held to the sizes a candidate window can show
  // (one of 5000 points once cost 328 MB of arrow images); none stays 0.
  int size = 0;
  if (ini.GetInt("Display", "font_size", size)) size = jxlimits::ClampFontSize(size);
  display->m_fontSize = static_cast<unsigned int>(size);
  ReadText(ini, "Display", "font_ch", display->m_chFontName);
  ReadText(ini, "Display", "font_en", display->m_enFontName);
  ReadColor(ini, "Display", "pinyin_color", &display->m_pyColor);
  ReadColor(ini, "Display", "zhongwen_color", &display->m_candColor);
  ReadColor(ini, "Display", "zhongwen_first_color", &display->m_candFirstColor);
}

void readShemeH(const CMacIniParse& ini, ZVSkinSchemeH1* scheme, int which) {
  const char* section = which == 2 ? "Scheme_H2" : "Scheme_H1";
  // Scheme 1 uses null prefixes and bare keys ("pic", "pageup"). Scheme 2 prefixes picture and
  // layout keys with "zhongwen_" and button keys with "cand_".
  const char* p = which == 2 ? "zhongwen_" : nullptr;  // the picture and the layouts
  const char* b = which == 2 ? "cand_" : nullptr;      // the buttons
  char key[128];

  ReadText(ini, section, zvStrcat(key, sizeof key, p, "pic"), scheme->m_pic);
  int style = 0, a = 0, c = 0;
  ini.Get3_Int(section, zvStrcat(key, sizeof key, p, "layout_horizontal"), style, a, c);
  scheme->m_hLayout = {static_cast<unsigned int>(style), static_cast<float>(a), static_cast<float>(c)};
  ini.Get3_Int(section, zvStrcat(key, sizeof key, p, "layout_vertical"), style, a, c);
  scheme->m_vLayout = {static_cast<unsigned int>(style), static_cast<float>(a), static_cast<float>(c)};

  int m[4] = {};
  // The margin keys take no prefix, so both schemes read "pinyin_marge" and "zhongwen_marge" from
  // their own section.
  ini.Get4_Int(section, "pinyin_marge", m[0], m[1], m[2], m[3]);
  scheme->m_pyMargin = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                        static_cast<float>(m[3])};
  ini.Get4_Int(section, "zhongwen_marge", m[0], m[1], m[2], m[3]);
  scheme->m_candMargin = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                          static_cast<float>(m[3])};

  ReadSeparator(ini, section, "separator", &scheme->m_useSeparator, &scheme->m_separatorColor, &scheme->m_separatorLeft,
                &scheme->m_separatorRight);
  ReadSeparator(ini, section, "separator2", &scheme->m_useSeparator2, &scheme->m_separatorColor2,
                &scheme->m_separatorLeft2, &scheme->m_separatorRight2);

  int enable = 0;
  ini.GetInt(section, "transparent_color_enable", enable);
  scheme->m_useTransparent = enable != 0 ? 1 : 0;
  scheme->m_transparentColor = {};
  if (scheme->m_useTransparent) {
    int r = 0, g = 0, bl = 0;
    ini.GetHex_RGB(section, "transparent_color", r, g, bl);
    scheme->m_transparentColor = Color(r, g, bl, 1.0f);
  }

  int x = 0, y = 0;
  scheme->m_anchor = {};
  if (ini.Get2_Int(section, "anchor", x, y)) scheme->m_anchor = {static_cast<float>(x), static_cast<float>(y)};

  // Every slot is reset before reading, so hidden buttons and slots past the custom count carry
  // nothing from the record's earlier content.
  for (ZVSkinButton& button : scheme->m_buttons) button = ZVSkinButton{};
  ReadFixedButton(ini, section, b, "pageup", true, &scheme->m_buttons[0]);
  ReadFixedButton(ini, section, b, "pagedown", true, &scheme->m_buttons[1]);
  ReadFixedButton(ini, section, b, "passport", true, &scheme->m_buttons[2]);
  ReadFixedButton(ini, section, b, "menu", false, &scheme->m_buttons[3]);

  // Custom buttons: a count outside 0 to 252 is clamped into it, so the
  // buttons always fit the slots.
  int custom = 0;
  ini.GetInt(section, zvStrcat(key, sizeof key, b, "custom_cnt"), custom);
  // Example: custom_cnt 300 gives 252 and a total of 256; -3 gives 0 and a total of 4.
  custom = std::clamp(custom, 0, kMaxCustomButtons);
  scheme->m_totalBtnCount = static_cast<unsigned int>(kZVSkinFixedButtons + custom);
  for (int i = 0; i < custom; ++i) {
    ZVSkinButton& button = scheme->m_buttons[kZVSkinFixedButtons + i];
    char name[64];
    // Custom keys count from 0: the button in slot 4 reads "custom0_display".
    std::snprintf(name, sizeof name, "custom%d_display", i);
    int display = 0;
    ini.GetInt(section, zvStrcat(key, sizeof key, b, name), display);
    button.m_display = display != 0 ? 1 : 0;
    // Shown custom buttons read only a normal picture and an alignment; their other pictures stay
    // empty.
    if (!button.m_display) continue;
    std::snprintf(name, sizeof name, "custom%d", i);
    ReadText(ini, section, zvStrcat(key, sizeof key, b, name), button.m_pic);
    std::snprintf(name, sizeof name, "custom%d_align", i);
    ReadAlign(ini, section, zvStrcat(key, sizeof key, b, name), &button);
  }
}

void readShemeH1(const CMacIniParse& ini, ZVSkinSchemeH1* scheme) { readShemeH(ini, scheme, 1); }

void readShemeH2(const CMacIniParse& ini, ZVSkinSchemeH2* scheme) { readShemeH(ini, &scheme->candSkinScheme, 2); }

void ZVDefaultSkinSetting(ZVSkinSetting* setting) {
  // Zeroing first leaves the second scheme, the skin id, the font names and every button (all
  // hidden) empty; only the display and the first scheme get values.
  Clear(setting);
  ZVSkinDisplay& d = setting->m_display;
  d.m_fontSize = 16;
  d.m_pyColor = Color(5, 98, 185, 255.0f);
  d.m_candColor = Color(0, 130, 229, 255.0f);
  d.m_candFirstColor = {1, 0, 0};
  ZVSkinSchemeH1& h1 = setting->m_schemeH1;
  h1.m_hLayout = {1, 3, 32};
  h1.m_vLayout = {0, 33, 11};
  h1.m_pyMargin = {4, 4, 10, 30};
  h1.m_candMargin = {6, 7, 10, 8};
  h1.m_useSeparator = 1;
  h1.m_separatorColor = Color(183, 183, 183, 255.0f);
  h1.m_separatorLeft = h1.m_separatorRight = 1;
  h1.m_useSeparator2 = 1;
  h1.m_separatorColor2 = Color(235, 235, 235, 255.0f);
  h1.m_separatorLeft2 = h1.m_separatorRight2 = 1;
  h1.m_totalBtnCount = kZVSkinFixedButtons;
}

std::string ZVFindSkinIni(const std::string& folder) {
  static constexpr char kName[] = "skin.ini";
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened reports no file, the same as a folder without one.
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    // An exact "skin.ini" wins at once and ends the scan.
    if (std::strcmp(entry->d_name, kName) == 0) {
      found = kName;
      break;
    }
    // Otherwise the first other spelling in readdir's order is kept, since later matches find
    // `found` no longer empty. Example: "SKIN.INI" listed before "Skin.ini" gives "SKIN.INI",
    // unless "skin.ini" itself appears.
    if (found.empty() && ::strcasecmp(entry->d_name, kName) == 0) found = entry->d_name;
  }
  ::closedir(dir);
  return found;
}

ZVSkinSetting ZVReadSkinSettingAtPath(const std::string& folder) {
  ZVSkinSetting setting;
  // The defaults are filled first, so each early return and the allocation-failure path yield a
  // usable record.
  ZVDefaultSkinSetting(&setting);
  if (folder.empty()) return setting;
  try {
    const std::string name = ZVFindSkinIni(folder);
    CMacIniParse ini;
    if (name.empty() || !ini.Init((folder + "/" + name).c_str())) return setting;
    // Once the file opens, the record is zeroed rather than left at the defaults, so a key the
    // file lacks reads as zero (no font_size gives font size 0).
    Clear(&setting);
    readGeneral(ini, &setting);
    readDisplay(ini, &setting.m_display);
    readShemeH1(ini, &setting.m_schemeH1);
    readShemeH2(ini, &setting.m_schemeH2);
  } catch (const std::bad_alloc&) {
    ZVDefaultSkinSetting(&setting);
  }
  return setting;
}

void ZVZoomSkinSetting(const ZVSkinSetting* source, float factor, ZVSkinSetting* dest) {
  // The check lets `source` and `dest` be the same record, which is then scaled in place.
  if (dest != source) *dest = *source;
  ZVSkinSchemeH1& s = dest->m_schemeH1;
  for (ZVSkinLayout* l : {&s.m_hLayout, &s.m_vLayout}) {
    l->m_loc1 *= factor;
    l->m_loc2 *= factor;
  }
  for (ZVSkinMargin* m : {&s.m_pyMargin, &s.m_candMargin}) {
    m->m_top *= factor;
    m->m_bottom *= factor;
    m->m_left *= factor;
    m->m_right *= factor;
  }
  s.m_anchor.x *= factor;
  s.m_anchor.y *= factor;
  s.m_separatorLeft *= factor;
  s.m_separatorRight *= factor;
  s.m_separatorLeft2 *= factor;
  s.m_separatorRight2 *= factor;
  // The cap keeps the loop inside the 256-slot button array whatever m_totalBtnCount holds.
  const unsigned int count = std::min(s.m_totalBtnCount, static_cast<unsigned int>(kZVSkinButtonSlots));
  for (unsigned int i = 0; i < count; ++i) {
    for (ZVSkinAlign* a : {&s.m_buttons[i].m_hAlign, &s.m_buttons[i].m_vAlign}) {
      a->m_margin1 *= factor;
      a->m_margin2 *= factor;
    }
  }
}

namespace {

enum class Band { Low, Middle, High };

// The column of a cell: left (1, 4, 7), middle (2, 5, 8), right (any other).
Band Column(int cell) {
  // A cell outside 1 to 9 lands in the right column and, by Row, in the bottom row, the same as
  // cell 9.
  if (cell == 1 || cell == 4 || cell == 7) return Band::Low;
  if (cell == 2 || cell == 5 || cell == 8) return Band::Middle;
  return Band::High;
}

// The row of a cell: top (1, 2, 3), middle (4, 5, 6), bottom (any other).
Band Row(int cell) {
  // Coordinates grow upwards, so the top row (1 to 3) is the High band.
  if (cell >= 1 && cell <= 3) return Band::High;
  if (cell >= 4 && cell <= 6) return Band::Middle;
  return Band::Low;
}

double OuterWidth(const ZVSkinButton& b, const ZVSkinRect& r) {
  return b.m_hAlign.m_margin1 + r.width + b.m_hAlign.m_margin2;
}
double OuterHeight(const ZVSkinButton& b, const ZVSkinRect& r) {
  return b.m_vAlign.m_margin1 + r.height + b.m_vAlign.m_margin2;
}

}  // namespace

ZVSkinRect ZVGenerateGridedRect(ZVSkinRect* centre, int subWindow, const ZVSkinRect* btnRects,
                                const ZVSkinButton* buttons, int count) {
  if (centre == nullptr) return {};
  // Each band keeps the largest outer size (size plus both alignment margins) of its buttons; a
  // band without buttons stays 0.
  double left = 0, middle = 0, right = 0, top = 0, centreRow = 0, bottom = 0;
  for (int i = 0; i < count; ++i) {
    const ZVSkinButton& b = buttons[i];
    if (!b.m_display || b.m_base.m_subWindow != subWindow) continue;
    const double e = OuterWidth(b, btnRects[i]), g = OuterHeight(b, btnRects[i]);
    double& column = Column(b.m_base.m_direction) == Band::Low      ? left
                     : Column(b.m_base.m_direction) == Band::Middle ? middle
                                                                    : right;
    column = std::max(column, e);
    double& row = Row(b.m_base.m_direction) == Band::High     ? top
                  : Row(b.m_base.m_direction) == Band::Middle ? centreRow
                                                              : bottom;
    row = std::max(row, g);
  }
  // The middle column and row are at least the centre's size, so buttons can widen the centre's
  // cell but never shrink it.
  middle = std::max(middle, centre->width);
  centreRow = std::max(centreRow, centre->height);
  *centre = {left, bottom, middle, centreRow};
  // Example: a 100 × 30 centre and one button in cell 3, 20 × 10 with horizontal margins of 2 and
  // vertical margins of 1 (outer 24 × 12). That gives right = 24 and top = 12. The centre becomes
  // (0, 0, 100, 30) and the grid (0, 0, 124, 42).
  return {0, 0, left + middle + right, bottom + centreRow + top};
}

void ZVSetBtnPositionInGridedRect(const ZVSkinRect& G, const ZVSkinRect& M, int subWindow, ZVSkinRect* btnRects,
                                  const ZVSkinButton* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    const ZVSkinButton& b = buttons[i];
    if (!b.m_display || b.m_base.m_subWindow != subWindow) continue;
    ZVSkinRect& r = btnRects[i];
    // x and y below are the lower-left corner of the outer box; the margins are added at the end.
    const double e = OuterWidth(b, r), g = OuterHeight(b, r);
    const unsigned int h = b.m_hAlign.m_style, v = b.m_vAlign.m_style;
    double x = 0, y = 0;
    switch (Column(b.m_base.m_direction)) {
      case Band::Low:
        // In the side columns, style 1 puts the outer box's left edge on the band's left boundary,
        // style 2 its right edge on the band's right boundary, and any other style centres it
        // between the grid edge and the centre edge.
        x = h == 1 ? G.x : h == 2 ? M.x - e : G.x + (M.x - G.x) / 2 - e / 2;
        break;
      case Band::Middle:
        // The middle column's style 1 starts at the centre's left edge, while style 2 and centring
        // use the whole grid's width.
        x = h == 1 ? M.x : h == 2 ? G.x + G.width - e : G.x + G.width / 2 - e / 2;
        break;
      case Band::High:
        x = h == 1 ? M.x + M.width : h == 2 ? G.x + G.width - e : ((G.x + G.width) + (M.x + M.width)) / 2 - e / 2;
        break;
    }
    switch (Row(b.m_base.m_direction)) {
      case Band::High:
        // Rows follow the same pattern, with style 1 against the band's top and style 2 against
        // its bottom; the middle row's band is the centre's own height.
        y = v == 1 ? G.y + G.height - g : v == 2 ? M.y + M.height : ((G.y + G.height) + (M.y + M.height)) / 2 - g / 2;
        break;
      case Band::Middle:
        y = v == 1 ? M.y + M.height - g : v == 2 ? M.y : M.y + M.height / 2 - g / 2;
        break;
      case Band::Low:
        y = v == 1 ? M.y - g : v == 2 ? G.y : G.y + (M.y - G.y) / 2 - g / 2;
        break;
    }
    // The left margin and, with coordinates growing upwards, the bottom margin move the button
    // inside its outer box. Example, from the grid above with both styles 1: x = 100 and y = 42 −
    // 12 = 30, so the button sits at (102, 31). Its top at 41 leaves the 1-point top margin below
    // the grid's top at 42.
    r.x = x + b.m_hAlign.m_margin1;
    r.y = y + b.m_vAlign.m_margin2;
  }
}
