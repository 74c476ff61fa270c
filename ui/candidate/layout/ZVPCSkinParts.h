// What a view built from a PC-protocol skin (a skin.ini record) does with
// its parts once the boxes are known, shared by the PC-skin layout engine
// and ZVCandidatesView2: the colours read from the record, the page,
// passport, menu and custom buttons loaded from the skin's pictures (drawn
// arrows for hidden page buttons), and every part placed on its box. The
// views keep what differs: where the pictures and the font come from and
// how the whole view takes its size. Main thread only.
#pragma once

#include "platform/draw/JXGeometry.h"
#include "ui/skin/ZVPCSkinBoxLayout.h"
#include "ui/skin/ZVSkinSetting.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class AnimationFrames;
class QWidget;
class ZVAnimBackgroundView;
class ZVAnimImageBtn;
class ZVCandTextView;
class ZVPinyinTextView;

// A text field of the record (not always zero-terminated) as a string.
QString ZVPCSkinText(const char* field);
// True when the field names something.
bool ZVPCSkinNamed(const char* field);

// The colours of the record in the look shown (the separators only in the
// two-line look, and only when its scheme asks for one).
struct ZVPCSkinColors {
  QColor candidate, firstCandidate, pinyin;
  QColor pageUpDown, pageUpDownDisabled;
  QColor sepLine, secondSepLine;
};
ZVPCSkinColors ZVPCSkinColorsOf(const ZVSkinSetting& skin, bool singleLine);
// Gives the colours to the background's separator, the pinyin line and the
// candidate rows; absent parts are passed over.
void ZVPCSkinApplyColors(const ZVPCSkinColors& colors, ZVAnimBackgroundView* bg, ZVPinyinTextView* pinyin,
                         ZVCandTextView* cands);

// The parts a PC skin places. The page buttons may be absent; the custom
// buttons are made on first use, with `makeButton`.
struct ZVPCSkinParts {
  ZVAnimBackgroundView* bg = nullptr;
  ZVPinyinTextView* pinyin = nullptr;
  ZVCandTextView* cands = nullptr;
  ZVAnimImageBtn* pageUp = nullptr;
  ZVAnimImageBtn* pageDown = nullptr;
  ZVAnimImageBtn* passport = nullptr;
  ZVAnimImageBtn* sysMenu = nullptr;
  std::array<ZVAnimImageBtn*, kZVSkinButtonSlots>* custom = nullptr;
};

using ZVPCSkinFramesLoader = std::function<std::shared_ptr<AnimationFrames>(const char* name)>;

// Loads the scheme's buttons into the parts: the skin's pictures, drawn page
// arrows `arrowSize` high in the page colours where the skin shows no page
// button, the passport and menu buttons hidden when the skin shows none,
// custom buttons up to `totalBtnCount`. Writes each button's size.
void ZVPCSkinSetupButtons(const ZVSkinSchemeH1& scheme, unsigned int totalBtnCount, unsigned int arrowSize,
                          const ZVPCSkinColors& colors, const ZVPCSkinFramesLoader& framesNamed,
                          const std::function<ZVAnimImageBtn*()>& makeButton, const ZVPCSkinParts& parts,
                          std::array<JXSize, kZVSkinButtonSlots>* btnSizes);

// Puts every part on its box of `boxes` (y up, in a view as high as the
// whole grid) and starts the shown buttons' animations; with
// `hideEmptyCandidates` the candidate rows are hidden when their box is
// empty. Lowers `anchor` to the candidate rows' top edge.
void ZVPCSkinPlaceParts(const ZVPCSkinBoxes& boxes, const ZVSkinSchemeH1& scheme, unsigned int totalBtnCount,
                        const ZVPCSkinParts& parts, bool hideEmptyCandidates, JXPoint* anchor);

// Sets a child's geometry from a box of a view `height` high (y up).
void ZVPCSkinPlace(QWidget* w, const ZVSkinRect& r, double height);
