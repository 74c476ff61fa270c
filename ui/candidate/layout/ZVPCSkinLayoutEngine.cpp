/*
 * Builds and lays out a candidate view from a PC-protocol skin record. setSkin drops the previous
 * skin's buttons and source, copies the record and calls initEverything. initEverything picks the
 * single- or two-line scheme, stretches that scheme's picture as the background, computes the
 * anchor, then loads fonts, colours and buttons. layoutEverything resets m_boxes and fills them
 * through layoutParts for the current page. updateView then places the parts on those boxes, so it
 * only shows what the last layout computed. m_scheme, m_btnSizes and m_boxes carry state from one
 * step to the next.
 */
#include "ZVPCSkinLayoutEngine.h"

#include "ZVPCSkinParts.h"
#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "platform/limits/JXSkinGeometryLimits.h"
#include "ui/anim/AnimationFrames.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/candidate/parts/ZVShadowView.h"
#include "ui/draw/ZVDrawingUtils.h"
#include "ui/draw/ZVFontFunctions.h"
#include "ui/draw/ZVImageFunctions.h"
#include "ui/skin/ZVPCSkinAnchor.h"
#include "ui/skin/ZVSkinLayoutSourceLoaderProtocol.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

ZVPCSkinLayoutEngine::ZVPCSkinLayoutEngine()
    : m_skin(std::make_unique<ZVSkinSetting>()),
      m_scheme(std::make_unique<ZVSkinSchemeH1>()),
      m_boxes(std::make_unique<ZVPCSkinBoxes>()) {}

ZVPCSkinLayoutEngine::~ZVPCSkinLayoutEngine() {
  // The view may be gone already when the engine dies with it; only the
  // engine's own state is dropped then.
  m_candiView = nullptr;
  releaseSkinResource();
}

void ZVPCSkinLayoutEngine::setSkin(const ZVSkinSetting& skin,
                                   std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader) {
  // This must come before the assignment below, because releaseSkinResource resets m_sourceLoader
  // and would otherwise drop the new source.
  releaseSkinResource();
  m_sourceLoader = std::move(sourceLoader);
  *m_skin = skin;
  // The result is ignored. Without a view, or without the scheme's picture, the engine keeps the
  // record but builds nothing.
  initEverything();
}

void ZVPCSkinLayoutEngine::setCurrentFont(const QFont& font) {
  m_currentFont = font;
  // The font is still kept without a view, so currentFont() stays right and loadFontsAndColors
  // applies it later.
  if (m_candiView == nullptr) return;
  if (m_candiView->pinyinView() != nullptr) m_candiView->pinyinView()->setFont(font);
  if (m_candiView->candisView() != nullptr) m_candiView->candisView()->setFont(font);
}

QImage ZVPCSkinLayoutEngine::arrowImage(bool pageUp, unsigned int fontSize, const QColor& color) {
  // The arrow is exactly fontSize high, with ZVPCSkinArrowWidth giving the width. A zero size, or
  // a zero width, gives a null image rather than a painter on an empty image.
  const int w = ZVPCSkinArrowWidth(fontSize), h = int(fontSize);
  if (w <= 0 || h <= 0) return {};
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  JXCanvas canvas(painter, h);
  const JXRect r{0, 0, double(w), double(h)};
  if (pageUp)
    ZVFillLeftArrowTriangle(canvas, r, color);
  else
    ZVFillRightArrowTriangle(canvas, r, color);
  return image;
}

ZVAnimImageBtn* ZVPCSkinLayoutEngine::createDefaultSubAnimBtn() {
  auto* button = new ZVAnimImageBtn;
  // The view takes ownership of the button. The engine keeps only the raw pointer, which
  // releaseSkinResource clears after the view removes its adorning views. Needs m_candiView to be
  // set; the callers only run after initEverything has checked it.
  m_candiView->addAdorningView(button);
  // Decorative buttons sit below the pinyin line, so the composition text is never covered.
  if (m_candiView->pinyinView() != nullptr) button->stackUnder(m_candiView->pinyinView());
  return button;
}

std::shared_ptr<AnimationFrames> ZVPCSkinLayoutEngine::framesNamed(const char* name) {
  // A null or empty name, or a missing source, answers null, so callers can pass unset record
  // fields unchecked.
  if (!ZVPCSkinNamed(name) || !m_sourceLoader) return nullptr;
  return m_sourceLoader->animationFramesByName(ZVPCSkinText(name));
}

