/*
 * Shared steps for views built from a PC skin record, used by the PC layout engine and by views
 * that place the same parts themselves. ZVPCSkinColorsOf turns the record's colours into QColors
 * for the shown look, and ZVPCSkinApplyColors hands them to the parts. ZVPCSkinSetupButtons loads
 * each button slot's pictures and writes its size into btnSizes, which the box layout consumes.
 * After the boxes are computed, ZVPCSkinPlaceParts sets each part's geometry in a y-up view as
 * high as the whole grid. Custom buttons live in a caller-owned array: setup makes them on demand
 * through makeButton, and placing only touches those already made.
 */
#include "ZVPCSkinParts.h"

#include "ZVPCSkinLayoutEngine.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"

#include <algorithm>
#include <cstring>

namespace {

QColor rgb(const ZVSkinColor& c) { return QColor::fromRgbF(c.m_red, c.m_green, c.m_blue, 1); }

// Marks a passport or menu slot to which the layout gave no box.
bool isZero(const ZVSkinRect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }

// A button with no pictures: hidden, or (for a custom slot) empty.
void clearButton(ZVAnimImageBtn* button) {
  button->setAnimationFrames(nullptr);
  button->setInactiveAniFramesAnimationFrames(nullptr);
  button->setOnPressAnimationFrames(nullptr);
}

}  // namespace

// strnlen stops at kZVSkinTextSize bytes, so a field that fills its array without a terminator is
// read to its end and no further.
QString ZVPCSkinText(const char* field) { return QString::fromUtf8(field, qsizetype(strnlen(field, kZVSkinTextSize))); }

bool ZVPCSkinNamed(const char* field) { return field != nullptr && field[0] != '\0'; }

ZVPCSkinColors ZVPCSkinColorsOf(const ZVSkinSetting& skin, bool singleLine) {
  const ZVSkinDisplay& d = skin.m_display;
  ZVPCSkinColors c;
  c.candidate = rgb(d.m_candColor);
  c.firstCandidate = rgb(d.m_candFirstColor);
  c.pinyin = rgb(d.m_pyColor);
  c.pageUpDown = c.candidate;
  c.pageUpDownDisabled = c.candidate;
  // 97/255 is about 0.38, so an inactive page arrow is the candidate colour at 38 % opacity.
  c.pageUpDownDisabled.setAlphaF(97 / 255.0f);
  const ZVSkinSchemeH1& first = skin.m_schemeH1;
  // In the single-line look, or when the first scheme asks for no separator, both separator
  // colours stay default-constructed.
  if (!singleLine && first.m_useSeparator) {
    c.sepLine = rgb(first.m_separatorColor);
    c.secondSepLine = QColor::fromRgbF(235 / 255.0f, 236 / 255.0f, 236 / 255.0f, 1);
  }
  return c;
}

void ZVPCSkinApplyColors(const ZVPCSkinColors& colors, ZVAnimBackgroundView* bg, ZVPinyinTextView* pinyin,
                         ZVCandTextView* cands) {
  if (bg != nullptr) bg->setSepLineColor(colors.sepLine);
  if (pinyin != nullptr) pinyin->setTextColor(colors.pinyin);
  if (cands != nullptr) cands->setCandiColor(colors.candidate, colors.firstCandidate);
}

void ZVPCSkinSetupButtons(const ZVSkinSchemeH1& scheme, unsigned int totalBtnCount, unsigned int arrowSize,
                          const ZVPCSkinColors& colors, const ZVPCSkinFramesLoader& framesNamed,
                          const std::function<ZVAnimImageBtn*()>& makeButton, const ZVPCSkinParts& parts,
                          std::array<JXSize, kZVSkinButtonSlots>* btnSizes) {
  const ZVSkinButton* buttons = scheme.m_buttons;
  std::array<JXSize, kZVSkinButtonSlots>& sizes = *btnSizes;

  ZVAnimImageBtn* pages[2] = {parts.pageUp, parts.pageDown};
  for (int slot = 0; slot < 2; ++slot) {
    ZVAnimImageBtn* button = pages[slot];
    if (button == nullptr) continue;
    const ZVSkinButton& b = buttons[slot];
    if (b.m_display) {
      std::shared_ptr<AnimationFrames> normal = framesNamed(b.m_pic);
      button->setAnimationFrames(normal);
      // An unnamed inactive picture falls back to the normal one, so an inactive page button still
      // shows.
      button->setInactiveAniFramesAnimationFrames(ZVPCSkinNamed(b.m_inactivePic) ? framesNamed(b.m_inactivePic)
                                                                                 : normal);
      button->setOnPressAnimationFrames(ZVPCSkinNamed(b.m_doPic) ? framesNamed(b.m_doPic) : nullptr);
    } else {
      // Drawn arrows, in the page colour and in the disabled colour.
      const bool up = slot == 0;
      button->setAnimationFrames(AnimationFrames::animationFramesFromImage(
          ZVPCSkinLayoutEngine::arrowImage(up, arrowSize, colors.pageUpDown)));
      button->setInactiveAniFramesAnimationFrames(AnimationFrames::animationFramesFromImage(
          ZVPCSkinLayoutEngine::arrowImage(up, arrowSize, colors.pageUpDownDisabled)));
      button->setOnPressAnimationFrames(nullptr);
    }
    button->setHoverAnimationFrames(nullptr);
    // Slot 0 is page up and slot 1 page down. Their size comes from the largest image they now
    // hold, drawn arrows included.
    sizes[size_t(slot)] = button->maxImageSize();
  }

  if (ZVAnimImageBtn* passport = parts.passport) {
    const ZVSkinButton& b = buttons[2];
    if (b.m_display) {
      passport->setAnimationFrames(framesNamed(b.m_pic));
      passport->setInactiveAniFramesAnimationFrames(framesNamed(b.m_inactivePic));
      if (ZVPCSkinNamed(b.m_doPic)) passport->setOnPressAnimationFrames(framesNamed(b.m_doPic));
      passport->setHidden(false);
      sizes[2] = passport->maxImageSize();
    } else {
      passport->setHidden(true);
      clearButton(passport);
      // A hidden passport gets a zero size, so the box layout leaves no room for it.
      sizes[2] = {};
    }
  }

  if (ZVAnimImageBtn* menu = parts.sysMenu) {
    const ZVSkinButton& b = buttons[3];
    if (b.m_display) {
      menu->setAnimationFrames(framesNamed(b.m_pic));
      menu->setHidden(false);
      sizes[3] = menu->maxImageSize();
    } else {
      menu->setHidden(true);
      menu->setAnimationFrames(nullptr);
      sizes[3] = {};
    }
  }

  for (int slot = kZVSkinFixedButtons; slot < kZVSkinButtonSlots; ++slot) {
    ZVAnimImageBtn*& button = (*parts.custom)[size_t(slot)];
    // A custom slot shows only below the clamped count and when the record displays it. An
    // existing button for a slot that does not show is kept with no picture, for reuse on the next
    // build.
    if (unsigned(slot) < totalBtnCount && buttons[slot].m_display) {
      if (button == nullptr) button = makeButton();
      button->setAnimationFrames(framesNamed(buttons[slot].m_pic));
      sizes[size_t(slot)] = button->maxImageSize();
    } else {
      if (button != nullptr) button->setAnimationFrames(nullptr);
      sizes[size_t(slot)] = {};
    }
  }
}

