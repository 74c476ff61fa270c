/*
 * Lays out a PC skin's candidate window from measured content sizes. It builds base rectangles for
 * the pinyin and candidate lines, margins around each, button grids from ZVGenerateGridedRect, and
 * then a whole-window grid. Height gained at each stage is passed into the candidate line,
 * positions are made absolute from the outside in, and ZVSetBtnPositionInGridedRect places the
 * buttons. Results go into *out, which is reset first. The other helpers decide single-line mode,
 * clamp stretch insets and size the page arrows.
 */
#include "ZVPCSkinBoxLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool shown(const ZVSkinSchemeH1& scheme, int slot) { return scheme.m_buttons[slot].m_display != 0; }

}  // namespace

ZVSkinRect ZVPCSkinLayoutBoxes(const ZVPCSkinBoxInput& in, ZVPCSkinBoxes* out) {
  *out = ZVPCSkinBoxes();
  // With no scheme, *out stays reset and the result is an empty rect.
  if (in.scheme == nullptr) return {};
  const ZVSkinSchemeH1& scheme = *in.scheme;
  // Pinyin margins and separator insets come from firstScheme when it is given, and otherwise from
  // the scheme itself.
  const ZVSkinSchemeH1& first = in.firstScheme != nullptr ? *in.firstScheme : scheme;
  // Clamped so that a skin's button count never indexes past the slot array.
  const int count = static_cast<int>(std::min<unsigned int>(scheme.m_totalBtnCount, kZVSkinButtonSlots));
  ZVPCSkinBoxes& b = *out;
  ZVSkinRect* btn = b.btnRects;

  // Base rectangles.
  if (!in.singleLine) {
    b.rawPyRect = in.pinyinLayout;
    // Only two-line mode gets a pinyin rect and a separator 1 high. In single-line mode both stay
    // zeroed.
    b.marginedSepLineRect = {0, 0, 1, 1};
  }
  if (in.candidateCount > 0) {
    // The shadow insets are trimmed from the candidate layout. y counts from the bottom here, as
    // each raw y is later set from a bottom margin.
    b.rawCandRect = {in.candiLayout.x + in.shadowLeft, in.candiLayout.y + in.shadowBottom,
                     in.candiLayout.width - in.shadowLeft - in.shadowRight,
                     in.candiLayout.height - in.shadowTop - in.shadowBottom};
    // A hidden page button's x counts from the candidate text's left edge
    // (the text moves to its place later, the arrows with it).
    btn[0] = {0, 0, in.btnSizes[0].width, in.btnSizes[0].height};
    if (!shown(scheme, 0)) btn[0].x = b.rawCandRect.width;
    btn[1] = {0, 0, in.btnSizes[1].width, in.btnSizes[1].height};
    // Worked example: text width 100 and both page buttons 8 wide and hidden put the first button
    // at x 100 and the second at 108. The text then widens to 116.
    if (!shown(scheme, 1)) btn[1].x = btn[0].x + btn[0].width;
    if (!shown(scheme, 0)) {
      b.rawCandRect.width = std::max(b.rawCandRect.width, btn[1].x + btn[1].width);
      b.rawCandRect.height = std::max(b.rawCandRect.height, btn[1].height);
    }
  }
  // Other slots get a size only when shown. Hidden slots keep the zeroed rect.
  for (int slot = 2; slot < count; ++slot)
    if (shown(scheme, slot)) btn[slot] = {0, 0, in.btnSizes[slot].width, in.btnSizes[slot].height};

  // The pinyin line's grid.
  if (!in.singleLine) {
    const ZVSkinMargin& m = first.m_pyMargin;
    b.marginedPyRect = {0, 0, m.m_left + b.rawPyRect.width + m.m_right, m.m_bottom + b.rawPyRect.height + m.m_top};
    b.rawPyRect.x = m.m_left;
    b.rawPyRect.y = m.m_bottom;
    // Grid kind 1 is for the pinyin line, 2 for the candidate line and 0 for the window. The call
    // may enlarge the margined rect in place.
    b.gridedPyRect = ZVGenerateGridedRect(&b.marginedPyRect, 1, btn, scheme.m_buttons, count);
  }

  // The candidate line's grid.
  {
    const ZVSkinMargin& m = scheme.m_candMargin;
    b.marginedCandRect = {0, 0, m.m_left + b.rawCandRect.width + m.m_right,
                          m.m_bottom + b.rawCandRect.height + m.m_top};
    b.rawCandRect.x = m.m_left;
    b.rawCandRect.y = m.m_bottom;
    const double before = b.marginedCandRect.height;
    b.gridedCandRect = ZVGenerateGridedRect(&b.marginedCandRect, 2, btn, scheme.m_buttons, count);
    // Extra height from the grid goes below the text: raw y rises by the gain, so the text keeps
    // its place under the top margin.
    if (b.marginedCandRect.height > before) b.rawCandRect.y += b.marginedCandRect.height - before;
  }

  // The whole window's grid.
  const double width = std::max({in.bgWidth, b.gridedPyRect.width, b.gridedCandRect.width});
  b.gridedPyRect.width = b.gridedCandRect.width = b.marginedSepLineRect.width = width;
  b.rawWholeRect = {0, 0, width, b.gridedCandRect.height + b.marginedSepLineRect.height + b.gridedPyRect.height};
  {
    const double before = b.rawWholeRect.height;
    b.gridedWholeRect = ZVGenerateGridedRect(&b.rawWholeRect, 0, btn, scheme.m_buttons, count);
    const double taller = b.rawWholeRect.height - before;
    // Height added by the window grid goes to the candidate line, lifting its text.
    if (taller > 0) {
      b.rawCandRect.y += taller;
      b.marginedCandRect.height += taller;
      b.gridedCandRect.height += taller;
    }
  }
  b.gridedCandRect.y = 0;
  b.marginedSepLineRect.y = b.gridedCandRect.height;
  b.gridedPyRect.y = b.marginedSepLineRect.y + b.marginedSepLineRect.height;
  // A background frame taller than the grid passes the difference to the candidate line and moves
  // everything above it. For example, frame 60 and grid 50 add 10 to the candidate heights and to
  // the separator and pinyin y.
  if (in.bgFrameHeight > b.gridedWholeRect.height) {
    const double d = in.bgFrameHeight - b.gridedWholeRect.height;
    b.gridedWholeRect.height += d;
    b.rawWholeRect.height += d;
    b.gridedCandRect.height += d;
    b.marginedCandRect.height += d;
    b.rawCandRect.y += d;
    b.marginedSepLineRect.y += d;
    b.gridedPyRect.y += d;
  }

  // Absolute positions.
  b.gridedWholeRect.x = b.gridedWholeRect.y = 0;
  // Positions become absolute from here. Each inner rect adds its container's offset, outer rects
  // first so the sums chain.
  b.gridedCandRect.x = b.marginedSepLineRect.x = b.gridedPyRect.x = b.rawWholeRect.x;
  b.marginedPyRect.x += b.gridedPyRect.x;
  b.marginedPyRect.y += b.gridedPyRect.y;
  b.marginedCandRect.x += b.gridedCandRect.x;
  b.marginedCandRect.y += b.gridedCandRect.y;
  b.rawPyRect.x += b.marginedPyRect.x;
  b.rawPyRect.y += b.marginedPyRect.y;
  b.rawCandRect.x += b.marginedCandRect.x;
  b.rawCandRect.y += b.marginedCandRect.y;

  // The buttons.
  ZVSetBtnPositionInGridedRect(b.gridedPyRect, b.marginedPyRect, 1, btn, scheme.m_buttons, count);
  ZVSetBtnPositionInGridedRect(b.gridedCandRect, b.marginedCandRect, 2, btn, scheme.m_buttons, count);
  ZVSetBtnPositionInGridedRect(b.gridedWholeRect, b.rawWholeRect, 0, btn, scheme.m_buttons, count);
  // Hidden page buttons were placed relative to the text, and now they move to its final x and y.
  for (int slot = 0; slot < 2; ++slot) {
    if (shown(scheme, slot)) continue;
    btn[slot].x += b.rawCandRect.x;
    btn[slot].y = b.rawCandRect.y;
  }

  // The separator, on the middle of a pixel row.
  const ZVSkinRect& sep = b.marginedSepLineRect;
  // floor plus 0.5 puts a one-pixel line on the middle of a pixel row; for example, y 23.7 becomes
  // 23.5.
  const double y = std::floor(sep.y) + 0.5;
  // Each end is the separator inset from its side, rounded to a whole point.
  b.sepFrom = {static_cast<float>(std::round(sep.x + first.m_separatorLeft)), static_cast<float>(y)};
  b.sepTo = {static_cast<float>(std::round(sep.x + sep.width - first.m_separatorRight)), static_cast<float>(y)};
  return b.gridedWholeRect;
}