bool ZVPCSkinLayoutEngine::initEverything() {
  if (m_candiView == nullptr) return false;
  ZVAnimBackgroundView* bg = m_candiView->bgView();
  if (bg == nullptr) return false;
  // The parts are raised in this order on every build, leaving the page buttons topmost.
  for (QWidget* w :
       {static_cast<QWidget*>(m_candiView->pinyinView()), static_cast<QWidget*>(m_candiView->candisView()),
        static_cast<QWidget*>(m_candiView->pageUpBtn()), static_cast<QWidget*>(m_candiView->pageDownBtn())})
    if (w != nullptr) m_candiView->addSubviewOnTop(w);

  auto exists = [this](const char* name) {
    // Without a source no file exists, which ZVPCSkinUsesSingleLine then sees for any name it asks
    // about.
    return m_sourceLoader && m_sourceLoader->fileExistInSkin(QString::fromUtf8(name));
  };
  m_displayMode = ZVPCSkinUsesSingleLine(m_singleLineMode, *m_skin, exists) ? 1 : 0;
  *m_scheme = m_displayMode == 1 ? m_skin->m_schemeH2.candSkinScheme : m_skin->m_schemeH1;
  // The record's count is clamped to the number of slots, so a larger count cannot index past
  // m_buttons in the button loops.
  m_totalBtnCount = std::min<unsigned int>(m_scheme->m_totalBtnCount, kZVSkinButtonSlots);

  std::shared_ptr<AnimationFrames> frames = framesNamed(m_scheme->m_pic);
  m_bgImgSize = frames ? frames->size() : JXSize{};
  // Without a picture the background is cleared, and the fonts, colours and buttons keep what the
  // last successful build set.
  if (!frames) {
    bg->setAnimationFrames(nullptr);
    return false;
  }
  const ZVSkinRect centre = ZVPCSkinStretchCenter(*m_scheme, int(m_bgImgSize.width), int(m_bgImgSize.height));
  frames->setScaleTpyeWithCenterRect({centre.x, centre.y, centre.width, centre.height},
                                     int(m_scheme->m_hLayout.m_style), int(m_scheme->m_vLayout.m_style));
  bg->setAnimationFrames(frames);

  // The anchor is read from the background's first frame, so it must follow setAnimationFrames.
  // Its x is stored negated.
  JXPoint anchor = ZVPCSkinAnchorPoint(*m_skin, *m_scheme, m_displayMode == 1, bg->firstFrame());
  anchor.x = -anchor.x;
  m_anchorPoint = anchor;

  loadFontsAndColors();
  setupButtons();
  return true;
}

void ZVPCSkinLayoutEngine::loadFontsAndColors() {
  const ZVSkinDisplay& d = m_skin->m_display;
  const QString matched = ZVFindMatchedFontName(ZVPCSkinText(d.m_chFontName));
  // The skin's size is held to kMaxScaledSkinFontSize. An unmatched font name falls back to the
  // system font at that size.
  const int fontSize = int(std::min<unsigned int>(d.m_fontSize, jxlimits::kMaxScaledSkinFontSize));
  m_skinFont = matched.isEmpty() ? JXSystemFont(fontSize) : JXFont(matched, fontSize);
  // The user's chosen font, if any, becomes the current font. m_skinFont always keeps the skin's
  // own font.
  setCurrentFont(m_candiView->userPreferedFont().value_or(m_skinFont));
  const ZVPCSkinColors colors = ZVPCSkinColorsOf(*m_skin, m_displayMode == 1);
  m_pageUpDownColor = colors.pageUpDown;
  m_pageUpDownDisabledColor = colors.pageUpDownDisabled;
  m_sepLineColor = colors.sepLine;
  m_secondSepLineColor = colors.secondSepLine;
  ZVPCSkinApplyColors(colors, m_candiView->bgView(), m_candiView->pinyinView(), m_candiView->candisView());
}

void ZVPCSkinLayoutEngine::setupButtons() {
  // The passport and menu buttons are made once and reused across rebuilds, until
  // releaseSkinResource forgets them.
  if (m_passportBtn == nullptr) m_passportBtn = createDefaultSubAnimBtn();
  if (m_sysMenuBtn == nullptr) m_sysMenuBtn = createDefaultSubAnimBtn();
  // Arrows are as high as the font, held to the largest font a skin has.
  const unsigned int fontSize = std::min<unsigned int>(m_skin->m_display.m_fontSize, jxlimits::kMaxScaledSkinFontSize);
  // This fills m_btnSizes, which layoutParts reads as the button sizes for the box arithmetic.
  ZVPCSkinSetupButtons(
      *m_scheme, m_totalBtnCount, fontSize, ZVPCSkinColorsOf(*m_skin, m_displayMode == 1),
      [this](const char* name) { return framesNamed(name); }, [this] { return createDefaultSubAnimBtn(); }, parts(),
      &m_btnSizes);
}

ZVPCSkinParts ZVPCSkinLayoutEngine::parts() {
  // The custom array is passed by pointer, so buttons made during setup land in m_customBtns and
  // are found again on the next build.
  return {m_candiView->bgView(),
          m_candiView->pinyinView(),
          m_candiView->candisView(),
          m_candiView->pageUpBtn(),
          m_candiView->pageDownBtn(),
          m_passportBtn,
          m_sysMenuBtn,
          &m_customBtns};
}