void ZVPCSkinPlace(QWidget* w, const ZVSkinRect& r, double height) {
  // JXToQt turns the y-up box into Qt's top-down coordinates for a view `height` high.
  // toAlignedRect then takes the smallest whole-pixel rectangle that covers it.
  if (w != nullptr) w->setGeometry(JXToQt(JXRect{r.x, r.y, r.width, r.height}, height).toAlignedRect());
}

void ZVPCSkinPlaceParts(const ZVPCSkinBoxes& b, const ZVSkinSchemeH1& scheme, unsigned int totalBtnCount,
                        const ZVPCSkinParts& parts, bool hideEmptyCandidates, JXPoint* anchor) {
  const double h = b.gridedWholeRect.height;
  if (parts.bg != nullptr) {
    ZVPCSkinPlace(parts.bg, b.gridedWholeRect, h);
    parts.bg->showAnimations();
  }
  if (parts.pinyin != nullptr) {
    // The cursor location is updated before the pinyin line is placed.
    parts.pinyin->updateCursorLocation();
    ZVPCSkinPlace(parts.pinyin, b.rawPyRect, h);
  }
  if (ZVCandTextView* cands = parts.cands) {
    // A box with no positive width or no positive height counts as empty.
    const bool empty = !(b.rawCandRect.width > 0 && b.rawCandRect.height > 0);
    if (hideEmptyCandidates && empty) {
      cands->setHidden(true);
    } else {
      const _ZVPadding s = cands->shadowPadding();
      // The rows' widget grows by its shadow padding on every side. In y-up coordinates the bottom
      // padding lowers y. For example, box {10, 5, 100, 40} with paddings left 2, right 2, top 1,
      // bottom 3 becomes {8, 2, 104, 44}.
      ZVPCSkinPlace(cands,
                    {b.rawCandRect.x - s.left, b.rawCandRect.y - s.bottom, b.rawCandRect.width + s.left + s.right,
                     b.rawCandRect.height + s.top + s.bottom},
                    h);
      if (hideEmptyCandidates) cands->setHidden(false);
    }
  }
  for (auto [button, slot] : {std::pair{parts.passport, 2}, std::pair{parts.sysMenu, 3}}) {
    if (button == nullptr) continue;
    ZVPCSkinPlace(button, b.btnRects[slot], h);
    // Passport and menu are placed even on a zero box, but only a non-zero box starts their
    // animations.
    if (!isZero(b.btnRects[slot])) button->showAnimations();
  }
  for (int slot = kZVSkinFixedButtons; slot < kZVSkinButtonSlots && parts.custom != nullptr; ++slot) {
    ZVAnimImageBtn* button = (*parts.custom)[size_t(slot)];
    if (button == nullptr) continue;
    if (unsigned(slot) < totalBtnCount && scheme.m_buttons[slot].m_display) {
      ZVPCSkinPlace(button, b.btnRects[slot], h);
      button->showAnimations();
    } else {
      // A custom button that does not show is placed on an empty rectangle.
      ZVPCSkinPlace(button, {}, h);
    }
  }
  ZVAnimImageBtn* pages[2] = {parts.pageUp, parts.pageDown};
  for (int slot = 0; slot < 2; ++slot) {
    if (pages[slot] == nullptr) continue;
    ZVPCSkinPlace(pages[slot], b.btnRects[slot], h);
    pages[slot]->showAnimations();
  }
  // h - y - height is the distance from the view's top down to the candidate rows' top edge. For
  // example, h 60, y 10 and height 30 give 20. The anchor's y only ever decreases here, and the
  // pointer must not be null.
  anchor->y = std::min(anchor->y, h - b.rawCandRect.y - b.rawCandRect.height);
}
