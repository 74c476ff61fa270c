#include "ZVPCSkinLayoutEngine.h"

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

namespace {

QColor rgb(const ZVSkinColor& c) { return QColor::fromRgbF(c.m_red, c.m_green, c.m_blue, 1); }

bool named(const char* text) { return text != nullptr && text[0] != '\0'; }

QRect qtFrame(const ZVSkinRect& r, double height) {
  return QRectF(r.x, height - r.y - r.height, r.width, r.height).toAlignedRect();
}

bool isZero(const ZVSkinRect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }

void place(QWidget* w, const ZVSkinRect& r, double height) {
  if (w != nullptr) w->setGeometry(qtFrame(r, height));
}

}  // namespace

ZVPCSkinLayoutEngine::ZVPCSkinLayoutEngine()
    : skin_(std::make_unique<ZVSkinSetting>()),
      scheme_(std::make_unique<ZVSkinSchemeH1>()),
      boxes_(std::make_unique<ZVPCSkinBoxes>()) {}

ZVPCSkinLayoutEngine::~ZVPCSkinLayoutEngine() {
  // The view may be gone already when the engine dies with it; only the
  // engine's own state is dropped then.
  candiView_ = nullptr;
  releaseSkinResource();
}

void ZVPCSkinLayoutEngine::setSkin(const ZVSkinSetting& skin,
                                   std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader) {
  releaseSkinResource();
  sourceLoader_ = std::move(sourceLoader);
  *skin_ = skin;
  initEverything();
}

void ZVPCSkinLayoutEngine::setCurrentFont(const QFont& font) {
  currentFont_ = font;
  if (candiView_ == nullptr) return;
  if (candiView_->pinyinView() != nullptr) candiView_->pinyinView()->setFont(font);
  if (candiView_->candisView() != nullptr) candiView_->candisView()->setFont(font);
}

QImage ZVPCSkinLayoutEngine::arrowImage(bool pageUp, unsigned int fontSize, const QColor& color) {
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
  candiView_->addAdorningView(button);
  if (candiView_->pinyinView() != nullptr) button->stackUnder(candiView_->pinyinView());
  return button;
}

std::shared_ptr<AnimationFrames> ZVPCSkinLayoutEngine::framesNamed(const char* name) {
  if (!named(name) || !sourceLoader_) return nullptr;
  return sourceLoader_->animationFramesByName(QString::fromUtf8(name, qsizetype(strnlen(name, kZVSkinTextSize))));
}

bool ZVPCSkinLayoutEngine::initEverything() {
  if (candiView_ == nullptr) return false;
  ZVAnimBackgroundView* bg = candiView_->bgView();
  if (bg == nullptr) return false;
  for (QWidget* w : {static_cast<QWidget*>(candiView_->pinyinView()), static_cast<QWidget*>(candiView_->candisView()),
                     static_cast<QWidget*>(candiView_->pageUpBtn()), static_cast<QWidget*>(candiView_->pageDownBtn())})
    if (w != nullptr) candiView_->addSubviewOnTop(w);

  auto exists = [this](const char* name) {
    return sourceLoader_ && sourceLoader_->fileExistInSkin(QString::fromUtf8(name));
  };
  displayMode_ = ZVPCSkinUsesSingleLine(singleLineMode_, *skin_, exists) ? 1 : 0;
  *scheme_ = displayMode_ == 1 ? skin_->m_schemeH2.candSkinScheme : skin_->m_schemeH1;
  totalBtnCount_ = std::min<unsigned int>(scheme_->m_totalBtnCount, kZVSkinButtonSlots);

  std::shared_ptr<AnimationFrames> frames = framesNamed(scheme_->m_pic);
  bgImgSize_ = frames ? frames->size() : JXSize{};
  if (!frames) {
    bg->setAnimationFrames(nullptr);
    return false;
  }
  const ZVSkinRect centre = ZVPCSkinStretchCenter(*scheme_, int(bgImgSize_.width), int(bgImgSize_.height));
  frames->setScaleTpyeWithCenterRect({centre.x, centre.y, centre.width, centre.height}, int(scheme_->m_hLayout.m_style),
                                     int(scheme_->m_vLayout.m_style));
  bg->setAnimationFrames(frames);

  JXPoint anchor = ZVPCSkinAnchorPoint(*skin_, *scheme_, displayMode_ == 1, bg->firstFrame());
  anchor.x = -anchor.x;
  anchorPoint_ = anchor;

  loadFontsAndColors();
  setupButtons();
  return true;
}