bool ZVPCSkinUsesSingleLine(bool singleLineMode, const ZVSkinSetting& skin,
                            const std::function<bool(const char*)>& existsInSkin) {
  // Single-line use needs the mode on and a picture name longer than three characters, read up to
  // kZVSkinTextSize. It also needs a checker that finds the name in the skin; without a checker
  // the answer is false.
  if (!singleLineMode) return false;
  const char* pic = skin.m_schemeH2.candSkinScheme.m_pic;
  if (strnlen(pic, kZVSkinTextSize) <= 3) return false;
  return existsInSkin && existsInSkin(pic);
}

ZVSkinRect ZVPCSkinStretchCenter(const ZVSkinSchemeH1& scheme, int width, int height) {
  // Each inset is rounded, and one below zero or beyond its side becomes 0.
  auto inset = [](float v, int limit) {
    const long r = std::lround(v);
    return (r < 0 || r > limit) ? 0L : r;
  };
  long l = inset(scheme.m_hLayout.m_loc1, width), r = inset(scheme.m_hLayout.m_loc2, width);
  long t = inset(scheme.m_vLayout.m_loc1, height), bt = inset(scheme.m_vLayout.m_loc2, height);
  // When two valid insets overrun the side, each becomes the side minus the other. For example,
  // width 10 with l 7 and r 6 gives l 4 and r 3.
  if (l + r > width) {
    const long oldL = l;
    l = width - r;
    r = width - oldL;
  }
  if (t + bt > height) {
    const long oldT = t;
    t = height - bt;
    bt = height - oldT;
  }
  // The rect's y is the bottom inset, because the rect counts from the bottom.
  return {double(l), double(bt), double(width - l - r), double(height - bt - t)};
}

// Three quarters of the font size, rounded up: size 13 gives ceil(9.75) = 10.
int ZVPCSkinArrowWidth(unsigned int fontSize) { return static_cast<int>(std::ceil(3.0 * fontSize * 0.25)); }
