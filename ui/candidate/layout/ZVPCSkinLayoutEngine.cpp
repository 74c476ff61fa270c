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
  if (!ZVPCSkinNamed(name) || !sourceLoader_) return nullptr;
  return sourceLoader_->animationFramesByName(ZVPCSkinText(name));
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
  const QString matched = ZVFindMatchedFontName(ZVPCSkinText(d.m_chFontName));
  const int fontSize = int(std::min<unsigned int>(d.m_fontSize, jxlimits::kMaxScaledSkinFontSize));
  skinFont_ = matched.isEmpty() ? JXSystemFont(fontSize) : JXFont(matched, fontSize);
  setCurrentFont(candiView_->userPreferedFont().value_or(skinFont_));
  const ZVPCSkinColors colors = ZVPCSkinColorsOf(*skin_, displayMode_ == 1);
  pageUpDownColor_ = colors.pageUpDown;
  pageUpDownDisabledColor_ = colors.pageUpDownDisabled;
  sepLineColor_ = colors.sepLine;
  secondSepLineColor_ = colors.secondSepLine;
  ZVPCSkinApplyColors(colors, candiView_->bgView(), candiView_->pinyinView(), candiView_->candisView());
}

void ZVPCSkinLayoutEngine::setupButtons() {
  if (passportBtn_ == nullptr) passportBtn_ = createDefaultSubAnimBtn();
  if (sysMenuBtn_ == nullptr) sysMenuBtn_ = createDefaultSubAnimBtn();
  // Arrows are as high as the font, held to the largest font a skin has.
  const unsigned int fontSize = std::min<unsigned int>(skin_->m_display.m_fontSize, jxlimits::kMaxScaledSkinFontSize);
  ZVPCSkinSetupButtons(
      *scheme_, totalBtnCount_, fontSize, ZVPCSkinColorsOf(*skin_, displayMode_ == 1),
      [this](const char* name) { return framesNamed(name); }, [this] { return createDefaultSubAnimBtn(); }, parts(),
      &btnSizes_);
}

ZVPCSkinParts ZVPCSkinLayoutEngine::parts() {
  return {candiView_->bgView(),
          candiView_->pinyinView(),
          candiView_->candisView(),
          candiView_->pageUpBtn(),
          candiView_->pageDownBtn(),
          passportBtn_,
          sysMenuBtn_,
          &customBtns_};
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
  ZVPCSkinPlaceParts(b, *scheme_, totalBtnCount_, parts(), true, &anchorPoint_);
  const double h = b.gridedWholeRect.height;
  ZVPinyinTextView* pinyin = candiView_->pinyinView();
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