void ZVPCSkinLayoutEngine::loadFontsAndColors() {
  const ZVSkinDisplay& d = skin_->m_display;
  const QString matched =
      ZVFindMatchedFontName(QString::fromUtf8(d.m_chFontName, qsizetype(strnlen(d.m_chFontName, kZVSkinTextSize))));
  const int fontSize = int(std::min<unsigned int>(d.m_fontSize, jxlimits::kMaxScaledSkinFontSize));
  skinFont_ = matched.isEmpty() ? JXSystemFont(fontSize) : JXFont(matched, fontSize);
  setCurrentFont(candiView_->userPreferedFont().value_or(skinFont_));
  const QColor candColor = rgb(d.m_candColor);
  pageUpDownColor_ = candColor;
  pageUpDownDisabledColor_ = candColor;
  pageUpDownDisabledColor_.setAlphaF(0.38f);
  if (displayMode_ == 0 && skin_->m_schemeH1.m_useSeparator) {
    sepLineColor_ = rgb(skin_->m_schemeH1.m_separatorColor);
    secondSepLineColor_ = QColor::fromRgbF(235 / 255.0, 236 / 255.0, 236 / 255.0, 1);
  } else {
    sepLineColor_ = QColor();
    secondSepLineColor_ = QColor();
  }
  candiView_->bgView()->setSepLineColor(sepLineColor_);
  if (candiView_->pinyinView() != nullptr) candiView_->pinyinView()->setTextColor(rgb(d.m_pyColor));
  if (candiView_->candisView() != nullptr) candiView_->candisView()->setCandiColor(candColor, rgb(d.m_candFirstColor));
}

void ZVPCSkinLayoutEngine::setupButtons() {
  const ZVSkinButton* buttons = scheme_->m_buttons;
  // Arrows are as high as the font, held to the largest font a skin has.
  const unsigned int fontSize = std::min<unsigned int>(skin_->m_display.m_fontSize, jxlimits::kMaxScaledSkinFontSize);
  ZVAnimImageBtn* pages[2] = {candiView_->pageUpBtn(), candiView_->pageDownBtn()};
  for (int slot = 0; slot < 2; ++slot) {
    ZVAnimImageBtn* button = pages[slot];
    if (button == nullptr) continue;
    const ZVSkinButton& b = buttons[slot];
    if (b.m_display) {
      std::shared_ptr<AnimationFrames> normal = framesNamed(b.m_pic);
      button->setAnimationFrames(normal);
      button->setInactiveAniFramesAnimationFrames(named(b.m_inactivePic) ? framesNamed(b.m_inactivePic) : normal);
      button->setOnPressAnimationFrames(named(b.m_doPic) ? framesNamed(b.m_doPic) : nullptr);
    } else {
      button->setAnimationFrames(
          AnimationFrames::animationFramesFromImage(arrowImage(slot == 0, fontSize, pageUpDownColor_)));
      button->setInactiveAniFramesAnimationFrames(
          AnimationFrames::animationFramesFromImage(arrowImage(slot == 0, fontSize, pageUpDownDisabledColor_)));
      button->setOnPressAnimationFrames(nullptr);
    }
    button->setHoverAnimationFrames(nullptr);
    btnSizes_[size_t(slot)] = button->maxImageSize();
  }

  if (passportBtn_ == nullptr) passportBtn_ = createDefaultSubAnimBtn();
  const ZVSkinButton& passport = buttons[2];
  if (passport.m_display) {
    passportBtn_->setAnimationFrames(framesNamed(passport.m_pic));
    passportBtn_->setInactiveAniFramesAnimationFrames(framesNamed(passport.m_inactivePic));
    if (named(passport.m_doPic)) passportBtn_->setOnPressAnimationFrames(framesNamed(passport.m_doPic));
    passportBtn_->setHidden(false);
    btnSizes_[2] = passportBtn_->maxImageSize();
  } else {
    passportBtn_->setHidden(true);
    passportBtn_->setAnimationFrames(nullptr);
    passportBtn_->setInactiveAniFramesAnimationFrames(nullptr);
    btnSizes_[2] = {};
  }

  if (sysMenuBtn_ == nullptr) sysMenuBtn_ = createDefaultSubAnimBtn();
  const ZVSkinButton& menu = buttons[3];
  if (menu.m_display) {
    sysMenuBtn_->setAnimationFrames(framesNamed(menu.m_pic));
    sysMenuBtn_->setHidden(false);
    btnSizes_[3] = sysMenuBtn_->maxImageSize();
  } else {
    sysMenuBtn_->setHidden(true);
    sysMenuBtn_->setAnimationFrames(nullptr);
    btnSizes_[3] = {};
  }

  for (int slot = kZVSkinFixedButtons; slot < kZVSkinButtonSlots; ++slot) {
    const bool inUse = unsigned(slot) < totalBtnCount_ && buttons[slot].m_display;
    if (inUse) {
      if (customBtns_[size_t(slot)] == nullptr) customBtns_[size_t(slot)] = createDefaultSubAnimBtn();
      customBtns_[size_t(slot)]->setAnimationFrames(framesNamed(buttons[slot].m_pic));
      btnSizes_[size_t(slot)] = customBtns_[size_t(slot)]->maxImageSize();
    } else {
      if (customBtns_[size_t(slot)] != nullptr) customBtns_[size_t(slot)]->setAnimationFrames(nullptr);
      btnSizes_[size_t(slot)] = {};
    }
  }
}