JXRect ZVPCSkinLayoutEngine::layoutEverything() {
  *m_boxes = ZVPCSkinBoxes();
  if (m_candiView == nullptr || m_candiView->candisView() == nullptr) return {};
  ZVCandTextView* cands = m_candiView->candisView();
  const bool laidOut = cands->updateCandidates();
  const bool single = m_displayMode == 1;
  // In the single-line look nothing shows unless the rows laid out. The two-line look goes on,
  // because its pinyin line can show alone.
  if (single && !laidOut) return {};
  ZVPinyinTextView* pinyin = m_candiView->pinyinView();
  if (!single && pinyin != nullptr) pinyin->updatePinyinText();
  const ZVSkinRect whole = layoutParts(single, *m_scheme, *m_skin, pinyin, cands, m_candiView->bgView(),
                                       m_bgImgSize.width, m_btnSizes, m_boxes.get());
  return {whole.x, whole.y, whole.width, whole.height};
}

ZVSkinRect ZVPCSkinLayoutEngine::layoutParts(bool singleLine, const ZVSkinSchemeH1& scheme, const ZVSkinSetting& skin,
                                             ZVPinyinTextView* pinyin, ZVCandTextView* cands, ZVAnimBackgroundView* bg,
                                             double bgWidth, const std::array<JXSize, kZVSkinButtonSlots>& btnSizes,
                                             ZVPCSkinBoxes* boxes) {
  auto in = std::make_unique<ZVPCSkinBoxInput>();
  in->singleLine = singleLine;
  in->scheme = &scheme;
  in->firstScheme = &skin.m_schemeH1;
  // The pinyin box stays at its default in the single-line look or without a pinyin view.
  if (!singleLine && pinyin != nullptr) {
    const JXRect p = pinyin->layoutRect();
    in->pinyinLayout = {p.x, p.y, p.width, p.height};
  }
  in->candidateCount = cands->currentPageCandidatesCount();
  // With no candidates on the page, candiLayout stays at its default rather than taking the rows'
  // stale layout.
  if (in->candidateCount > 0) {
    const JXRect c = cands->candiLayout();
    in->candiLayout = {c.x, c.y, c.width, c.height};
  }
  const _ZVPadding shadow = cands->shadowPadding();
  in->shadowLeft = shadow.left;
  in->shadowRight = shadow.right;
  in->shadowTop = shadow.top;
  in->shadowBottom = shadow.bottom;
  in->bgWidth = bgWidth;
  const QImage first = bg->firstFrame();
  // A background with no frame counts as 0 high.
  in->bgFrameHeight = first.isNull() ? 0 : JXImagePointSize(first).height;
  for (int i = 0; i < kZVSkinButtonSlots; ++i)
    in->btnSizes[i] = {0, 0, btnSizes[size_t(i)].width, btnSizes[size_t(i)].height};
  const ZVSkinRect whole = ZVPCSkinLayoutBoxes(*in, boxes);
  // The separator's ends come from the boxes just computed, so it follows every layout.
  bg->setSeparatorLineFrom({boxes->sepFrom.x, boxes->sepFrom.y}, {boxes->sepTo.x, boxes->sepTo.y});
  return whole;
}

void ZVPCSkinLayoutEngine::updateView() {
  if (m_candiView == nullptr) return;
  const ZVPCSkinBoxes& b = *m_boxes;
  // A zero width means the last layout found nothing to show. The view is hidden and no part is
  // moved.
  if (b.gridedWholeRect.width == 0) {
    m_candiView->setHidden(true);
    return;
  }
  // The anchor is passed so that placing the parts can lower its y to the candidate rows' top
  // edge.
  ZVPCSkinPlaceParts(b, *m_scheme, m_totalBtnCount, parts(), true, &m_anchorPoint);
  const double h = b.gridedWholeRect.height;
  ZVPinyinTextView* pinyin = m_candiView->pinyinView();
  m_candiView->setFrame({0, 0, b.gridedWholeRect.width, h});
  if (pinyin != nullptr && pinyin->isHidden()) pinyin->setHidden(false);
  m_candiView->setHidden(false);
  if (m_candiView->shadowView() != nullptr) m_candiView->shadowView()->update();
  if (pinyin != nullptr) pinyin->update();
  if (m_candiView->candisView() != nullptr) m_candiView->candisView()->update();
}

void ZVPCSkinLayoutEngine::releaseSkinResource() {
  // This removes the passport, menu and custom buttons the view owns. The pointers are only
  // cleared afterwards, so the next build makes fresh ones.
  if (m_candiView != nullptr) m_candiView->removeAllAdorningView();
  m_customBtns.fill(nullptr);
  m_passportBtn = nullptr;
  m_sysMenuBtn = nullptr;
  m_sourceLoader.reset();
}
