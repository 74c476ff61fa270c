#include "ZVCandidatesView3.h"

#include "ZVMacSkinLayoutEngine.h"
#include "ZVPCSkinLayoutEngine.h"
#include "platform/JXBundle.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXImages.h"
#include "ui/candidate/parts/ZVAnimBackgroundView.h"
#include "ui/candidate/parts/ZVAnimImageBtn.h"
#include "ui/candidate/parts/ZVCandTextView.h"
#include "ui/candidate/parts/ZVPinyinTextView.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinNodes.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The loader's shared owner when it has one; else a pointer that does not
// own it.
std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> keep(ZVSkinSourceLoader* loader) {
  if (loader == nullptr) return nullptr;
  if (std::shared_ptr<ZVSkinSourceLoader> owned = loader->weak_from_this().lock()) return owned;
  return std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol>(std::shared_ptr<void>(), loader);
}

}  // namespace

ZVCandidatesView3::ZVCandidatesView3(QWidget* parent) : ZVShadowView(parent) {
  // The skin draws the whole view: nothing is filled behind it, also when it
  // is grabbed on its own.
  setAttribute(Qt::WA_NoSystemBackground);
  bgView_ = new ZVAnimBackgroundView(this);
  pinyinView_ = new ZVPinyinTextView(this);
  candisView_ = new ZVCandTextView(this);
  candisView_->setDelegate(this);
  pageUpBtn_ = new ZVAnimImageBtn(this);
  pageDownBtn_ = new ZVAnimImageBtn(this);
  pageUpBtn_->stackUnder(pinyinView_);
  pageDownBtn_->stackUnder(pinyinView_);
  pageUpBtn_->setOnClickAction([this] { pageUpClicked(); });
  pageDownBtn_->setOnClickAction([this] { pageDownClicked(); });

  // The tip style is read off the main thread and applied on it.
  QPointer<ZVCandidatesView3> self(this);
  std::weak_ptr<bool> alive = alive_;
  QObject* app = QCoreApplication::instance();
  QThreadPool::globalInstance()->start([self, alive, app] {
    int style = 0;
    try {
      style = tipStyleFromInfo(JXBundle::main().infoDictionary());
    } catch (const std::bad_alloc&) {
      style = 0;
    }
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [self, alive, style] {
          if (alive.expired() || self.isNull()) return;
          self->applyTipStyle(style);
        },
        Qt::QueuedConnection);
  });
}

ZVCandidatesView3::~ZVCandidatesView3() {
  alive_.reset();
  // The engines drop what they made while the parts still exist.
  pcSkinEngine_.reset();
  macSkinEngine_.reset();
}

int ZVCandidatesView3::tipStyleFromInfo(const std::optional<QVariantMap>& info) {
  if (!info) return 0;
  const QVariant value = info->value(QStringLiteral("ZVCandiTipClick"));
  return value.isValid() && value.toBool() ? 1 : 0;
}

void ZVCandidatesView3::applyTipStyle(int style) {
  fetchMoreActionStyle_ = style;
  candisView_->setFetchMoreActionStyle(style);
}

void ZVCandidatesView3::setDataSource(ZVCandidateDataSourceProtocol* dataSource) {
  dataSource_ = dataSource;
  candisView_->setDataSource(dataSource);
  pinyinView_->setDataSource(dataSource);
}

void ZVCandidatesView3::setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* sourceLoader) {
  if (!macSkinEngine_) {
    macSkinEngine_ = std::make_unique<ZVMacSkinLayoutEngine>();
    macSkinEngine_->setCandiView(this);
  }
  if (pcSkinEngine_) pcSkinEngine_->releaseSkinResource();
  macSkinEngine_->setSkin(skin != nullptr ? skin->copy() : nullptr, keep(sourceLoader));
  currentSkinEngine_ = macSkinEngine_.get();
}