JXRect ZVPCSkinLayoutEngine::layoutEverything() {
  *boxes_ = ZVPCSkinBoxes();
  if (candiView_ == nullptr || candiView_->candisView() == nullptr) return {};
  ZVCandTextView* cands = candiView_->candisView();
  const bool laidOut = cands->updateCandidates();
  const bool single = displayMode_ == 1;
  if (single && !laidOut) return {};
  ZVPinyinTextView* pinyin = candiView_->pinyinView();
  if (!single && pinyin != nullptr) pinyin->updatePinyinText();
  const ZVSkinRect whole = layoutParts(single, *scheme_, *skin_, pinyin, cands, candiView_->bgView(), bgImgSize_.width,
                                       btnSizes_, boxes_.get());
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
  if (!singleLine && pinyin != nullptr) {
    const JXRect p = pinyin->layoutRect();
    in->pinyinLayout = {p.x, p.y, p.width, p.height};
  }
  in->candidateCount = cands->currentPageCandidatesCount();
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
  in->bgFrameHeight = first.isNull() ? 0 : JXImagePointSize(first).height;
  for (int i = 0; i < kZVSkinButtonSlots; ++i)
    in->btnSizes[i] = {0, 0, btnSizes[size_t(i)].width, btnSizes[size_t(i)].height};
  const ZVSkinRect whole = ZVPCSkinLayoutBoxes(*in, boxes);
  bg->setSeparatorLineFrom({boxes->sepFrom.x, boxes->sepFrom.y}, {boxes->sepTo.x, boxes->sepTo.y});
  return whole;
}

void ZVPCSkinLayoutEngine::updateView() {
  if (candiView_ == nullptr) return;
  const ZVPCSkinBoxes& b = *boxes_;
  if (b.gridedWholeRect.width == 0) {
    candiView_->setHidden(true);
    return;
  }
  const double h = b.gridedWholeRect.height;
  ZVAnimBackgroundView* bg = candiView_->bgView();
  place(bg, b.gridedWholeRect, h);
  bg->showAnimations();
  ZVPinyinTextView* pinyin = candiView_->pinyinView();
  if (pinyin != nullptr) {
    pinyin->updateCursorLocation();
    place(pinyin, b.rawPyRect, h);
  }
  if (ZVCandTextView* cands = candiView_->candisView()) {
    if (b.rawCandRect.width > 0 && b.rawCandRect.height > 0) {
      const _ZVPadding s = cands->shadowPadding();
      place(cands,
            {b.rawCandRect.x - s.left, b.rawCandRect.y - s.bottom, b.rawCandRect.width + s.left + s.right,
             b.rawCandRect.height + s.top + s.bottom},
            h);
      cands->setHidden(false);
    } else {
      cands->setHidden(true);
    }
  }
  if (passportBtn_ != nullptr && !isZero(b.btnRects[2])) {
    place(passportBtn_, b.btnRects[2], h);
    passportBtn_->showAnimations();
  }
  if (sysMenuBtn_ != nullptr && !isZero(b.btnRects[3])) {
    place(sysMenuBtn_, b.btnRects[3], h);
    sysMenuBtn_->showAnimations();
  }
  for (int slot = kZVSkinFixedButtons; slot < kZVSkinButtonSlots; ++slot) {
    ZVAnimImageBtn* button = customBtns_[size_t(slot)];
    if (button == nullptr) continue;
    if (unsigned(slot) < totalBtnCount_ && scheme_->m_buttons[slot].m_display) {
      place(button, b.btnRects[slot], h);
      button->showAnimations();
    } else {
      place(button, {}, h);
    }
  }
  ZVAnimImageBtn* pages[2] = {candiView_->pageUpBtn(), candiView_->pageDownBtn()};
  for (int slot = 0; slot < 2; ++slot) {
    if (pages[slot] == nullptr) continue;
    place(pages[slot], b.btnRects[slot], h);
    pages[slot]->showAnimations();
  }
  anchorPoint_.y = std::min(anchorPoint_.y, h - b.rawCandRect.y - b.rawCandRect.height);
  candiView_->setFrame({0, 0, b.gridedWholeRect.width, h});
  if (pinyin != nullptr && pinyin->isHidden()) pinyin->setHidden(false);
  candiView_->setHidden(false);
  if (candiView_->shadowView() != nullptr) candiView_->shadowView()->update();
  if (pinyin != nullptr) pinyin->update();
  if (candiView_->candisView() != nullptr) candiView_->candisView()->update();
}

void ZVPCSkinLayoutEngine::releaseSkinResource() {
  if (candiView_ != nullptr) candiView_->removeAllAdorningView();
  customBtns_.fill(nullptr);
  passportBtn_ = nullptr;
  sysMenuBtn_ = nullptr;
  sourceLoader_.reset();
}
