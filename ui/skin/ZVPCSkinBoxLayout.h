// The box arithmetic of a PC-protocol skin's candidate window: from the
// sizes of the pinyin text, the candidate text, the background picture and
// the buttons, where every area, button and the separator line go. The
// pinyin line (two-line look only) and the candidate line each get their
// margins and their button grid, the two stack with the separator strip
// between them inside the whole window's grid, and the window is at least
// as wide and as high as the background picture. Shared by every view that
// draws PC skins. Plain C++; coordinates grow upwards.
#pragma once

#include "ZVSkinSetting.h"

#include <functional>

struct ZVPCSkinBoxInput {
  bool singleLine = false;                      // the single-line look
  const ZVSkinSchemeH1* scheme = nullptr;       // the look's scheme
  const ZVSkinSchemeH1* firstScheme = nullptr;  // pinyin margins, separator insets
  ZVSkinRect pinyinLayout;                      // the pinyin text (two-line look)
  int candidateCount = 0;                       // on the current page
  ZVSkinRect candiLayout;                       // the candidate text with its shadow room
  double shadowLeft = 0, shadowRight = 0, shadowTop = 0, shadowBottom = 0;
  double bgWidth = 0;        // the background picture
  double bgFrameHeight = 0;  // its first frame; 0 without
  // Each slot's button size (only the width and height are read).
  ZVSkinRect btnSizes[kZVSkinButtonSlots];
};

struct ZVPCSkinBoxes {
  ZVSkinRect rawPyRect, rawCandRect, rawWholeRect;
  ZVSkinRect marginedPyRect, marginedSepLineRect, marginedCandRect;
  ZVSkinRect gridedPyRect, gridedCandRect, gridedWholeRect;
  ZVSkinRect btnRects[kZVSkinButtonSlots];
  // The separator line's ends.
  ZVSkinPoint sepFrom, sepTo;
};

// Lays the boxes out; returns the whole grid (the window, at (0, 0)).
// Hidden page buttons (drawn arrows) sit on the candidate line right of the
// candidates, and the candidate area takes them in when page up is hidden.
ZVSkinRect ZVPCSkinLayoutBoxes(const ZVPCSkinBoxInput& input, ZVPCSkinBoxes* out);

// Whether the single-line look applies: single-line mode, and a second
// scheme picture name longer than 3 bytes that `existsInSkin` finds.
bool ZVPCSkinUsesSingleLine(bool singleLineMode, const ZVSkinSetting& skin,
                            const std::function<bool(const char*)>& existsInSkin);

// The fixed centre of a picture of `width` × `height` stretched by
// `scheme`'s insets: rounded, an inset outside the picture dropped, two
// insets wider than the picture shrunk to fit.
ZVSkinRect ZVPCSkinStretchCenter(const ZVSkinSchemeH1& scheme, int width, int height);

// The width of a drawn page arrow for `fontSize`.
int ZVPCSkinArrowWidth(unsigned int fontSize);