void ZVCandidatesView3::setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* sourceLoader) {
  if (!pcSkinEngine_) {
    pcSkinEngine_ = std::make_unique<ZVPCSkinLayoutEngine>();
    pcSkinEngine_->setCandiView(this);
  }
  if (macSkinEngine_) macSkinEngine_->releaseSkinResource();
  pcSkinEngine_->setSingleLineMode(dataSource_ != nullptr && dataSource_->singleLineMod());
  pcSkinEngine_->setSkin(setting, keep(sourceLoader));
  currentSkinEngine_ = pcSkinEngine_.get();
}

bool ZVCandidatesView3::isMacSkin() const {
  return currentSkinEngine_ != nullptr && currentSkinEngine_ == macSkinEngine_.get();
}

double ZVCandidatesView3::currentScaleFactor() {
  static QScreen* lastScreen = nullptr;
  static double factor = 1;
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                        ? QGuiApplication::primaryScreen()
                        : nullptr;
  if (screen == lastScreen && screen != nullptr) return factor;
  factor = screen != nullptr ? screen->devicePixelRatio() : 1;
  lastScreen = screen;
  return factor;
}

void ZVCandidatesView3::updateView() {
  candisView_->setContentsScale(currentScaleFactor());
  if (currentSkinEngine_ == nullptr) setMacSkin(nullptr, nullptr);
  currentSkinEngine_->layoutEverything();
  currentSkinEngine_->updateView();
}

QImage ZVCandidatesView3::capture() {
  candisView_->setWithoutAnimation(true);
  const JXRect rect = currentSkinEngine_ != nullptr ? currentSkinEngine_->layoutEverything() : JXRect{};
  if (currentSkinEngine_ == nullptr || rect.width <= 0 || rect.height <= 0) {
    candisView_->setWithoutAnimation(false);
    return {};
  }
  currentSkinEngine_->updateView();
  pageUpBtn_->setInactive(!canPageUp_);
  pageDownBtn_->setInactive(!canPageDown_);
  candisView_->setHidden(false);
  setFrame(rect);
  // Grabbed, not rendered through a painter: the candidate rows cast their
  // shadow through a graphics effect, and an effect inside a painter's
  // render is placed a second time by the rows' offset. The view's own
  // effect is set aside meanwhile (an effect grabbed inside another opens a
  // second painter on the image) and its shadow drawn here instead; a view
  // that is a window casts none.
  QGraphicsEffect* ownEffect = graphicsEffect();
  const bool effectWasOn = ownEffect != nullptr && ownEffect->isEnabled();
  if (effectWasOn) ownEffect->setEnabled(false);
  const QImage content = grab(QRect(0, 0, int(std::ceil(rect.width)), int(std::ceil(rect.height))))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (effectWasOn) ownEffect->setEnabled(true);
  QImage image = content;
  const LayerShadow& shadow = layerShadow();
  if (effectWasOn && !isWindow() && shadow.color.isValid() && shadow.opacity > 0 && shadow.color.alpha() > 0) {
    QColor color = shadow.color;
    color.setAlphaF(float(std::clamp(color.alphaF() * shadow.opacity, 0.0, 1.0)));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Views' coordinates grow upward; the image's grow downward.
    painter.drawImage(QPointF(shadow.offset.width, -shadow.offset.height),
                      JXShadowImage(content, shadow.radius, color));
    painter.drawImage(QPointF(0, 0), content);
  }
  candisView_->setWithoutAnimation(false);
  return image;
}

JXPoint ZVCandidatesView3::anchorPoint() const {
  return currentSkinEngine_ != nullptr ? currentSkinEngine_->anchorPoint() : JXPoint{};
}

void ZVCandidatesView3::setCurrentFont(const QFont& font) {
  if (currentSkinEngine_ == nullptr) return;
  currentSkinEngine_->setCurrentFont(font);
  updateView();
}

QFont ZVCandidatesView3::currentFont() const {
  return currentSkinEngine_ != nullptr ? currentSkinEngine_->currentFont() : QFont();
}

QFont ZVCandidatesView3::defaultFont() const {
  return currentSkinEngine_ != nullptr ? currentSkinEngine_->skinFont() : QFont();
}

std::optional<QFont> ZVCandidatesView3::userPreferedFont() const {
  if (dataSource_ == nullptr) return std::nullopt;
  const std::optional<ZVCandidateDataSourceProtocol::Font> font = dataSource_->userPreferedFont();
  if (!font) return std::nullopt;
  const double size = font->pointSize > 0 ? font->pointSize : 16;
  return font->name.isEmpty() ? JXSystemFont(size) : JXFont(font->name, size);
}

ZVAnimImageView* ZVCandidatesView3::adorningViewAtIndex(int index) const {
  if (index < 0 || index >= int(adornings_.size())) return nullptr;
  return adornings_[size_t(index)];
}

void ZVCandidatesView3::addAdorningView(ZVAnimImageView* view) {
  if (view == nullptr) return;
  view->setParent(this);
  view->show();
  adornings_.push_back(view);
}

void ZVCandidatesView3::removeAdorningView(ZVAnimImageView* view) {
  auto it = std::find(adornings_.begin(), adornings_.end(), view);
  if (it == adornings_.end()) return;
  adornings_.erase(it);
  delete view;
}

void ZVCandidatesView3::removeAllAdorningView() {
  std::vector<ZVAnimImageView*> views;
  views.swap(adornings_);
  for (ZVAnimImageView* view : views) delete view;
}

ZVAnimImageBtn* ZVCandidatesView3::createDefaultSubAnimBtn() {
  auto* button = new ZVAnimImageBtn(this);
  button->stackUnder(pinyinView_);
  return button;
}

void ZVCandidatesView3::setFrame(const JXRect& frame) {
  resize(int(std::ceil(frame.width)), int(std::ceil(frame.height)));
}

void ZVCandidatesView3::addSubviewOnTop(QWidget* child) {
  if (child == nullptr) return;
  if (child->parentWidget() != this) child->setParent(this);
  child->raise();
}

bool ZVCandidatesView3::isContentViewOfWindow() const {
  const QWidget* parent = parentWidget();
  return parent != nullptr && parent->isWindow();
}

void ZVCandidatesView3::fitWindow() {
  if (!isContentViewOfWindow()) return;
  parentWidget()->resize(size());
}

void ZVCandidatesView3::pageUpClicked() {
  if (!isContentViewOfWindow() || dataSource_ == nullptr) return;
  dataSource_->pageUp();
  updateView();
  closeCandidateTipsAtIndex(-1);
  fitWindow();
}

void ZVCandidatesView3::pageDownClicked() {
  if (!isContentViewOfWindow() || dataSource_ == nullptr) return;
  dataSource_->pageDown();
  updateView();
  closeCandidateTipsAtIndex(-1);
  fitWindow();
}

void ZVCandidatesView3::selecteCandidateAtIndex(int32_t index) {
  if (delegate_ != nullptr) delegate_->commitCandidateAtIndex(index);
}

void ZVCandidatesView3::setCanPageUp(bool canPageUp) {
  canPageUp_ = canPageUp;
  pageUpBtn_->setInactive(!canPageUp);
}

void ZVCandidatesView3::setCanPageDown(bool canPageDown) {
  canPageDown_ = canPageDown;
  pageDownBtn_->setInactive(!canPageDown);
}

void ZVCandidatesView3::prepareDeleteWordAtIndex(int32_t place) {
  if (delegate_ != nullptr) delegate_->prepareDeleteWordAtIndex(place);
}

void ZVCandidatesView3::submitDeleteWord() {
  if (delegate_ != nullptr) delegate_->submitDeleteWord();
  updateView();
  fitWindow();
}

bool ZVCandidatesView3::showCandidateTips(const JXRect& screenRect, int32_t place) {
  if (delegate_ == nullptr) return false;
  return delegate_->showCandidateTips(QRectF(screenRect.x, screenRect.y, screenRect.width, screenRect.height), place);
}

bool ZVCandidatesView3::closeCandidateTipsAtIndex(int32_t place) {
  return delegate_ != nullptr && delegate_->closeCandidateTipsAtIndex(place);
}

void ZVCandidatesView3::mouseReleaseEvent(QMouseEvent* event) {
  closeCandidateTipsAtIndex(-1);
  ZVShadowView::mouseReleaseEvent(event);
}
